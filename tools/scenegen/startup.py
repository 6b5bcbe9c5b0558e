"""The start-up scene (build index 0): the ads manager, which checks the network, starts the ad network
and moves on to the main menu after its delay, and the analytics wrapper; while it waits, the site under
the game's name, with a bar filling over the wait."""
from .backdrop import camera, site_backdrop, sun
from .common import obj, comp
from .services import adsmanager_object, beacon_manager


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=[0.5, 0.5],
                anchoredPosition=list(pos), sizeDelta=list(size))


def text(value, size, color="#ffffff"):
    return comp("Text", text=value, fontSize=size, color=color)


def splash():
    s = "SplashCanvas/"
    return obj("SplashCanvas", components=[comp("Canvas", referenceResolution=[1920, 1080]),
                                           comp("StartupScreen", bar=s + "Progress/Fill", status=s + "Status")],
               children=[
                   obj("TitleBand", components=[rect(pos=(0, 250), size=(1200, 260)),
                                                comp("Image", color="#0c1118c0", raycastTarget=False)],
                       children=[obj("Title", components=[rect(pos=(0, 30), size=(1150, 160)), text("DELVECRAFT", 132)]),
                                 obj("Tagline", components=[rect(pos=(0, -80), size=(1100, 60)),
                                                            text("Work the tunnel site", 40, "#f5a81f")])]),
                   obj("Progress", components=[rect(pos=(0, -360), size=(900, 34)),
                                               comp("Image", color="#0c1118d0", raycastTarget=False)],
                       children=[obj("Fill", components=[
                           comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                                anchoredPosition=[0, 0], sizeDelta=[-8, -8]),
                           comp("Image", color="#f5a81f", filled=True, fillAmount=0.0, raycastTarget=False)])]),
                   obj("Status", components=[rect(pos=(0, -420), size=(900, 60)),
                                             text("Checking the connection...", 34)]),
               ])


def startup_scene():
    return {
        "name": "startup",
        "objects": [
            adsmanager_object("Adsmanager"),
            beacon_manager(),
            camera((3, 4.2, -10), (11, -8, 0)),
            sun(),
            site_backdrop(),
            splash(),
        ],
    }
