#include "engine/register_components.hpp"

#include "engine/data/reflect.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

void registerComponents() {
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
}

}  // namespace engine
