"""The front end's scenes: main menu (1), mode selection (2), level selection (3), garage (4)."""
from .common import obj, comp
from .level import sound_manager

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


def label(name, text, size=(400, 60), pos=(0, 0), anchor=(0.5, 0.5), font=36, color=(1, 1, 1, 1)):
    return obj(name, components=[rect(anchor=anchor, pos=pos, size=size),
                                 comp("Text", text=text, fontSize=font, color=list(color))])


def button(name, text, pos, size=(320, 90), anchor=(0.5, 0.5), on_click=(), on_press=(), on_release=(),
           color=(0.95, 0.65, 0.1, 1), children=None, active=None):
    b = comp("Button")
    if on_click:
        b["onClick"] = list(on_click)
    if on_press:
        b["onPress"] = list(on_press)
    if on_release:
        b["onRelease"] = list(on_release)
    kids = [label("Label", text, size=size, font=34, color=(0.1, 0.1, 0.1, 1))] if text else []
    return obj(name, active=active, children=kids + (children or []),
               components=[rect(anchor=anchor, pos=pos, size=size), comp("Image", color=list(color)), b])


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
    """A dialog that pops in on "in" and shrinks away on "out"."""
    return comp("Animator", parameters=[{"name": "in", "type": "bool"}, {"name": "out", "type": "bool"}], layers=[{
        "name": "Base", "defaultState": "Hidden",
        "states": [
            {"name": "Hidden", "length": 0.0},
            {"name": "In", "length": 0.3, "scales": True, "scaleFrom": [0.6, 0.6, 1], "scaleTo": [1, 1, 1]},
            {"name": "Shown", "length": 1.0, "loop": True},
            {"name": "Out", "length": 0.3, "scales": True, "scaleFrom": [1, 1, 1], "scaleTo": [0.6, 0.6, 1]},
        ],
        "transitions": [
            {"to": "In", "conditions": [{"parameter": "in", "mode": "if"}]},
            {"from": "In", "to": "Shown", "exitTime": 1.0},
            {"to": "Out", "conditions": [{"parameter": "out", "mode": "if"}]},
        ]}])


def canvas(children):
    return obj("Canvas", components=[comp("Canvas", referenceResolution=REF), rect(stretch=True)],
               children=children)


# ----------------------------------------------------------------------------- main menu

def main_menu():
    m = "Canvas/Menu"
    s = "Canvas/SettingDialoge"
    e = "Canvas/ExitDialoge"

    def mm(op, arg=None):
        return call(m, "MainMenuScipt", op, arg)

    def face(name, text, active):
        return obj(name, active=active, components=[rect(size=(120, 60), pos=(120, 0)),
                                                     comp("Text", text=text, fontSize=30)])

    def pressed(path, op):
        # Shrinks while pressed, springs back on release.
        return {"on_press": [mm(op, path)], "on_release": [mm("buttonUnPress", path)]}

    menu = obj("Menu", components=[rect(stretch=True), leave_animator(), back_key(mm("BackPressed")), comp("MainMenuScipt",
               SettingDialoge=s, TAuto=s + "/TransmissionBtn/TAuto", TManual=s + "/TransmissionBtn/TManual",
               soundOn=s + "/SoundBtn/soundOn", soundOff=s + "/SoundBtn/soundOff",
               musicOn=s + "/MusicBtn/musicOn", musicOff=s + "/MusicBtn/musicOff", ExitDialoge=e,
               proLink="https://play.google.com/store/apps/dev?id=delvecraft")], children=[
        label("Title", "DELVECRAFT", size=(900, 140), pos=(0, 300), font=96),
        button("PlayBtn", "PLAY", (0, 60), size=(420, 120), on_click=[mm("PlayClicked", m + "/PlayBtn")],
               on_release=[mm("buttonUnPress", m + "/PlayBtn")]),
        button("SettingBtn", "SETTINGS", (0, -90), on_click=[mm("SettingBtn")]),
        button("ExitBtn", "EXIT", (0, -210), on_click=[mm("ExitBtn")]),
        button("MoreAppsBtn", "MORE", (-600, -420), size=(220, 80), **pressed(m + "/MoreAppsBtn", "MoreApps")),
        button("RateBtn", "RATE", (-340, -420), size=(220, 80), **pressed(m + "/RateBtn", "feedBack")),
        button("PrivacyBtn", "PRIVACY", (600, -420), size=(220, 80), on_click=[mm("PrivacyPolicy")]),
        button("ProBtn", "PRO", (340, -420), size=(220, 80), on_click=[mm("ProLink")]),
    ])
    settings = panel("SettingDialoge", active=False, extra=[dialog_animator()], children=[
        label("Title", "SETTINGS", pos=(0, 300), font=60),
        button("TransmissionBtn", "GEARS", (-120, 150), on_click=[mm("TransmissionNext")],
               children=[face("TAuto", "AUTO", True), face("TManual", "MANUAL", False)]),
        button("SoundBtn", "SOUND", (-120, 20), on_click=[mm("SoundBtn")],
               children=[face("soundOn", "ON", True), face("soundOff", "OFF", False)]),
        button("MusicBtn", "MUSIC", (-120, -110), on_click=[mm("MusicBtn")],
               children=[face("musicOn", "ON", True), face("musicOff", "OFF", False)]),
        button("CloseBtn", "CLOSE", (0, -260), on_click=[mm("SettingDialogeClose")]),
    ])
    exit_dialog = panel("ExitDialoge", active=False, children=[
        label("Question", "Do you want to quit?", size=(800, 80), pos=(0, 120), font=48),
        button("YesBtn", "YES", (-200, -60), on_click=[mm("ExitYes")]),
        button("NoBtn", "NO", (200, -60), on_click=[mm("ExitNo")]),
    ])
    return {"name": "main_menu", "objects": [canvas([
        panel("Background", color=(0.12, 0.16, 0.2, 1)), menu, settings, exit_dialog]), sound_manager()]}


# ----------------------------------------------------------------------------- mode selection

def mode_selection():
    ms = "Canvas/ModeSelection"

    def op(o, arg=None):
        return call(ms, "ModeSelection", o, arg)

    return {"name": "mode_selection", "objects": [canvas([
        panel("Background", color=(0.12, 0.16, 0.2, 1)),
        obj("ModeSelection", components=[rect(stretch=True), leave_animator(), back_key(op("Back")),
                                         comp("ModeSelection", loading="Canvas/Loading")],
            children=[
                label("Title", "CHOOSE A MODE", size=(900, 120), pos=(0, 320), font=72),
                button("CareerBtn", "CAREER", (-300, 60), size=(420, 220), on_click=[op("Career")]),
                button("FreeBtn", "FREE MODE", (300, 60), size=(420, 220), on_click=[op("Free")]),
                button("PlayBtn", "PLAY", (0, -250), size=(420, 120), on_click=[op("Play")]),
                button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("Back")]),
            ]),
        panel("Loading", active=False, color=(0, 0, 0, 1), children=[label("Text", "LOADING...", font=60)]),
    ]), sound_manager()]}


# ----------------------------------------------------------------------------- level selection

def level_selection():
    ls = "Canvas/LevelSelection"

    def op(o, arg=None):
        return call(ls, "LevelSelectionScript", o, arg)

    def grid(i):
        return (-560 + (i % 5) * 280, 200 - (i // 5) * 230)

    levels = [button(f"Level{i + 1}", str(i + 1), grid(i), size=(220, 180), on_click=[op("LevelSelect", i + 1)],
                     children=[obj("Highlight", active=False, components=[
                         rect(stretch=True), comp("Image", color=[1, 1, 1, 0.35], raycastTarget=False)])])
              for i in range(10)]
    # A lock lies over its level's button: pressing it still asks for that level (which stays unselected
    # while locked) and opens the dialog saying why.
    locks = [button(f"Lock{i + 1}", "LOCKED", grid(i), size=(220, 180), active=False, color=(0.2, 0.2, 0.2, 0.85),
                    on_click=[op("LevelSelect", i + 1), call(ls, "UIActions", "Show", "Canvas/LockDialog")])
             for i in range(10)]
    pictures = [obj(f"Picture{i + 1}", active=(i == 0), components=[
        rect(anchor=(0.5, 0.5), pos=(0, -370), size=(520, 140)),
        comp("Image", color=[0.2 + 0.06 * i, 0.35, 0.5 - 0.03 * i, 1], raycastTarget=False)],
        children=[label("Caption", f"LEVEL {i + 1}", size=(520, 140), font=48)]) for i in range(10)]
    return {"name": "level_selection", "objects": [canvas([
        panel("Background", color=(0.12, 0.16, 0.2, 1)),
        obj("LevelSelection", components=[rect(stretch=True), comp(
            "LevelSelectionScript", levels=ls + "/Levels", levelsLock=ls + "/Locks", levelImages=ls + "/LevelImages",
            lockDialog="Canvas/LockDialog", loading="Canvas/Loading"), comp("UIActions"),
            back_key(op("BackClicked", ls + "/BackBtn"))], children=[
            label("Title", "SELECT LEVEL", size=(900, 120), pos=(0, 420), font=72),
            obj("Levels", components=[rect(stretch=True)], children=levels),
            obj("Locks", components=[rect(stretch=True)], children=locks),
            obj("LevelImages", components=[rect(stretch=True)], children=pictures),
            button("StartBtn", "START", (700, -400), size=(320, 110), on_click=[op("Start", ls + "/StartBtn")],
                   on_release=[op("ButtonReleased", ls + "/StartBtn")]),
            button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("BackClicked", ls + "/BackBtn")],
                   on_release=[op("ButtonReleased", ls + "/BackBtn")]),
        ]),
        panel("LockDialog", active=False, children=[
            label("Text", "Finish the levels before to open this one.", size=(1000, 80), pos=(0, 80), font=44),
            button("OkBtn", "OK", (0, -80), on_press=[op("LockDialogeOkBtn", "Canvas/LockDialog/OkBtn")],
                   on_release=[op("ButtonReleased", "Canvas/LockDialog/OkBtn")]),
        ]),
        panel("Loading", active=False, color=(0, 0, 0, 1), children=[label("Text", "LOADING...", font=60)]),
    ]), sound_manager()]}


# ----------------------------------------------------------------------------- garage

# The vehicles of the garage, in the level scene's container order: name, price, bars (speed, engine,
# steering, power).
GARAGE = [
    ("EngineerCar", 0, (0.9, 0.5, 0.8, 0.3)),
    ("TunnelDriller", 3000, (0.3, 0.8, 0.4, 0.9)),
    ("Tractor", 5000, (0.4, 0.6, 0.6, 0.7)),
    ("DumperTruck", 8000, (0.5, 0.9, 0.4, 0.8)),
    ("Excavator", 12000, (0.2, 0.9, 0.3, 1.0)),
]


def garage():
    g = "Canvas/Garage"

    def op(o, arg=None):
        return call(g, "vehicleSelection", o, arg)

    def bar(name, y):
        return obj(name + "Back", components=[rect(anchor=(0.5, 0.5), pos=(560, y), size=(500, 40)),
                                              comp("Image", color=[0.2, 0.2, 0.2, 1], raycastTarget=False)],
                   children=[label("Name", name.upper(), size=(200, 40), pos=(-360, 0), font=28),
                             obj(name, components=[rect(stretch=True), comp(
                                 "Image", color=[0.3, 0.85, 0.3, 1], filled=True, fillAmount=0.0,
                                 raycastTarget=False)])])

    models = [obj(name, active=(i == 0), components=[rect(pos=(-250, 60), size=(900, 500)), comp(
        "Image", color=[0.3 + 0.1 * i, 0.4, 0.6 - 0.08 * i, 1], raycastTarget=False)],
        children=[label("Name", name, size=(900, 80), pos=(0, -200), font=48)])
        for i, (name, _, _) in enumerate(GARAGE)]
    return {"name": "garage", "objects": [canvas([
        panel("Background", color=(0.12, 0.16, 0.2, 1)),
        obj("Garage", components=[rect(stretch=True), comp(
            "vehicleSelection", vehicle=g + "/Vehicles", vehiclelock=g + "/VehicleLock",
            lockedDialoge="Canvas/LockedDialoge", Buybtn=g + "/BuyBtn", cashtext=g + "/Cash/Text",
            vehicleprice=g + "/BuyBtn/Price", vehicleprices=[p for _, p, _ in GARAGE],
            cashWaringDialoge="Canvas/CashWarning", ConratulationDialoge="Canvas/Congratulation",
            ConratulationDialoge_text="Canvas/Congratulation/Text",
            SpeedBar=g + "/Bars/SpeedBack/Speed", engineBar=g + "/Bars/EngineBack/Engine",
            SteerBar=g + "/Bars/SteerBack/Steer", Powerbar=g + "/Bars/PowerBack/Power",
            SpeedBarValue=[b[0] for _, _, b in GARAGE], EngineBarValue=[b[1] for _, _, b in GARAGE],
            SteerBarValue=[b[2] for _, _, b in GARAGE], PowerBarValue=[b[3] for _, _, b in GARAGE]),
            back_key(op("Back", g + "/BackBtn"))], children=[
            obj("Vehicles", components=[rect(stretch=True)], children=models),
            button("VehicleLock", "LOCKED", (-250, 60), size=(900, 500), color=(0, 0, 0, 0.5),
                   on_click=[op("Locked")]),
            obj("Bars", components=[rect(stretch=True)], children=[
                bar("Speed", 200), bar("Engine", 120), bar("Steer", 40), bar("Power", -40)]),
            obj("Cash", components=[rect(anchor=(0.5, 0.5), pos=(700, 440), size=(360, 80)),
                                    comp("Image", color=[0, 0, 0, 0.5], raycastTarget=False)],
                children=[label("Text", "0", size=(360, 80), font=44)]),
            button("BuyBtn", "", (560, -200), size=(360, 110), on_click=[op("BuyBtn", g + "/BuyBtn")],
                   children=[label("Price", "0", size=(360, 110), font=44, color=(0.1, 0.1, 0.1, 1))]),
            button("PrevBtn", "<", (-850, 60), size=(120, 160), on_press=[op("PrevVehicle", g + "/PrevBtn")],
                   on_release=[op("ButtonReleased", g + "/PrevBtn")]),
            button("NextBtn", ">", (350, 60), size=(120, 160), on_press=[op("NextVehicle", g + "/NextBtn")],
                   on_release=[op("ButtonReleased", g + "/NextBtn")]),
            button("PlayBtn", "PLAY", (700, -400), size=(320, 110), on_click=[op("Play", g + "/PlayBtn")],
                   on_release=[op("ButtonReleased", g + "/PlayBtn")]),
            button("BackBtn", "BACK", (-760, 420), size=(240, 90), on_click=[op("Back", g + "/BackBtn")],
                   on_release=[op("ButtonReleased", g + "/BackBtn")]),
        ]),
        panel("LockedDialoge", active=False, children=[
            label("Text", "Buy this vehicle to unlock it.", size=(900, 80), pos=(0, 80), font=44),
            button("OkBtn", "OK", (0, -80), on_click=[op("lockedOKBtn", "Canvas/LockedDialoge/OkBtn")])]),
        panel("CashWarning", active=False, children=[
            label("Text", "Not enough cash.", size=(900, 80), pos=(0, 80), font=44),
            button("BackBtn", "BACK", (0, -80), on_click=[op("CashWarningBack")])]),
        panel("Congratulation", active=False, children=[
            label("Text", "", size=(1200, 80), pos=(0, 80), font=40),
            button("OkBtn", "OK", (0, -80), on_click=[op("Congrats_Ok")])]),
    ]), sound_manager()]}
