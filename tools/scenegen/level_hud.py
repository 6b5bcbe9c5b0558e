"""The level scene's heads-up display."""
from .common import obj, comp


def hud():
    tool_panels = [obj(f"{n}Tools") for n in ("EngineerCar", "TunnelDriller", "Tractor", "DumperTruck", "Excavator")]
    canvas = obj("Canvas", children=[
        obj("TaskBar", components=[comp("Slider", minValue=0, maxValue=1, value=0)]),
        obj("SwitchControlsBtn", active=False),
        obj("GetOutTheCarBtn", active=False),
        obj("DrillerBtn", active=False, children=[obj("DrillerOnBtn"), obj("DrillerOffBtn", active=False)]),
        obj("VehicleControls"),
        obj("VehicleToolControls", active=False, children=tool_panels),
    ])
    c = "HUD/Canvas/"
    return obj("HUD", components=[comp(
        "UIManager",
        taskBar=c + "TaskBar",
        switchControlsBtn=c + "SwitchControlsBtn",
        GetOutTheCarBtn=c + "GetOutTheCarBtn",
        drillerOnBtn=c + "DrillerBtn/DrillerOnBtn",
        drillerOffBtn=c + "DrillerBtn/DrillerOffBtn",
        VehicleControls=c + "VehicleControls",
        VehicleToolControls=c + "VehicleToolControls",
    )], children=[canvas])
