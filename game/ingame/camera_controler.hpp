#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/follow_camera.hpp"
#include "engine/render/orbit_camera.hpp"

/// Decides where the level's camera looks: three views of the active vehicle (chase, close, free orbit),
/// the follow set-up on foot, and a lower camera in tunnels. While a vehicle's tool panel is up, its chase
/// view gives way to the tool view: trailing the vehicle's "ToolView" point (which moves with the tool, on
/// the excavator's turntable) from behind and above, so that the tool and what it works on are in sight, and
/// the free view circles that point.
class CameraControler : public engine::Component {
    DELVECRAFT_COMPONENT(CameraControler)
public:
    static inline CameraControler* instance = nullptr;

    engine::Handle<engine::FollowCamera> cam;
    engine::Handle<engine::OrbitCamera> orbitCam;
    /// The active vehicle's camera-anchor holder: child 0 the chase anchor (also the orbit's look-at
    /// point), child 1 the close anchor.
    engine::Handle<engine::GameObject> playerCamPos;
    /// The view last chosen by the camera button: 0, 1 or 2.
    int count = 0;
    /// metres: the follow height before entering a tunnel
    float lastheight = 0.0f;
    bool inTunnel = false;
    /// metres behind and above the tool view's point
    float toolDistance = 11.0f;
    float toolHeight = 7.5f;

    void CameraPos(int index);
    void ChangeCamera();
    /// The free view; with a tool panel up, the tool view.
    void FreeCam();
    void SetTunnelCamera(bool isenter);
    void DefaultCameraPos(engine::GameObject* vehicle);
    void SetPlayerCam(bool temp);
    /// The tool panel came up (true) or went (false): the tool view, or the chase view again.
    void ToolCamera(bool temp);

    /// The name of the point a vehicle with a tool is watched at work from.
    static constexpr const char* kToolView = "ToolView";

    /// The view on screen: 0 chase, 1 close, 2 free, 3 the tool view; and whether the camera follows the
    /// player on foot.
    int view() const { return view_; }
    bool onFoot() const { return onFoot_; }

    void awake() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(engine::Reflector<CameraControler>& r);

private:
    void distanceAndHeightByVehicle();
    void setFollowEnabled(bool on);
    void setOrbitEnabled(bool on);
    /// The active vehicle's tool view point while its tool panel is up, else nullptr.
    engine::GameObject* toolView() const;
    int view_ = 0;
    bool onFoot_ = false;
    bool toolsUp_ = false;
    engine::Handle<engine::GameObject> toolPoint_;
};
