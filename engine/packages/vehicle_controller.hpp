#pragma once
#include <functional>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

class VehicleController;

/// The driver's side of a vehicle: sampled by its controller once per physics step. The game supplies
/// the concrete block (see VehicleController::setInputFactory).
class VehicleInputBlock {
public:
    virtual ~VehicleInputBlock() = default;
    /// Called once per physics step while the vehicle is the driven one.
    virtual void sample(VehicleController& controller) = 0;
    /// Steering -1..1, throttle -1..1 and driving direction (-1, 0, 1) after sampling.
    virtual float steerInput() const = 0;
    virtual float throttleInput() const = 0;
    virtual float directionInput() const = 0;
};

/// Wheeled-vehicle physics: engine, gears, wheel torques and brakes. It owns one input block and runs
/// its step only while its object carries the driven tag ("Vehicle").
class VehicleController : public Component {
    DELVECRAFT_COMPONENT(VehicleController)
public:
    VehicleController();
    ~VehicleController() override;

    // Written by the input block.
    bool brake = false;
    /// newton metres
    float brakeTorque = 0.0f;
    bool awd = false;
    bool abs = false;
    // Designer settings.
    /// newton metres
    float maxBrakeTorque = 3000.0f;

    VehicleInputBlock* inputBlock() const { return inputs_.get(); }
    template <class T>
    T* inputs() const {
        return dynamic_cast<T*>(inputs_.get());
    }
    /// The tag that marks the vehicle being driven.
    static constexpr const char* kDrivenTag = "Vehicle";
    bool isDriven() const;

    /// Makes the input block of every controller created from now on.
    static void setInputFactory(std::function<std::unique_ptr<VehicleInputBlock>()> factory);

    void fixedUpdate() override;
    static void reflect(Reflector<VehicleController>& r) { r.field("maxBrakeTorque", &VehicleController::maxBrakeTorque); }

private:
    std::unique_ptr<VehicleInputBlock> inputs_;
};

}  // namespace engine
