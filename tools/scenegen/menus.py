"""The front end's scenes: main menu (1), mode selection (2), level selection (3), garage (4)."""
from .backdrop import camera, site_backdrop, sun
from .common import obj, comp
from .level import sound_manager
from .level_vehicles import display_model

REF = [1920, 1080]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                    anchoredPosition=[0, 0], sizeDelta=[0, 0])
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, children=None, color=(0, 0, 0, 0.6), active=None, extra=None, **r):
    comps = [rect(**r) if r else rect(stretch=True), comp("Image", color=list(color))]
    return obj(name, children=children, active=active, components=comps + (extra or []))


def label(name, text, size=(400, 60), pos=(0, 0), anchor=(0.5, 0.5), font=36, color=(1, 1, 1, 1), align=None):
    t = comp("Text", text=text, fontSize=font, color=list(color))
    if align is not None:
        t["alignment"] = align
    return obj(name, components=[rect(anchor=anchor, pos=pos, size=size), t])


BUTTON = (0.96, 0.66, 0.12, 1)
INK = (0.1, 0.1, 0.1, 1)


def strip(name, anchor_min, anchor_max, color):
    """A band across a button, anchored to its edges (its shine and its shade)."""
    return obj(name, components=[comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max),
                                      pivot=[0.5, 0.5], anchoredPosition=[0, 0], sizeDelta=[0, 0]),
                                 comp("Image", color=list(color), raycastTarget=False)])


def button(name, text, pos, size=(320, 90), anchor=(0.5, 0.5), on_click=(), on_press=(), on_release=(),
           color=BUTTON, children=None, active=None, first=None, label_pos=(0, 0), label_size=None, font=34):
    """A raised button: its face, a shine along the top and a shade along the bottom, and its caption.
    `first` goes before everything (the level cards' highlight must be the first child). Every button shows
    the pressed look (0.8) while it is held; the operations that scale their button besides (at a click,
    say) still do."""
    b = comp("Button", pressedScale=0.8)
    if on_click:
        b["onClick"] = list(on_click)
    if on_press:
        b["onPress"] = list(on_press)
    if on_release:
        b["onRelease"] = list(on_release)
    kids = list(first or [])
    kids += [strip("Shine", (0, 0.62), (1, 1), (1, 1, 1, 0.22)), strip("Shade", (0, 0), (1, 0.14), (0, 0, 0, 0.22))]
    if text:
        kids.append(label("Label", text, size=label_size or size, pos=label_pos, font=font, color=INK))
    return obj(name, active=active, children=kids + (children or []),
               components=[rect(anchor=anchor, pos=pos, size=size), comp("Image", color=list(color)), b])


def dialog(name, size, children, active=False, extra=None, title=None):
    """A dialog: a dark backdrop over the whole screen that takes the presses, an opaque card of a fixed
    size in the middle, a title bar, and the dialog's own children over the card."""
    card = [panel("Card", color=(0.13, 0.17, 0.22, 1), size=size),
            panel("CardEdge", color=(0.96, 0.66, 0.12, 1), size=(size[0], 10), pos=(0, size[1] / 2 - 5))]
    if title:
        card.append(label("Title", title, size=(size[0] - 80, 90), pos=(0, size[1] / 2 - 75), font=56))
    return panel(name, active=active, color=(0.02, 0.03, 0.05, 0.82), extra=extra, children=card + children)


def back_key(*calls):
    """Off the phone, escape does what the scene's way back does (on Android the back button quits)."""
    return comp("BackKey", onBack=list(calls))


def leave_animator(out_offset=(0, -1300)):
    """A menu panel that idles and, once "out" is set, slides away."""
    return comp("Animator", parameters=[{"name": "out", "type": "bool"}], layers=[{
        "name": "Base", "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 1.0, "loop": True},
            {"name": "Out", "length": 0.5, "moves": True, "moveFrom": [0, 0], "moveTo": list(out_offset)},
        ],
        "transitions": [{"to": "Out", "conditions": [{"parameter": "out", "mode": "if"}]}]}])


def dialog_animator():
    """A dialog that pops in on "in" and shrinks away on "out"; shown, it keeps its size."""
    return comp("Animator", parameters=[{"name": "in", "type": "bool"}, {"name": "out", "type": "bool"}], layers=[{
        "name": "Base", "defaultState": "Hidden",
        "states": [
            {"name": "Hidden", "length": 0.0},
            {"name": "In", "length": 0.3, "scales": True, "scaleFrom": [0.6, 0.6, 1], "scaleTo": [1, 1, 1]},
            {"name": "Shown", "length": 1.0, "loop": True},
            {"name": "Out", "length": 0.3, "scales": True, "scaleFrom": [1, 1, 1], "scaleTo": [0.6, 0.6, 1]},
        ],
        "transitions": [
            # Only from hidden or on its way out: "in" stays set while it shows, and popping in again from
            # any state would make it pulse.
            {"from": "Hidden", "to": "In", "conditions": [{"parameter": "in", "mode": "if"}]},
            {"from": "Out", "to": "In", "conditions": [{"parameter": "in", "mode": "if"},
                                                        {"parameter": "out", "mode": "ifNot"}]},
            {"from": "In", "to": "Shown", "exitTime": 1.0},
            {"from": "In", "to": "Out", "conditions": [{"parameter": "out", "mode": "if"}]},
            {"from": "Shown", "to": "Out", "conditions": [{"parameter": "out", "mode": "if"}]},
        ]}])


def canvas(children):
    return obj("Canvas", components=[comp("Canvas", referenceResolution=REF), rect(stretch=True)],
               children=children)


def backdrop_scene(cam_pos=(0, 3.4, -9), cam_rot=(9, 0, 0)):
    """The 3D site behind a menu's canvas."""
    return [camera(cam_pos, cam_rot), sun(), site_backdrop()]


def frame(name, across, along, children=None, active=False, color=(1, 1, 1, 1)):
    """A bright frame round a card's face (a child draws over its parent, so it is four edges), `across` and
    `along` the shares of the card's height and width its edges take."""
    def edge(n, a0, a1):
        return obj(n, components=[comp("RectTransform", anchorMin=a0, anchorMax=a1, pivot=[0.5, 0.5],
                                       anchoredPosition=[0, 0], sizeDelta=[0, 0]),
                                  comp("Image", color=list(color), raycastTarget=False)])
    return obj(name, active=active, components=[rect(stretch=True)], children=[
        edge("Top", [0, 1 - across], [1, 1]), edge("Bottom", [0, 0], [1, across]),
        edge("Left", [0, 0], [along, 1]), edge("Right", [1 - along, 0], [1, 1])] + (children or []))


def title_band(text, y=400, font=84):
    """A menu's title on a dark band across the top."""
    return panel("TitleBand", color=(0.05, 0.07, 0.1, 0.78), anchor=(0.5, 1), size=(1920, 170), pos=(0, -95),
                 children=[label("Title", text, size=(1400, 150), font=font)])


# ----------------------------------------------------------------------------- main menu

def main_menu():
    m = "Canvas/Menu"
    s = "Canvas/SettingDialoge"
    e = "Canvas/ExitDialoge"

    def mm(op, arg=None):
        return call(m, "MainMenuScipt", op, arg)

    def face(name, text, active):
        # The right half of its toggle, clear of the toggle's own caption on the left.
        return obj(name, active=active, components=[rect(size=(200, 70), pos=(150, 0)),
                                                     comp("Text", text=text, fontSize=34, color=[0.55, 0.1, 0.0, 1])])

    def pressed(path, op):
        # Shrinks while pressed, springs back on release.
        return {"on_press": [mm(op, path)], "on_release": [mm("buttonUnPress", path)]}

    menu = obj("Menu", components=[rect(stretch=True), leave_animator(), back_key(mm("BackPressed")), comp("MainMenuScipt",
               SettingDialoge=s, TAuto=s + "/TransmissionBtn/TAuto", TManual=s + "/TransmissionBtn/TManual",
               soundOn=s + "/SoundBtn/soundOn", soundOff=s + "/SoundBtn/soundOff",
               musicOn=s + "/MusicBtn/musicOn", musicOff=s + "/MusicBtn/musicOff", ExitDialoge=e,
               proLink="https://play.google.com/store/apps/dev?id=delvecraft")], children=[
        panel("TitleBand", color=(0.05, 0.07, 0.1, 0.72), size=(1100, 200), pos=(0, 330), children=[
            label("Title", "DELVECRAFT", size=(1000, 140), pos=(0, 16), font=120),
            label("Tagline", "Work the tunnel site", size=(1000, 50), pos=(0, -66), font=36,
                  color=(0.96, 0.66, 0.12, 1))]),
        button("PlayBtn", "PLAY", (0, 60), size=(420, 120), on_click=[mm("PlayClicked", m + "/PlayBtn")],
               on_release=[mm("buttonUnPress", m + "/PlayBtn")], font=48),
        button("SettingBtn", "SETTINGS", (0, -90), on_click=[mm("SettingBtn")]),
        button("ExitBtn", "EXIT", (0, -210), on_click=[mm("ExitBtn")]),
        button("MoreAppsBtn", "MORE", (-600, -420), size=(220, 80),
               **pressed(m + "/MoreAppsBtn", "MoreApps")),
        button("RateBtn", "RATE", (-340, -420), size=(220, 80), **pressed(m + "/RateBtn", "feedBack")),
        button("PrivacyBtn", "PRIVACY", (600, -420), size=(220, 80), on_click=[mm("PrivacyPolicy")]),
        button("ProBtn", "PRO", (340, -420), size=(220, 80), on_click=[mm("ProLink")]),
    ])
    def toggle(name, caption, y, op, faces):
        return button(name, caption, (0, y), size=(560, 100), on_click=[mm(op)], label_pos=(-120, 0),
                      label_size=(260, 70), children=faces)

    settings = dialog("SettingDialoge", (760, 700), title="SETTINGS", extra=[dialog_animator()], children=[
        toggle("TransmissionBtn", "GEARS", 130, "TransmissionNext",
               [face("TAuto", "AUTO", True), face("TManual", "MANUAL", False)]),
        toggle("SoundBtn", "SOUND", 10, "SoundBtn", [face("soundOn", "ON", True), face("soundOff", "OFF", False)]),
        toggle("MusicBtn", "MUSIC", -110, "MusicBtn", [face("musicOn", "ON", True), face("musicOff", "OFF", False)]),
        button("CloseBtn", "CLOSE", (0, -250), on_click=[mm("SettingDialogeClose")]),
    ])
    exit_dialog = dialog("ExitDialoge", (860, 460), children=[
        label("Question", "Do you want to quit?", size=(780, 80), pos=(0, 90), font=52),
        button("YesBtn", "YES", (-190, -90), on_click=[mm("ExitYes")]),
        button("NoBtn", "NO", (190, -90), on_click=[mm("ExitNo")]),
    ])
    return {"name": "main_menu", "objects": [*backdrop_scene(), canvas([menu, settings, exit_dialog]),
                                             sound_manager()]}


# ----------------------------------------------------------------------------- mode selection

def mode_selection():
    ms = "Canvas/ModeSelection"

    def op(o, arg=None):
        return call(ms, "ModeSelection", o, arg)

    def mode(name, caption, line, x, o, chosen):
        # The chosen card wears a white frame and a "SELECTED" tab on its top edge.
        tab = panel("Tab", color=(0.05, 0.07, 0.1, 0.95), anchor=(0.5, 1), pos=(0, 0), size=(240, 52),
                    children=[label("Text", "SELECTED", size=(240, 52), font=28)])
        tab["components"][1]["raycastTarget"] = False
        return button(name, caption, (x, 60), size=(460, 260), on_click=[op(o)], label_pos=(0, 40),
                      label_size=(440, 90), font=52, children=[
                          label("Line", line, size=(420, 60), pos=(0, -60), font=30, color=(0.25, 0.15, 0.05, 1)),
                          frame("Chosen", 0.035, 0.02, children=[tab], active=chosen)])

    return {"name": "mode_selection", "objects": [*backdrop_scene((6, 3.0, -7), (8, -20, 0)), canvas([
        obj("ModeSelection", components=[rect(stretch=True), leave_animator(), back_key(op("Back")),
                                         comp("ModeSelection", loading="Canvas/Loading",
                                              careerChosen=ms + "/CareerBtn/Chosen", freeChosen=ms + "/FreeBtn/Chosen")],
            children=[
                title_band("CHOOSE A MODE"),
                mode("CareerBtn", "CAREER", "Ten levels at the site", -300, "Career", True),
                mode("FreeBtn", "FREE MODE", "Any vehicle, no tasks", 300, "Free", False),
                button("PlayBtn", "PLAY", (0, -250), size=(420, 120), on_click=[op("Play")], font=48),
                button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("Back")]),
            ]),
        panel("Loading", active=False, color=(0.05, 0.07, 0.1, 1), children=[label("Text", "LOADING...", font=60)]),
    ]), sound_manager()]}


# ----------------------------------------------------------------------------- level selection

# What each career level asks, as its card's preview says it.
LEVEL_LINES = [
    "Blast the rocks with the engineer", "Drill through the stones in the tunnel", "Plow the stones off the track",
    "Deliver the load with the dumper truck", "Load the dumper with the excavator", "Dump the load at the dump site",
    "Clear up after the accident", "Load, haul and dump", "The whole job, stage by stage", "Inspect the site",
]


def level_selection():
    ls = "Canvas/LevelSelection"

    def op(o, arg=None):
        return call(ls, "LevelSelectionScript", o, arg)

    def grid(i):
        return (-560 + (i % 5) * 280, 200 - (i // 5) * 230)

    # A card: its selection highlight first (a glowing frame behind the face), then the number.
    def highlight():
        return frame("Highlight", 0.06, 0.05)

    levels = [button(f"Level{i + 1}", str(i + 1), grid(i), size=(220, 180), on_click=[op("LevelSelect", i + 1)],
                     first=[highlight()], font=72, label_pos=(0, 10), children=[
                         label("Caption", "LEVEL", size=(220, 40), pos=(0, -62), font=26, color=INK)])
              for i in range(10)]
    # A lock lies over its level's card, opaque so that nothing of the card shows through: pressing it
    # still asks for that level (which stays unselected while locked) and opens the dialog saying why.
    locks = [obj(f"Lock{i + 1}", active=False, components=[
        rect(pos=grid(i), size=(220, 180)), comp("Image", color=[0.2, 0.22, 0.25, 1]),
        comp("Button", pressedScale=0.8, onClick=[op("LevelSelect", i + 1),
                                                  call(ls, "UIActions", "Show", "Canvas/LockDialog")])],
        children=[obj("Icon", components=[rect(pos=(0, 18), size=(84, 84)),
                                          comp("Image", color=[0.85, 0.87, 0.9, 1], sprite="lock", raycastTarget=False)]),
                  label("Label", "LOCKED", size=(220, 40), pos=(0, -60), font=26, color=(0.85, 0.87, 0.9, 1))])
             for i in range(10)]
    pictures = [obj(f"Picture{i + 1}", active=(i == 0), components=[
        rect(anchor=(0.5, 0.5), pos=(-60, -380), size=(1100, 150)),
        comp("Image", color=[0.13, 0.17, 0.22, 0.94], raycastTarget=False)],
        children=[label("Caption", f"LEVEL {i + 1}", size=(300, 140), pos=(-380, 0), font=56,
                        color=(0.96, 0.66, 0.12, 1)),
                  label("Line", LEVEL_LINES[i], size=(740, 140), pos=(160, 0), font=38)]) for i in range(10)]
    return {"name": "level_selection", "objects": [*backdrop_scene((-4, 3.2, -8), (9, 15, 0)), canvas([
        obj("LevelSelection", components=[rect(stretch=True), comp(
            "LevelSelectionScript", levels=ls + "/Levels", levelsLock=ls + "/Locks", levelImages=ls + "/LevelImages",
            lockDialog="Canvas/LockDialog", loading="Canvas/Loading"), comp("UIActions"),
            back_key(op("BackClicked", ls + "/BackBtn"))], children=[
            title_band("SELECT LEVEL"),
            obj("Levels", components=[rect(stretch=True)], children=levels),
            obj("Locks", components=[rect(stretch=True)], children=locks),
            obj("LevelImages", components=[rect(stretch=True)], children=pictures),
            button("StartBtn", "START", (700, -380), size=(320, 120), on_click=[op("Start", ls + "/StartBtn")],
                   on_release=[op("ButtonReleased", ls + "/StartBtn")], font=44),
            button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("BackClicked", ls + "/BackBtn")],
                   on_release=[op("ButtonReleased", ls + "/BackBtn")]),
        ]),
        dialog("LockDialog", (1100, 420), children=[
            label("Text", "Finish the level before it to open this one.", size=(1000, 80), pos=(0, 70), font=44),
            button("OkBtn", "OK", (0, -90), on_press=[op("LockDialogeOkBtn", "Canvas/LockDialog/OkBtn")],
                   on_release=[op("ButtonReleased", "Canvas/LockDialog/OkBtn")]),
        ]),
        panel("Loading", active=False, color=(0.05, 0.07, 0.1, 1), children=[label("Text", "LOADING...", font=60)]),
    ]), sound_manager()]}


# ----------------------------------------------------------------------------- garage

# The vehicles of the garage, in the level scene's container order: object name, the name shown, price,
# bars (speed, engine, steering, power).
GARAGE = [
    ("EngineerCar", "Engineer's car", 0, (0.9, 0.5, 0.8, 0.3)),
    ("TunnelDriller", "Tunnel driller", 3000, (0.3, 0.8, 0.4, 0.9)),
    ("Tractor", "Tractor", 5000, (0.4, 0.6, 0.6, 0.7)),
    ("DumperTruck", "Dumper truck", 8000, (0.5, 0.9, 0.4, 0.8)),
    ("Excavator", "Excavator", 12000, (0.2, 0.9, 0.3, 1.0)),
]


# Where the garage's camera stands, how it is turned (degrees) and its vertical field of view.
GARAGE_CAMERA = ((2.7, 4.0, -17.0), (12, 0, 0), 45.0)
# How each vehicle stands on the turntable, where it is not as it drives: its offset from the turntable's
# axis (metres, in its own frame: the excavator stands back on its tracks so that it turns about its middle,
# arm and all) and, for the excavator, its arm as it is parked (the boom low, the bucket down).
GARAGE_STANDS = {"Excavator": {"pos": (0, 0, -1.8), "BigArm": (0, 0, 18.0), "SmallArm": (0, 0, 35.0)}}


def garage_model(name, active):
    stand = GARAGE_STANDS.get(name, {})
    m = display_model(name, pos=stand.get("pos", (0, 0, 0)), active=active)

    def pose(o):
        if o["name"] in stand:
            o["rotation"] = [float(x) for x in stand[o["name"]]]
        for c in o.get("children", []):
            pose(c)
    pose(m)
    return m


def garage():
    g = "Canvas/Garage"

    def op(o, arg=None):
        return call(g, "vehicleSelection", o, arg)

    def bar(name, y):
        # The bar's name above it, clear of the paging buttons on the left.
        return obj(name + "Back", components=[rect(anchor=(0.5, 0.5), pos=(620, y), size=(460, 34)),
                                              comp("Image", color=[0.1, 0.12, 0.15, 0.9], raycastTarget=False)],
                   children=[label("Name", name.upper(), size=(460, 40), pos=(0, 38), font=28, align=3),
                             obj(name, components=[rect(stretch=True), comp(
                                 "Image", color=[0.3, 0.85, 0.3, 1], filled=True, fillAmount=0.0,
                                 raycastTarget=False)])])

    # The vehicles themselves on a turntable in the garage's yard; the camera frames them between the paging
    # arrows, under the title and over the vehicle's name, each turned any way (a test checks it).
    turntable = obj("Turntable", pos=(0, 0, -3), components=[comp("TurnTable", degreesPerSecond=18.0)], children=[
        garage_model(name, active=(i == 0)) for i, (name, _, _, _) in enumerate(GARAGE)])
    yard = [camera(GARAGE_CAMERA[0], GARAGE_CAMERA[1], fov=GARAGE_CAMERA[2]), sun(),
            site_backdrop(with_vehicles=False),
            obj("Floor", pos=(0, 0.02, -3), scale=(1.0, 1.0, 1.0), components=[
                comp("MeshRenderer", mesh="cylinder", material={"name": "turntable", "color": "#8d8f91"})],
                children=[]),
            turntable]
    yard[3]["scale"] = [10.0, 0.02, 10.0]
    stage_x = -290  # the middle of the vehicle's stage, between the arrows
    return {"name": "garage", "objects": [*yard, canvas([
        obj("Garage", components=[rect(stretch=True), comp(
            "vehicleSelection", vehicle="Turntable", vehiclelock=g + "/VehicleLock",
            lockedDialoge="Canvas/LockedDialoge", Buybtn=g + "/BuyBtn", cashtext=g + "/Cash/Text",
            vehicleprice=g + "/BuyBtn/Price", vehicleprices=[p for _, _, p, _ in GARAGE],
            cashWaringDialoge="Canvas/CashWarning", ConratulationDialoge="Canvas/Congratulation",
            ConratulationDialoge_text="Canvas/Congratulation/Text",
            SpeedBar=g + "/Bars/SpeedBack/Speed", engineBar=g + "/Bars/EngineBack/Engine",
            SteerBar=g + "/Bars/SteerBack/Steer", Powerbar=g + "/Bars/PowerBack/Power",
            SpeedBarValue=[b[0] for _, _, _, b in GARAGE], EngineBarValue=[b[1] for _, _, _, b in GARAGE],
            SteerBarValue=[b[2] for _, _, _, b in GARAGE], PowerBarValue=[b[3] for _, _, _, b in GARAGE],
            vehicleNames=[n for _, n, _, _ in GARAGE], vehicleNameText=g + "/NameBand/Name"),
            back_key(op("Back", g + "/BackBtn"))], children=[
            title_band("GARAGE"),
            panel("NameBand", color=(0.05, 0.07, 0.1, 0.78), pos=(stage_x, -420), size=(760, 100), children=[
                label("Name", GARAGE[0][1], size=(740, 90), font=60)]),
            # Over the vehicle while it is not owned: a lock, and a press on it says how to open it.
            obj("VehicleLock", components=[rect(pos=(stage_x, 20), size=(1000, 640)), comp("Image", color=[0, 0, 0, 0.0]),
                                           comp("Button", pressedScale=0.8, onClick=[op("Locked")])],
                children=[obj("Icon", components=[rect(pos=(0, 0), size=(160, 160)), comp(
                    "Image", color=[1, 1, 1, 0.92], sprite="lock", raycastTarget=False)])]),
            obj("Bars", components=[rect(stretch=True)], children=[
                bar("Speed", 230), bar("Engine", 130), bar("Steer", 30), bar("Power", -70)]),
            # The balance, said to be the cash: a number alone reads as anything.
            panel("Cash", color=(0.05, 0.07, 0.1, 0.78), pos=(700, 445), size=(360, 80), children=[
                label("Caption", "CASH", size=(130, 80), pos=(-105, 0), font=32, color=(0.96, 0.66, 0.12, 1)),
                label("Text", "0", size=(220, 80), pos=(60, 0), font=44)]),
            # What the button does, and what it costs.
            button("BuyBtn", "", (620, -200), size=(360, 110), on_click=[op("BuyBtn", g + "/BuyBtn")],
                   children=[label("Caption", "BUY", size=(120, 110), pos=(-110, 0), font=44, color=INK),
                             label("Price", "0", size=(220, 110), pos=(60, 0), font=44, color=INK)]),
            button("PrevBtn", "<", (-880, 20), size=(120, 160), on_press=[op("PrevVehicle", g + "/PrevBtn")],
                   on_release=[op("ButtonReleased", g + "/PrevBtn")], font=64),
            button("NextBtn", ">", (300, 20), size=(120, 160), on_press=[op("NextVehicle", g + "/NextBtn")],
                   on_release=[op("ButtonReleased", g + "/NextBtn")], font=64),
            button("PlayBtn", "PLAY", (700, -400), size=(320, 110), on_click=[op("Play", g + "/PlayBtn")],
                   on_release=[op("ButtonReleased", g + "/PlayBtn")], font=44),
            button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("Back", g + "/BackBtn")],
                   on_release=[op("ButtonReleased", g + "/BackBtn")]),
        ]),
        dialog("LockedDialoge", (1000, 420), children=[
            label("Text", "Buy this vehicle to unlock it.", size=(900, 80), pos=(0, 70), font=44),
            button("OkBtn", "OK", (0, -90), on_click=[op("lockedOKBtn", "Canvas/LockedDialoge/OkBtn")])]),
        dialog("CashWarning", (1000, 420), children=[
            label("Text", "Not enough cash: complete levels to earn more.", size=(900, 80), pos=(0, 70), font=40),
            button("BackBtn", "BACK", (0, -90), on_click=[op("CashWarningBack")])]),
        dialog("Congratulation", (1300, 420), children=[
            label("Text", "", size=(1200, 80), pos=(0, 70), font=40),
            button("OkBtn", "OK", (0, -90), on_click=[op("Congrats_Ok")])]),
    ]), sound_manager()]}
