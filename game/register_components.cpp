/*
 * Connects the game's classes to the engine and clears the state they keep in statics.
 * registerComponents fills the engine's component registry, defines the sound clips and installs
 * the vehicles' input factory; it has to run before a scene that names these classes is loaded.
 * resetClassState works on the classes themselves and leaves the registry and the factory alone,
 * so a reset does not call for registering again.
 */
#include "game/register_components.hpp"

#include "engine/data/reflect.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "game/core/back_key.hpp"
#include "game/core/constants.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/car_components.hpp"
#include "game/ingame/character_figure.hpp"
#include "game/ingame/drive_vehicle.hpp"
#include "game/ingame/centre_of_mass.hpp"
#include "game/ingame/fps_display.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/key_hint.hpp"
#include "game/ingame/vehicle_pages.hpp"
#include "game/ingame/inputs.hpp"
#include "game/ingame/map_controller.hpp"
#include "game/ingame/mini_map_manager.hpp"
#include "game/ingame/safe_place_keeper.hpp"
#include "game/ingame/sound_clips.hpp"
#include "game/ingame/sound_manager.hpp"
#include "game/ingame/steering_wheel_script.hpp"
#include "game/ingame/objective_beacon.hpp"
#include "game/ingame/speedo_meter.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/ingame/vehicle_effects.hpp"
#include "game/menus/level_selection_script.hpp"
#include "game/menus/main_menu_scipt.hpp"
#include "game/menus/mode_selection.hpp"
#include "game/menus/startup_screen.hpp"
#include "game/menus/turn_table.hpp"
#include "game/menus/vehicle_selection.hpp"
#include "game/missions/digg.hpp"
#include "game/missions/engr_car_working.hpp"
#include "game/missions/engr_working.hpp"
#include "game/missions/dumper_tool_working.hpp"
#include "game/missions/dumper_truck_tasks.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/excavator_tasks.hpp"
#include "game/missions/excavator_tools_working.hpp"
#include "game/missions/excavatorchain.hpp"
#include "game/missions/stone_collection.hpp"
#include "game/missions/texture_changer.hpp"
#include "game/missions/tractor_working.hpp"
#include "game/missions/tunnel_driller_working.hpp"
#include "game/missions/water_movement.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/beacon_manager.hpp"
#include "game/services/in_app_review_manager.hpp"
#include "game/services/mediary_custom_events.hpp"
#include "game/services/test_ads.hpp"

namespace game {

// A new component class needs both its include and its add line here before scene files can name
// it. The registry is taken by reference, so the additions land in the shared one that get()
// returns.
void registerComponents() {
    auto& r = engine::ComponentRegistry::get();
    r.add<Constants>();
    r.add<BackKey>();
    r.add<LevelManager>();
    r.add<VehicleManager>();
    r.add<SafePlaceKeeper>();
    r.add<UIManager>();
    r.add<MainMenuScipt>();
    r.add<ModeSelection>();
    r.add<LevelSelectionScript>();
    r.add<vehicleSelection>();
    r.add<TurnTable>();
    r.add<StartupScreen>();
    r.add<FPSDisplay>();
    r.add<KeyHint>();
    r.add<VehiclePages>();
    r.add<Game_EndStatus_Manager>();
    r.add<Generic_UI_Controllers>();
    r.add<CameraControler>();
    r.add<MiniMapManager>();
    r.add<MapController>();
    r.add<SoundManager>();
    r.add<GameController>();
    r.add<SteeringWheelScript>();
    r.add<VehicleEffects>();
    r.add<SpeedoMeter>();
    r.add<ObjectiveBeacon>();
    r.add<CentreOfMass>();
    r.add<CarComponents>();
    r.add<DriveVehicle>();
    r.add<CharacterFigure>();
    r.add<EngrCarWorking>();
    r.add<EngrWorking>();
    r.add<TunnelDrillerWorking>();
    r.add<TractorWorking>();
    r.add<StoneCollection>();
    r.add<ExcavatorToolsWorking>();
    r.add<ExcavatorDiging>();
    r.add<ExcavatorTasks>();
    r.add<Excavatorchain>();
    r.add<DumperTruckTasks>();
    r.add<DumperToolWorking>();
    r.add<Digg>();
    r.add<TextureChanger>();
    r.add<WaterMovement>();
    r.add<AdsManager>();
    r.add<BeaconManager>();
    r.add<InAppReviewManager>();
    defineSoundClips();
    r.add<MediaryCustomEvents>();
    r.add<TestAds>();
    // Nothing is created at this point: the factory is only stored. Each call of it builds a fresh
    // Inputs and hands over ownership through the unique_ptr, so callers do not share an input
    // block through it.
    engine::VehicleController::setInputFactory([] { return std::make_unique<Inputs>(); });
}

// Statics outlive the scene objects, so without this one test would start with what the last one
// left. Only the pointers are cleared and no component is destroyed. A BeaconManager still alive
// at this point stays valid, and its onDestroy later leaves the instance pointer alone, because
// that no longer equals this. A new class-wide field needs its own line here or in its class's
// resetClassState.
void resetClassState() {
    Constants::resetClassState();
    LevelManager::resetClassState();
    VehicleManager::instance = nullptr;
    UIManager::instance = nullptr;
    CameraControler::instance = nullptr;
    SoundManager::instance = nullptr;
    GameController::resetClassState();
    SteeringWheelScript::resetClassState();
    // TextureChanger::update paints whenever the static isdigg is true, so dig state carried over
    // from one test would mark the ground in the next.
    ExcavatorDiging::resetClassState();
    ExcavatorToolsWorking::isShovelUp = false;
    // Afterwards AdsManager::existing() gives null until a manager is made again.
    AdsManager::resetClassState();
    BeaconManager::instance = nullptr;
    InAppReviewManager::resetClassState();
}

}  // namespace game
