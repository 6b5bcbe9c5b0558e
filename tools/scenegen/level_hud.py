"""The level scene's heads-up display, the minimap and the full-screen map's close button.

The HUD canvas is laid out for 1920 x 1080 canvas units (headless, that is the screen in pixels).
Children draw in order, so the dialogs come after the controls and the loading screen comes last.
"""
from .common import obj, comp

HUD = "HUD/Canvas/"
MENU = "GameManager"            # Generic_UI_Controllers
DRIVING = "GameController"      # the driving controller's pedal and steering handlers
CAMERA = "CameraManager"        # CameraControler
MAP = "MapManager"              # MapController

BACKDROP = "#000000c8"
PANEL = "#1e2a38"
BUTTON = "#f2a900"
PEDAL = "#5a6470cc"
PEDAL_PLATE = "#8d98a4f0"
# A pedal or a steering button while it is pushed, by a finger, a key or a pad; a stick's handle likewise
# (paler than its own amber).
LIT = "#ffc83cff"
STICK_LIT = "#fff4a8ff"
# The drill's switch while the drill runs.
DRILL_RUNNING = "#3cc864"
TEXT = "#ffffff"

# The brake button's corner for the wheel and the buttons; tilt steering moves it to the bottom-left.
BRAKE_PIVOT, BRAKE_POS, BRAKE_ANCHOR = (1, 0), (-139.4, 7), (1, 0)

# The mini objective slides down from above the top edge.
MINI_HIDDEN, MINI_SHOWN = (0, 160), (0, -20)


def v(*xs):
    return [float(x) for x in xs]


def rect(anchor=(0.5, 0.5), pivot=None, pos=(0, 0), size=(100, 100), anchor_max=None):
    return comp("RectTransform", anchorMin=v(*anchor), anchorMax=v(*(anchor_max or anchor)),
                pivot=v(*(pivot or anchor)), anchoredPosition=v(*pos), sizeDelta=v(*size))


def stretch():
    return rect((0, 0), (0.5, 0.5), (0, 0), (0, 0), anchor_max=(1, 1))


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def label(name, text, r=None, size=40):
    return obj(name, components=[r or stretch(), comp("Text", text=text, fontSize=float(size),
                                                      color=TEXT, alignment=4)])


def ui(name, r, color=None, children=None, active=None, extra=(), raycast=True):
    comps = [r]
    if color is not None:
        comps.append(comp("Image", color=color) if raycast else comp("Image", color=color, raycastTarget=False))
    comps.extend(extra)
    return obj(name, components=comps, children=children, active=active)


def icon(sprite, size=0.62, color=TEXT, pos=(0, 0)):
    """A picture over a button, a share of its size, that lets presses through to it."""
    return obj("Icon", components=[
        comp("RectTransform", anchorMin=v(0.5 - size / 2, 0.5 - size / 2), anchorMax=v(0.5 + size / 2, 0.5 + size / 2),
             pivot=v(0.5, 0.5), anchoredPosition=v(*pos), sizeDelta=v(0, 0)),
        comp("Image", color=color, sprite=sprite, raycastTarget=False)])


def button(name, r, caption, click=None, press=None, release=None, pressed_look=True, color=BUTTON, active=None,
           sprite=None, extra_children=(), caption_at=None, caption_size=32, pressed_color=None):
    fields = {}
    if pressed_look:
        fields["pressedScale"] = 0.8
    if pressed_color:
        fields["pressedColor"] = pressed_color
    if click:
        fields["onClick"] = click
    if press:
        fields["onPress"] = press
    if release:
        fields["onRelease"] = release
    caption_rect = None
    if caption_at is not None:
        caption_rect = rect((0.5, 0), (0.5, 0), caption_at, (200, 50))
    comps = [r, comp("Image", color=color, sprite=sprite) if sprite else comp("Image", color=color),
             comp("Button", **fields)]
    return obj(name, components=comps, active=active,
               children=[label("Label", caption, caption_rect, size=caption_size)] + list(extra_children))


def menu(op, arg=None):
    return [call(MENU, "Generic_UI_Controllers", op, arg)]


def pedal(name, r, caption, press_op, release_op):
    # A ridged plate; pressed, it sinks to the pressed look as every button does.
    return button(name, r, caption, press=[call(DRIVING, "GameController", press_op)],
                  release=[call(DRIVING, "GameController", release_op)], color=PEDAL_PLATE, sprite="pedal",
                  caption_at=(0, 6), caption_size=26, pressed_color=LIT)


def dialog(name, title, buttons, size=(1000, 560)):
    """A dialog over a backdrop that swallows presses on what lies beneath; its buttons in a row."""
    width = 280
    gap = 40
    x0 = -(len(buttons) - 1) * (width + gap) / 2
    row = [button(bname, rect((0.5, 0), (0.5, 0), (x0 + i * (width + gap), 40), (width, 110)), caption, click)
           for i, (bname, caption, click) in enumerate(buttons)]
    panel = ui("Panel", rect(size=size), PANEL, children=[
        label("Title", title, rect((0.5, 1), (0.5, 1), (0, -40), (size[0] - 80, 300)))] + row)
    return ui(name, stretch(), BACKDROP, children=[panel], active=False)


# The line under "Level failed" that says why; the level outcome writes it.
FAIL_REASON = HUD + "GameFailDialoge/Panel/Reason"


def fail_dialog():
    d = dialog("GameFailDialoge", "Level failed", [
        ("RestartBtn", "RETRY", menu("GameRestart")),
        ("MainMenuBtn", "MENU", menu("MainMenu"))])
    d["children"][0]["children"].append(label("Reason", "", rect((0.5, 1), (0.5, 1), (0, -250), (920, 100)), size=36))
    return d


# What the help screen says about each vehicle's tool, in vehicle order: on a phone, then on the desktop.
TOOL_HELP = {
    "Excavator": (
        "The left stick works the small arm (up and down) and the bucket (left tips it back to hold its load, "
        "right opens it). The right stick works the big arm (up and down) and turns the cab (left and right). "
        "A stick moves its part once pushed half way out.\n\n"
        "Scoop sand or pick up a stone with the bucket tipped back, swing it over the dumper truck and open it.",
        "W / S: the small arm up and down.   A / D: the bucket tipped back (it holds its load) and open.\n"
        "I / K: the big arm up and down.   J / L: turn the cab.\n"
        "(The sticks on screen and a pad's two sticks do the same.)\n\n"
        "Scoop sand or pick up a stone with the bucket tipped back, swing it over the dumper truck and open it."),
    "DumperTruck": (
        "The stick raises the body (up) and lowers it (down). Raise it at the dump site: the load tips out.",
        "I / K: raise and lower the body (the stick on screen and a pad's right stick do the same).\n\n"
        "Raise it at the dump site: the load tips out."),
}
HELP_TAIL = "\n\nTOOLS takes you back to driving; the camera button changes the view."


def help_screen():
    """The tools explained, offered the first time a tool panel comes up: a page for the vehicle being
    driven, saying what each stick moves and, on the desktop, the keys that do the same."""
    names = ("EngineerCar", "TunnelDriller", "Tractor", "DumperTruck", "Excavator")
    plain = "Work the tool with the controls on screen."
    pages = []
    for n in names:
        touch, desktop = TOOL_HELP.get(n, (plain, plain))
        pages.append(obj(n, components=[stretch(), comp("Text", text=touch + HELP_TAIL, fontSize=34.0, color=TEXT,
                                                          alignment=4),
                                        comp("KeyHint", touch=touch + HELP_TAIL, desktop=desktop + HELP_TAIL)]))
    size = (1500, 700)
    panel = ui("Panel", rect(size=size), PANEL, children=[
        label("Title", "The tools", rect((0.5, 1), (0.5, 1), (0, -30), (size[0] - 80, 80)), size=48),
        obj("Pages", components=[rect((0.5, 1), (0.5, 1), (0, -120), (size[0] - 120, 400)), comp("VehiclePages")],
            children=pages),
        button("CrossBtn", rect((0.5, 0), (0.5, 0), (0, 40), (280, 110)), "OK", menu("HelpScreenCross"))])
    return ui("HelpScreen", stretch(), BACKDROP, children=[panel], active=False)


def vehicle_controls():
    br = lambda pos, size: rect((1, 0), (1, 0), pos, size)
    bl = lambda pos, size: rect((0, 0), (0, 0), pos, size)
    tr = lambda pos, size: rect((1, 1), (1, 1), pos, size)
    steer = obj("SteerButtons", components=[bl((40, 20), (340, 160))], children=[
        button("LeftBtn", bl((0, 0), (160, 160)), "", press=[call(DRIVING, "GameController", "LeftTurn")],
               release=[call(DRIVING, "GameController", "Turnreleased")], color=PEDAL,
               extra_children=[icon("arrow_left")], pressed_color=LIT),
        button("RightBtn", bl((180, 0), (160, 160)), "", press=[call(DRIVING, "GameController", "RightTurn")],
               release=[call(DRIVING, "GameController", "Turnreleased")], color=PEDAL,
               extra_children=[icon("arrow_right")], pressed_color=LIT),
    ])
    # The wheel: dragged round by a finger; the driving input reads its angle while it is the chosen steering.
    # Its pivot is its centre, so that it turns in place.
    wheel = obj("SteeringWheel", active=False, components=[
        rect((0, 0), (0.5, 0.5), (200, 180), (320, 320)), comp("Image", color="#262626e8", sprite="wheel"),
        comp("SteeringWheelScript", UI_Element=HUD + "VehicleControls/SteeringWheel")])
    gear_box = obj("GearBox", active=False, components=[rect((1, 0.5), (1, 0.5), (-340, -60), (120, 240))],
                   children=[ui("DriveGear", rect((0.5, 1), (0.5, 1), (0, 0), (120, 110)), PEDAL),
                             ui("ReverseGear", rect((0.5, 0), (0.5, 0), (0, 0), (120, 110)), PEDAL)])
    return obj("VehicleControls", components=[stretch()], children=[
        steer,
        wheel,
        pedal("RaceBtn", br((-10, 7), (120, 230)), "GO", "RacePressed", "RaceRelease"),
        pedal("ReverseBtn", br((-10, 250), (120, 120)), "R", "ReversePressed", "ReverseRelease"),
        pedal("BrakeButton", rect(BRAKE_ANCHOR, BRAKE_PIVOT, BRAKE_POS, (150, 150)), "BRAKE", "BreakPressed",
              "BreakReleased"),
        pedal("HandBrakeButton", br((-139.4, 170), (150, 90)), "P", "BreakPressed", "BreakReleased"),
        gear_box,
        button("EngineOnButton", tr((-20, -260), (100, 100)), "ON", active=False),
        button("PauseBtn", tr((-20, -20), (100, 100)), "", click=menu("GamePause", True),
               extra_children=[icon("pause", 0.5)]),
        button("CameraBtn", tr((-20, -140), (100, 100)), "", click=[call(CAMERA, "CameraControler", "ChangeCamera")],
               extra_children=[icon("camera", 0.62)]),
        # Shown by the car the player sits in while it is slow enough to leave; only with the driving controls.
        button("GetOutTheCarBtn", rect((1, 0.5), (1, 0.5), (-40, 220), (160, 120)), "GET OUT",
               click=[call(DRIVING, "GameController", "GetOutVehicle")], active=False),
        speedometer(),
    ])


def speedometer():
    """The speed and the gear, at the bottom between the steering and the pedals."""
    # Three digits of speed, the unit beside them, the gear in its own box at the right: side by side.
    return ui("Speedometer", rect((0.5, 0), (0.5, 0), (0, 24), (400, 130)), "#101820c0", raycast=False, children=[
        label("Speed", "0", rect((0, 0.5), (0, 0.5), (14, 8), (170, 110)), size=84),
        label("Unit", "km/h", rect((0, 0), (0, 0), (188, 14), (96, 50)), size=30),
        ui("GearBack", rect((1, 0.5), (1, 0.5), (-14, 0), (80, 100)), "#2c3a4a", raycast=False, children=[
            label("Gear", "1", size=56)]),
    ])


def joystick(name, parent, horizontal="Horizontal", vertical="Vertical", r=None, lit_from=0.5, caption=None):
    """An on-screen stick under `parent` (a path in the HUD): a round base the finger pushes within, its
    handle following the finger (or the keys and a pad that work the same axes) and lighting from `lit_from`
    on, where what it works starts to move. `caption` (a KeyHint's texts) says above it what it moves."""
    children = [obj("Handle", components=[rect(size=(130, 130)),
                                          comp("Image", color="#f2a900dd", sprite="circle", raycastTarget=False)])]
    if caption:
        touch, desktop = caption
        children.append(obj("Caption", components=[
            rect((0.5, 1), (0.5, 0), (0, 12), (420, 96)),
            comp("Text", text=touch, fontSize=28.0, color=TEXT, alignment=7),
            comp("KeyHint", touch=touch, desktop=desktop)]))
    return obj(name, components=[
        r or rect((0, 0), (0, 0), (80, 60), (320, 320)),
        comp("Image", color="#1e2a3899", sprite="circle"),
        comp("Joystick", horizontalAxis=horizontal, verticalAxis=vertical, handle=parent + name + "/Handle",
             litColor=STICK_LIT, litFrom=float(lit_from)),
    ], children=children)


def tool_panels():
    """One panel per vehicle, in vehicle order. The excavator's has two sticks: the left one works the small
    arm ("Vertical") and the bucket ("Horizontal"), the right one the big arm ("Vertical1") and the turntable
    ("Horizontal1"). The dumper truck's has one, up and down only ("Vertical1"): it raises and lowers the
    body."""
    names = ("EngineerCar", "TunnelDriller", "Tractor", "DumperTruck", "Excavator")
    panels = {n: [] for n in names}
    tools = HUD + "VehicleToolControls/"
    left = rect((0, 0), (0, 0), (80, 60), (320, 320))
    right = rect((1, 0), (1, 0), (-80, 60), (320, 320))
    # The excavator's joints move from half deflection on; the dumper's body from the least push.
    panels["Excavator"] = [
        joystick("ArmStick", tools + "ExcavatorTools/", "Horizontal", "Vertical", r=left, caption=(
            "up / down: SMALL ARM\nleft / right: BUCKET", "W / S: SMALL ARM\nA / D: BUCKET")),
        joystick("BoomStick", tools + "ExcavatorTools/", "Horizontal1", "Vertical1", r=right, caption=(
            "up / down: BIG ARM\nleft / right: TURN", "I / K: BIG ARM\nJ / L: TURN"))]
    panels["DumperTruck"] = [joystick("TipperStick", tools + "DumperTruckTools/", "", "Vertical1", r=right,
                                      lit_from=0.05, caption=("up / down: BODY", "I / K: BODY"))]
    # The camera and the pause stay where they are on the driving controls, whichever panel is up.
    tr = lambda pos, size: rect((1, 1), (1, 1), pos, size)
    shared = [
        button("PauseBtn", tr((-20, -20), (100, 100)), "", click=menu("GamePause", True),
               extra_children=[icon("pause", 0.5)]),
        button("CameraBtn", tr((-20, -140), (100, 100)), "", click=[call(CAMERA, "CameraControler", "ChangeCamera")],
               extra_children=[icon("camera", 0.62)]),
    ]
    return obj("VehicleToolControls", active=False, components=[stretch()],
               children=[obj(f"{n}Tools", components=[stretch()], children=panels[n] + shared) for n in names])


def hud():
    right = lambda pos, size: rect((1, 0.5), (1, 0.5), pos, size)
    mini_animator = comp("Animator", parameters=[{"name": "slidein", "type": "bool"}], layers=[{
        "name": "Base", "defaultState": "Out",
        "states": [
            {"name": "Out", "length": 0.5, "moves": True, "moveFrom": v(*MINI_HIDDEN), "moveTo": v(*MINI_HIDDEN)},
            {"name": "SlideIn", "length": 0.5, "moves": True, "moveFrom": v(*MINI_HIDDEN), "moveTo": v(*MINI_SHOWN)},
            {"name": "SlideOut", "length": 0.5, "moves": True, "moveFrom": v(*MINI_SHOWN), "moveTo": v(*MINI_HIDDEN)},
        ],
        "transitions": [
            {"to": "SlideIn", "conditions": [{"parameter": "slidein", "mode": "if"}]},
            {"from": "SlideIn", "to": "SlideOut", "conditions": [{"parameter": "slidein", "mode": "ifNot"}]},
            {"from": "SlideOut", "to": "Out", "exitTime": 1.0},
        ]}])
    canvas = obj("Canvas", components=[comp("Canvas", referenceResolution=v(1920, 1080))], children=[
        obj("TaskBar", components=[rect((0, 1), (0, 1), (360, -20), (400, 30)), comp("Image", color=PEDAL),
                                   comp("Slider", minValue=0, maxValue=1, value=0)]),
        # Under the bar, clear of the banner ad at the top's middle: the tasks done, and in the combined level
        # which of its stages is being played.
        obj("TaskCount", components=[rect((0, 1), (0, 1), (360, -54), (400, 40)),
                                     comp("Text", text="TASKS 0/0", fontSize=30.0, color=TEXT, alignment=3)]),
        obj("StageCount", active=False, components=[rect((0, 1), (0, 1), (360, -92), (400, 40)),
                                                    comp("Text", text="", fontSize=30.0, color=TEXT, alignment=3)]),
        vehicle_controls(),
        tool_panels(),
        obj("ThirdPersonControls", active=False, components=[stretch()],
            children=[joystick("Joystick", HUD + "ThirdPersonControls/", lit_from=0.1)]),
        button("SwitchControlsBtn", right((-40, 60), (160, 120)), "TOOLS", click=menu("SwitchControls"),
               active=False),
        button("GetInTheCarBtn", right((-220, 220), (160, 120)), "GET IN",
               click=[call(DRIVING, "GameController", "GetInVehicle")], active=False),
        button("BombTriggerBtn", right((-40, -150), (180, 180)), "BLAST",
               click=menu("BombTrigger", HUD + "BombTriggerBtn"), active=False),
        # The driller's switch says what a tap does: shown while the drill is off, it starts it; shown while it
        # runs (lit, the drill's on), it stops it.
        obj("DrillerBtn", active=False, components=[right((-240, -150), (180, 180))], children=[
            button("DrillerOnBtn", stretch(), "STOP\nDRILL", click=menu("DrillerActivate", False), active=False,
                   color=DRILL_RUNNING, caption_size=36),
            button("DrillerOffBtn", stretch(), "START\nDRILL", click=menu("DrillerActivate", True), caption_size=36),
        ]),
        ui("ParkingBar", rect((0.5, 1), (0.5, 1), (0, -160), (600, 40)), PEDAL, active=False, children=[
            obj("Fill", components=[stretch(), comp("Image", color="#3cc864", filled=True, fillAmount=0.0,
                                                    raycastTarget=False)])]),
        ui("MiniObjective", rect((0.5, 1), (0.5, 1), MINI_HIDDEN, (1100, 120)), PANEL, raycast=False,
           extra=[mini_animator], children=[label("Text", "", size=36)]),
        dialog("ObjectiveDialoge", "Objective", [("OkBtn", "OK", menu("ObjectiveOk"))]),
        dialog("HowToPlayDialoge", "How do you want to steer?", [
            ("WheelBtn", "WHEEL", menu("SwitchSteer", 1)),
            ("ButtonsBtn", "BUTTONS", menu("SwitchSteer", 2)),
            ("TiltBtn", "TILT", menu("SwitchSteer", 3))]),
        help_screen(),
        dialog("PauseDialoge", "Paused", [
            ("ResumeBtn", "RESUME", menu("GamePause", False)),
            ("RestartBtn", "RESTART", menu("GameRestart")),
            ("MainMenuBtn", "MENU", menu("MainMenu"))]),
        dialog("GameCompleteDialoge", "Level complete!", [
            ("NextLevelButton", "NEXT", menu("NextLevel")),
            ("RestartBtn", "REPLAY", menu("GameCompleteRestart")),
            ("MainMenuBtn", "MENU", menu("MainMenu"))]),
        fail_dialog(),
        dialog("TimeUpDialoge", "Time is up", [
            ("RestartBtn", "RETRY", menu("GameRestart")),
            ("MainMenuBtn", "MENU", menu("MainMenu"))]),
        dialog("RateUsDialoge", "Enjoying the site? Rate us!", [
            ("RateBtn", "RATE", menu("RateUsOk")),
            ("LaterBtn", "LATER", menu("RateUsLater"))]),
        ui("Loading", stretch(), "#101820", active=False, children=[label("Text", "Loading...", size=64)]),
    ])
    career_done(canvas)
    vc = HUD + "VehicleControls/"
    return obj("HUD", components=[comp(
        "UIManager",
        EngineOnButton=vc + "EngineOnButton",
        SteerButtons=vc + "SteerButtons",
        SteeringWheel=vc + "SteeringWheel",
        BrakeButton=vc + "BrakeButton",
        HandBrakeButton=vc + "HandBrakeButton",
        gearBox=vc + "GearBox",
        VehicleControls=HUD + "VehicleControls",
        VehicleToolControls=HUD + "VehicleToolControls",
        ThirdPersonControls=HUD + "ThirdPersonControls",
        drillerOnBtn=HUD + "DrillerBtn/DrillerOnBtn",
        drillerOffBtn=HUD + "DrillerBtn/DrillerOffBtn",
        parkingBar=HUD + "ParkingBar",
        HowToPlayDialoge=HUD + "HowToPlayDialoge",
        ObjectiveDialoge=HUD + "ObjectiveDialoge",
        objectiveDialogeText=HUD + "ObjectiveDialoge/Panel/Title",
        miniObjective=HUD + "MiniObjective",
        PauseDialoge=HUD + "PauseDialoge",
        GameCompleteDialoge=HUD + "GameCompleteDialoge",
        GameFailDialoge=HUD + "GameFailDialoge",
        TimeUpDialoge=HUD + "TimeUpDialoge",
        RateUsDialoge=HUD + "RateUsDialoge",
        NextLevelButton=HUD + "GameCompleteDialoge/Panel/NextLevelButton",
        careerDone=HUD + "GameCompleteDialoge/Panel/CareerDone",
        helpScreen=HUD + "HelpScreen",
        GetInTheCarBtn=HUD + "GetInTheCarBtn",
        GetOutTheCarBtn=vc + "GetOutTheCarBtn",
        BombTriggerBtn=HUD + "BombTriggerBtn",
        taskBar=HUD + "TaskBar",
        switchControlsBtn=HUD + "SwitchControlsBtn",
        loading=HUD + "Loading",
    ), comp("SpeedoMeter", speedText=vc + "Speedometer/Speed", unitText=vc + "Speedometer/Unit",
            gearText=vc + "Speedometer/GearBack/Gear", taskBar=HUD + "TaskBar", taskText=HUD + "TaskCount",
            stageText=HUD + "StageCount")],
        children=[canvas])


def career_done(canvas):
    """After the career's last level the level-complete dialog says the career is done and offers the way on:
    free mode, through the garage, in the place of NEXT (there is no next level)."""
    dialog_ = next(c for c in canvas["children"] if c["name"] == "GameCompleteDialoge")
    panel = dialog_["children"][0]
    line = obj("Line", components=[rect(size=(900, 130), pos=(0, -25)), comp(
        "Text", text="Career complete: that was the last level! Pick a vehicle in the garage and drive on in "
                     "free mode.", fontSize=36.0, color=BUTTON, alignment=4)])
    go = button("FreeModeButton", rect((0.5, 0), (0.5, 0), (-320, 40), (280, 110)), "FREE MODE",
                menu("FreeMode"))
    panel["children"].append(obj("CareerDone", active=False, components=[stretch()], children=[line, go]))


def minimap_canvas():
    """The corner minimap, under the HUD (a dialog's backdrop covers it); tapping it opens the full map."""
    return obj("MiniMapCanvas", components=[comp("Canvas", referenceResolution=v(1920, 1080), sortingOrder=-1)],
               children=[obj("MiniMap", components=[
                   rect((0, 1), (0, 1), (20, -60), (320, 320)),
                   comp("Image", color="#203040cc"),
                   comp("MiniMapController"),
                   comp("Button", pressedScale=0.8, onClick=[call(MAP, "MapController", "zoom")]),
               ])])


def map_canvas():
    """Above everything: the full-screen map's close button, shown while the map is open."""
    return obj("MapCanvas", components=[comp("Canvas", referenceResolution=v(1920, 1080), sortingOrder=2)],
               children=[button("CrossBtn", rect((1, 1), (1, 1), (-20, -20), (120, 120)), "X",
                                click=[call(MAP, "MapController", "Cross")], active=False)])
