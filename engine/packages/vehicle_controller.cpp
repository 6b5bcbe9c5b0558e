#include "engine/packages/vehicle_controller.hpp"

namespace engine {
namespace {
std::function<std::unique_ptr<VehicleInputBlock>()>& factory() {
    static std::function<std::unique_ptr<VehicleInputBlock>()> f;
    return f;
}
}  // namespace

VehicleController::VehicleController() {
    if (factory()) inputs_ = factory()();
}
VehicleController::~VehicleController() = default;

void VehicleController::setInputFactory(std::function<std::unique_ptr<VehicleInputBlock>()> f) {
    factory() = std::move(f);
}

bool VehicleController::isDriven() const { return gameObject().compareTag(kDrivenTag); }

void VehicleController::fixedUpdate() {
    if (!isDriven() || !inputs_) return;
    inputs_->sample(*this);
}

}  // namespace engine
