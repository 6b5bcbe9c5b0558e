#include "engine/render/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {
float headingOf(const Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
float lerpAngle(float a, float b, float k) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * k;
}
glm::vec3 behind(float yaw) {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0.0f, std::cos(r)};
}
/// Where a blocked view looks from instead, in the order tried: degrees swung round the target from straight
/// behind it, and degrees raised over the wanted angle (up to looking almost straight down).
struct Turn {
    float swing, lift;
};
constexpr Turn kTurns[] = {{0, 0},    {0, 15},    {0, 30},    {0, 45},   {0, 60},   {0, 75},   {0, 90},
                           {35, 0},   {-35, 0},   {35, 30},   {-35, 30}, {35, 60},  {-35, 60}, {70, 0},
                           {-70, 0},  {70, 30},   {-70, 30},  {70, 60},  {-70, 60}, {110, 0},  {-110, 0},
                           {110, 30}, {-110, 30}, {150, 30},  {-150, 30}};
constexpr float kSteepest = 89.0f;
/// degrees per second the view turns to another side, rises and settles back at
constexpr float kSwingSpeed = 150.0f, kRiseSpeed = 120.0f, kSettleSpeed = 45.0f;
/// metres per second the camera goes back out once the way is clear again (it comes in at once)
constexpr float kOutSpeed = 6.0f;

/// `dir` (unit) swung round the vertical by `swing` degrees and raised by `lift` degrees.
glm::vec3 turned(const glm::vec3& dir, float swing, float lift) {
    glm::vec3 flat(dir.x, 0.0f, dir.z);
    const float across = glm::length(flat);
    if (across < 1e-5f) return dir;
    flat /= across;
    const float s = glm::radians(swing);
    flat = {flat.x * std::cos(s) + flat.z * std::sin(s), 0.0f, -flat.x * std::sin(s) + flat.z * std::cos(s)};
    const float e = glm::radians(std::min(glm::degrees(std::atan2(dir.y, across)) + lift, kSteepest));
    return flat * std::cos(e) + glm::vec3(0.0f, std::sin(e), 0.0f);
}

float towards(float from, float to, float step) {
    return from < to ? std::min(to, from + step) : std::max(to, from - step);
}
}  // namespace

float exitDistance(const GameObject& body, const glm::vec3& origin, const glm::vec3& dir) {
    std::vector<BoxCollider*> boxes;
    const_cast<GameObject&>(body).getComponentsInChildren(boxes, false);
    float out = 0.0f;
    for (const BoxCollider* b : boxes) {
        if (b->isTrigger() || !b->isActiveAndEnabled()) continue;
        // In the box's own space the ray keeps its parameter: world metres along dir.
        const glm::mat4 toLocal = b->transform().worldToLocal();
        const glm::vec3 o(toLocal * glm::vec4(origin, 1.0f));
        const glm::vec3 d(toLocal * glm::vec4(dir, 0.0f));
        const glm::vec3 lo = b->center() - b->size() * 0.5f, hi = b->center() + b->size() * 0.5f;
        float t0 = -1e30f, t1 = 1e30f;
        bool misses = false;
        for (int i = 0; i < 3 && !misses; ++i) {
            if (std::abs(d[i]) < 1e-8f) {
                misses = o[i] < lo[i] || o[i] > hi[i];
                continue;
            }
            float a = (lo[i] - o[i]) / d[i], c = (hi[i] - o[i]) / d[i];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            misses = t0 > t1;
        }
        if (!misses && t1 > 0.0f) out = std::max(out, t1);
    }
    return out;
}

glm::vec3 FollowCamera::wantedPosition() const {
    GameObject* t = target.get();
    if (!t) return transform().position();
    const glm::vec3 p = t->transform().position();
    glm::vec3 out = p - behind(headingOf(t->transform())) * distance;
    out.y = p.y + height;
    return out;
}

void FollowCamera::snap() { snapNext_ = true; }

void FollowCamera::onEnable() { snapNext_ = true; }

void FollowCamera::place(float yaw, float y, bool cut) {
    GameObject* t = target.get();
    const glm::vec3 p = t->transform().position();
    glm::vec3 pos = p - behind(yaw) * distance;
    pos.y = y;
    glm::vec3 look = p;
    if (avoidWalls) {
        // From the middle of what the target rides on (the target itself may be in a wall beside it) out to
        // the camera's place, passing through that vehicle itself; the nearer the camera comes, the more it
        // looks at that middle rather than at the target.
        const RigidBody* body = t->getComponentInParent<RigidBody>();
        QueryIgnore ignore;
        ignore.body = body;
        float r = std::max(0.01f, wallRadius);
        const glm::vec3 base = body ? body->transform().position() : p;
        glm::vec3 from(base.x, p.y, base.z);
        // A rock leaning in over the target's head: look out from lower down what it rides on, or failing
        // that, keep less room round the camera.
        auto blocked = [&](const glm::vec3& at, float radius) {
            RaycastHit hit;
            return Physics::sphereCast(at, radius, {0.0f, 1.0f, 0.0f}, hit, 1e-3f, ignore);
        };
        if (blocked(from, r)) {
            const float low = std::min(from.y, base.y + r + 0.1f);
            bool found = false;
            for (int i = 1; i <= 4 && !found; ++i) {
                const glm::vec3 at(from.x, from.y + (low - from.y) * static_cast<float>(i) / 4.0f, from.z);
                if (!blocked(at, r)) from = at, found = true;
            }
            if (!found) r = std::min(r, 0.1f);
        }
        const glm::vec3 out = pos - from;
        const float reach = glm::length(out);
        if (reach > 1e-3f) {
            const glm::vec3 wanted = out / reach;
            auto room = [&](const glm::vec3& dir) {
                RaycastHit hit;
                return Physics::sphereCast(from, r, dir, hit, reach, ignore) ? hit.distance : reach;
            };
            // Enough room: clear of the vehicle's own shape and at least `nearest` out, as far as wanted.
            auto enough = [&](const glm::vec3& dir) {
                const float own = body ? exitDistance(body->gameObject(), from, dir) + r : 0.0f;
                return std::min(reach, std::max(nearest, own));
            };
            // The first turn that leaves enough room; where none does, the one with the most.
            Turn want{0, 0};
            float wantRoom = -1.0f;
            for (const Turn& turn : kTurns) {
                const glm::vec3 dir = turned(wanted, turn.swing, turn.lift);
                const float got = room(dir);
                if (got >= enough(dir) - 1e-3f) {
                    want = turn, wantRoom = got;
                    break;
                }
                if (got > wantRoom) want = turn, wantRoom = got;
            }
            const float dt = Time::deltaTime();
            if (cut) {
                swing_ = want.swing;
                lift_ = want.lift;
            } else {
                swing_ = towards(swing_, want.swing, kSwingSpeed * dt);
                lift_ = towards(lift_, want.lift, (lift_ < want.lift ? kRiseSpeed : kSettleSpeed) * dt);
            }
            const glm::vec3 dir = turned(wanted, swing_, lift_);
            const float clear = swing_ == want.swing && lift_ == want.lift ? wantRoom : room(dir);
            kept_ = cut || kept_ < 0.0f ? clear : std::min(clear, kept_ + kOutSpeed * dt);
            pos = from + dir * kept_;
            look = from + (p - from) * std::clamp(kept_ / reach, 0.0f, 1.0f);
        }
    }
    transform().setPosition(pos);
    lookAt(transform(), look);
}

void FollowCamera::lateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    const float wantedYaw = headingOf(t->transform());
    const float wantedY = t->transform().position().y + height;
    const bool cut = snapNext_ || t != last_;
    if (cut) {
        yaw_ = wantedYaw;
        y_ = wantedY;
        snapNext_ = false;
        last_ = t;
    } else {
        const float dt = Time::deltaTime();
        const float kr = rotationDamping > 0 ? std::min(1.0f, rotationDamping * dt) : 1.0f;
        const float kh = heightDamping > 0 ? std::min(1.0f, heightDamping * dt) : 1.0f;
        yaw_ = lerpAngle(yaw_, wantedYaw, kr);
        y_ += (wantedY - y_) * kh;
    }
    place(yaw_, y_, cut);
}

}  // namespace engine
