/*
 * Fills the engine's component registry with its built-in component classes, from physics and
 * terrain to UI, rendering and the sdk overlays. One function does it all: it fetches the shared
 * registry and adds the classes one after the other, each named as a template argument. The set is
 * therefore fixed when the program is compiled, and nothing is discovered at run time.
 */
#include "engine/register_components.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/data/reflect.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/packages/third_person_character.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/follow_camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/orbit_camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/static_batch.hpp"
#include "engine/ui/animator.hpp"
#include "engine/sdk/local_mediary_settings.hpp"
#include "engine/sdk/local_review.hpp"
#include "engine/sdk/mediary_overlay.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_actions.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

void registerComponents() {
    // Held by reference: the additions must land in the registry that get() hands out, not in a
    // local copy.
    auto& r = ComponentRegistry::get();
    r.add<RigidBody>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<TerrainCollider>();
    r.add<WheelCollider>();
    r.add<Terrain>();
    r.add<VehicleController>();
    r.add<Slider>();
    r.add<RectTransform>();
    r.add<Canvas>();
    r.add<PointerEventRelay>();
    r.add<Image>();
    r.add<Text>();
    r.add<Button>();
    r.add<UIActions>();
    r.add<Animator>();
    r.add<AnimationPlayer>();
    r.add<AudioSource>();
    r.add<Camera>();
    r.add<FollowCamera>();
    r.add<OrbitCamera>();
    r.add<MeshRenderer>();
    r.add<StaticBatch>();
    r.add<Light>();
    r.add<ParticleSystem>();
    r.add<MapItem>();
    r.add<MiniMapController>();
    r.add<MapMarkers>();
    r.add<ThirdPersonCharacter>();
    r.add<ThirdPersonUserControl>();
    r.add<NavMeshObstacle>();
    r.add<Joystick>();
    // These classes live in the nested sdk namespace, so they are written with it, unlike the ones
    // above, which are in engine itself.
    r.add<sdk::MediaryOverlay>();
    r.add<sdk::MediaryTestSettings>();
    r.add<sdk::ReviewPrompt>();
}

}  // namespace engine
