/*
 * Measures an excavator's arm from its model and converts between joint angles and places for the
 * bucket. The other methods work from the handles and measurements that look() stores, so it has
 * to return true first. Points come in and go out in world space, while the sums run in the
 * vehicle's frame around the turntable's axis, where the arm is a flat chain of two links.
 * hingeToScoop() turns a spot on the ground into a place for the bucket's hinge, reach() turns
 * that into joint angles, and hingeFor() goes back from angles to the hinge.
 */
#include "game/aids/excavator_arm.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.hpp"

using engine::GameObject;

namespace {
// Brings an angle above -180 and up to 180: 270 becomes -90, and -180 becomes 180. fmod keeps the
// sign of its input, so both ends need a correction.
float wrap(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees <= -180.0f) degrees += 360.0f;
    return degrees;
}
float deg(float radians) { return glm::degrees(radians); }
float rad(float degrees) { return glm::radians(degrees); }

// Searches depth first and returns the first match; the root itself is not tested.
GameObject* findNamed(const GameObject& root, std::string_view name) {
    for (GameObject* c : root.children()) {
        if (c->name == name) return c;
        if (GameObject* f = findNamed(*c, name)) return f;
    }
    return nullptr;
}

/// A joint's own tilt about its z axis, -180..180 (the model keeps its joints' other angles at 0).
float tiltOf(const GameObject* joint) { return joint ? wrap(joint->transform().localEulerAngles().z) : 0.0f; }
}  // namespace

bool ExcavatorArm::look(const GameObject& excavator) {
    // Set before the measuring, because toVehicle() below reads it.
    vehicle_ = const_cast<GameObject*>(&excavator);
    turntable_ = findNamed(excavator, "Turntable");
    mount_ = turntable_ ? findNamed(*turntable_, "BoomMount") : nullptr;
    big_ = mount_ ? findNamed(*mount_, "BigArm") : nullptr;
    small_ = big_ ? findNamed(*big_, "SmallArm") : nullptr;
    bucket_ = small_ ? findNamed(*small_, "Bucket") : nullptr;
    if (!bucket_) return false;
    axis_ = toVehicle(turntable_->transform().position());
    // The foot of the big arm in the upper works' frame (x right, y up, z forward).
    const glm::vec3 foot = mount_->transform().localPosition();
    footOut_ = foot.z;
    footUp_ = foot.y;
    const glm::vec3 s = small_->transform().localPosition();
    bigLength_ = std::hypot(s.x, s.y);
    // The direction of the line from joint to joint while the big arm's tilt is 0: a small arm at
    // (3, 4) gives a length of 5 and a rest angle of about 53 degrees.
    bigRest_ = deg(std::atan2(s.y, s.x));
    const glm::vec3 b = bucket_->transform().localPosition();
    smallLength_ = std::hypot(b.x, b.y);
    smallRest_ = deg(std::atan2(b.y, b.x));
    // The hollow: the bucket's plates (its second child), in its own frame.
    hollowMin_ = glm::vec3(1e9f);
    hollowMax_ = glm::vec3(-1e9f);
    glm::vec3 centre(0.0f);
    int plates = 0;
    const GameObject* floor = nullptr;
    if (GameObject* group = bucket_->child(1))
        for (GameObject* p : group->children()) {
            // Takes each plate as a unit box lined up with the group's axes, so its scale is its
            // size.
            const glm::vec3 c = p->transform().localPosition(), half = 0.5f * p->transform().localScale();
            hollowMin_ = glm::min(hollowMin_, c - half);
            hollowMax_ = glm::max(hollowMax_, c + half);
            centre += c;
            ++plates;
            if (p->name == "Floor") floor = p;
        }
    if (!floor) return false;
    centre /= static_cast<float>(plates);
    // The floor's normal is its thinnest side, pointing away from the hollow; upright, it points down.
    const glm::vec3 size = floor->transform().localScale(), at = floor->transform().localPosition();
    const int thin = size.x <= size.y ? (size.x <= size.z ? 0 : 2) : (size.y <= size.z ? 1 : 2);
    glm::vec3 down(0.0f);
    down[thin] = at[thin] >= centre[thin] ? 1.0f : -1.0f;
    // The summed joint tilt that points the floor's normal straight down, at -90 degrees: a normal
    // of (-1, 0) lies at 180, which gives -270, wrapped to 90.
    upright_ = wrap(-90.0f - deg(std::atan2(down.y, down.x)));
    openSide_ = -down;
    // The floor's top: its middle moved half its thickness into the hollow.
    floor_ = at - down * (0.5f * size[thin]);
    return true;
}

glm::vec3 ExcavatorArm::toVehicle(const glm::vec3& world) const {
    const GameObject* v = vehicle_.get();
    return v ? v->transform().inverseTransformPoint(world) : world;
}
glm::vec3 ExcavatorArm::toWorld(const glm::vec3& local) const {
    const GameObject* v = vehicle_.get();
    return v ? v->transform().transformPoint(local) : local;
}

ExcavatorArm::Joints ExcavatorArm::joints() const {
    Joints j;
    const GameObject* v = vehicle_.get();
    const GameObject* upper = turntable_ ? turntable_->child(0) : nullptr;
    if (v && upper) {
        // The upper works' forward as seen from the vehicle, so turning the whole machine leaves
        // the yaw alone; 0 is straight ahead, positive towards +x.
        const glm::vec3 f = glm::inverse(v->transform().rotation()) * upper->transform().rotation() * glm::vec3(0, 0, 1);
        j.yaw = deg(std::atan2(f.x, f.z));
    }
    j.big = tiltOf(big_.get());
    j.small = tiltOf(small_.get());
    j.scoop = tiltOf(bucket_.get());
    return j;
}

glm::vec3 ExcavatorArm::hinge() const {
    const GameObject* b = bucket_.get();
    return b ? b->transform().position() : glm::vec3(0.0f);
}

glm::vec3 ExcavatorArm::floorMiddle() const {
    const GameObject* b = bucket_.get();
    return b ? b->transform().transformPoint(floor_) : glm::vec3(0.0f);
}

float ExcavatorArm::tip() const {
    const Joints j = joints();
    // Each joint hangs from the one before, so their tilts add up. With upright_ at 90, tilts of
    // 30, 40 and 20 give 0, a level floor.
    return wrap(j.big + j.small + j.scoop - upright_);
}

bool ExcavatorArm::inBucket(const glm::vec3& p, float margin, float above) const {
    const GameObject* b = bucket_.get();
    if (!b) return false;
    const glm::vec3 l = b->transform().inverseTransformPoint(p);
    glm::vec3 lo = hollowMin_ - margin, hi = hollowMax_ + margin;
    // The open side is away from the floor.
    for (int k = 0; k < 3; ++k) {
        // Only one component of openSide_ is not zero, so a single bound moves, and it follows the
        // bucket as it tilts.
        if (openSide_[k] < 0.0f) lo[k] -= above;
        if (openSide_[k] > 0.0f) hi[k] += above;
    }
    return glm::all(glm::greaterThanEqual(l, lo)) && glm::all(glm::lessThanEqual(l, hi));
}

float ExcavatorArm::radiusOf(const glm::vec3& p) const {
    const glm::vec3 d = toVehicle(p) - axis_;
    return std::hypot(d.x, d.z);
}

float ExcavatorArm::yawTo(const glm::vec3& p) const {
    const glm::vec3 d = toVehicle(p) - axis_;
    return deg(std::atan2(d.x, d.z));
}

glm::vec3 ExcavatorArm::around(float yaw, float radius, float height) const {
    const float y = rad(yaw);
    glm::vec3 w = toWorld(axis_ + glm::vec3(std::sin(y) * radius, 0.0f, std::cos(y) * radius));
    // The height is a world height, put in after the transform; yaw and radius are the vehicle's.
    w.y = height;
    return w;
}

std::optional<ExcavatorArm::Joints> ExcavatorArm::reach(const glm::vec3& hingeAt, float tipWanted) const {
    if (!seen()) return std::nullopt;
    const glm::vec3 d = toVehicle(hingeAt) - axis_;
    const float out = std::hypot(d.x, d.z) - footOut_, up = d.y - footUp_;
    const float l1 = bigLength_, l2 = smallLength_;
    // Law of cosines for the angle between the links. With lengths 5 and 3, a distance of 8 gives
    // 1 (arm straight) and 2 gives -1 (folded back); beyond these no pose exists.
    const float c = (out * out + up * up - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
    if (c < -1.0f || c > 1.0f) return std::nullopt;
    // The arm can bend either way to the same point; the first bend within both joints' limits
    // wins.
    for (float side : {1.0f, -1.0f}) {
        // delta: the small arm's direction less the big arm's, in the arm's plane
        const float delta = side * deg(std::acos(c));
        const float small = wrap(delta - smallRest_ + bigRest_);
        // The direction to the hinge, less the angle the bent small arm adds: lengths 5 and 3 with
        // delta 90 take off about 31 degrees.
        const float first = deg(std::atan2(up, out)) -
                            deg(std::atan2(l2 * std::sin(rad(delta)), l1 + l2 * std::cos(rad(delta))));
        const float big = wrap(first - bigRest_);
        if (big < 0.0f || big > kBigMax || small < 0.0f || small > kSmallMax) continue;
        Joints j;
        j.yaw = deg(std::atan2(d.x, d.z));
        j.big = big;
        j.small = small;
        // Solves tip() for the scoop. The clamp can leave the tip short of the one wanted, but the
        // hinge still arrives, as the scoop turns about it.
        j.scoop = std::clamp(wrap(upright_ + tipWanted - big - small), 0.0f, kScoopMax);
        return j;
    }
    return std::nullopt;
}

glm::vec3 ExcavatorArm::hingeFor(const Joints& j) const {
    const float a1 = rad(j.big + bigRest_), a2 = rad(j.big + j.small + smallRest_);
    const float out = footOut_ + bigLength_ * std::cos(a1) + smallLength_ * std::cos(a2);
    const float up = footUp_ + bigLength_ * std::sin(a1) + smallLength_ * std::sin(a2);
    const float y = rad(j.yaw);
    return toWorld(axis_ + glm::vec3(std::sin(y) * out, up, std::cos(y) * out));
}

glm::vec3 ExcavatorArm::hingeToScoop(const glm::vec3& ground, float below) const {
    // Upright, the floor's top lies off the hinge by the floor's place turned by the upright angle.
    const float u = rad(upright_);
    const float out = std::cos(u) * floor_.x - std::sin(u) * floor_.y;
    const float up = std::sin(u) * floor_.x + std::cos(u) * floor_.y;
    const glm::vec3 d = toVehicle(ground) - axis_;
    const float r = std::hypot(d.x, d.z);
    // Right on the axis there is no outward direction, so forward stands in and the division by
    // zero is avoided.
    const glm::vec3 radial = r > 1e-3f ? glm::vec3(d.x / r, 0.0f, d.z / r) : glm::vec3(0, 0, 1);
    // With out -0.2, up -0.5 and below 0.1, the hinge goes 0.2 further out than the ground point
    // and 0.4 above it.
    const glm::vec3 local = toVehicle(ground) - radial * out - glm::vec3(0.0f, up + below, 0.0f);
    return toWorld(local);
}
