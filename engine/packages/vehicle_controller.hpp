#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/packages/vehicle_records.hpp"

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

/// Wheeled-vehicle physics on the rigid body of its object: an engine with an automatic gearbox that
/// drives the motor axles (all of them with awd), steering on the steering axles, brakes (with abs, a
/// braking wheel that starts to slide is eased off so that it keeps steering), and suspension on every
/// wheel. It owns one input block and samples it every physics step while its object carries the
/// driven tag ("Vehicle"); a vehicle nobody drives stands on its parking brake.
class VehicleController : public Component {
    DELVECRAFT_COMPONENT(VehicleController)
public:
    VehicleController();
    ~VehicleController() override;

    // Written by the input block.
    bool brake = false;
    /// newton metres on every wheel
    float brakeTorque = 0.0f;
    bool awd = false;
    bool abs = false;

    // Designer settings.
    std::vector<AxleInfo> axleInfos;
    std::vector<TrailerAxleInfo> trailerAxleInfos;
    /// newton metres at the engine, at full throttle
    float maxMotorTorque = 300.0f;
    /// newton metres per wheel at full brake
    float maxBrakeTorque = 3000.0f;
    /// degrees, at the wheels, at standstill
    float maxSteeringAngle = 35.0f;
    /// Share of the steering angle left at top speed (less steering when fast keeps the vehicle upright).
    float highSpeedSteering = 0.4f;
    /// kilometres per hour
    float maxSpeed = 100.0f;
    std::vector<float> gearRatios{3.6f, 2.1f, 1.4f, 1.0f, 0.8f};
    float reverseGearRatio = 3.4f;
    float finalDriveRatio = 3.9f;
    /// revolutions per minute
    float idleRpm = 900.0f;
    float maxRpm = 6000.0f;
    float shiftUpRpm = 5000.0f;
    float shiftDownRpm = 2200.0f;
    /// Slowing when rolling without throttle (rolling resistance and engine braking), metres per second
    /// squared.
    float coastDeceleration = 0.6f;
    /// How much the wheels' grip tips the body in a turn (0 not at all, 1 fully).
    float rollInfluence = 0.1f;

    // Read-outs of the last physics step.
    /// 1.. forward gears, -1 reverse
    int currentGear = 1;
    float engineRpm = 0.0f;
    /// kilometres per hour along the vehicle's forward axis (negative backwards)
    float speedKmh = 0.0f;

    VehicleInputBlock* inputBlock() const { return inputs_.get(); }
    template <class T>
    T* inputs() const {
        return dynamic_cast<T*>(inputs_.get());
    }
    /// The tag that marks the vehicle being driven.
    static constexpr const char* kDrivenTag = "Vehicle";
    bool isDriven() const;
    /// Number of wheels on the physics vehicle (0 until its first physics step).
    int wheelCount() const;

    /// Makes the input block of every controller created from now on.
    static void setInputFactory(std::function<std::unique_ptr<VehicleInputBlock>()> factory);

    void fixedUpdate() override;
    void update() override;
    void onDisable() override;

    static void reflect(Reflector<VehicleController>& r);

    struct Rig;

private:
    void dropRig();
    bool buildRig();
    void drive(float dt);
    void stepRig(float dt);
    friend struct Rig;
    std::unique_ptr<VehicleInputBlock> inputs_;
    std::unique_ptr<Rig> rig_;
};

}  // namespace engine
