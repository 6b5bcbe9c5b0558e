"""The service objects: the ads manager with its dialogs, splash and backing panels, and the review
manager. Each is both a prefab (stored template) and, for the ads manager, the start-up scene's own
object, so that the two cannot drift apart."""
from .common import obj, comp

# Screen anchors, numbered as the ad network numbers them.
TOP_CENTER, CENTER_LEFT, BOTTOM_CENTER = 1, 4, 7

RED = "#d62828"
DARK = "#1b1f24e6"


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=None, pos=(0, 0), size=(100, 100)):
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max or anchor_min),
                pivot=list(pivot or anchor_min), anchoredPosition=list(pos), sizeDelta=list(size))


def stretch():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def text(value, size=32, color="#ffffff"):
    return comp("Text", text=value, fontSize=size, color=color)


def network_settings():
    """The local test-ad network's dashboard: every format fills after half a second, and an interstitial
    unit shows at most once a minute, as a publisher caps them so that a player is not met by one at every
    menu step."""
    return {"loadDelay": 0.5, "initDelay": 0.3, "rewardedVideoLength": 5.0,
            "frequencyCap": {"impressions": 1, "perSeconds": 60.0, "formats": ["interstitial"]}}


def adsmanager_object(root, **overrides):
    """The ads-manager object. `root` is how references reach it: "." in a prefab, its name in a scene."""
    def at(path):
        return path if root == "." else root + "/" + path

    canvas = "AdsCanvas/"
    dialog = canvas + "InternetDialoge/"
    retry = dialog + "Panel/RetryButton"
    settings = dict(
        internetStatusDialoge=at(canvas + "InternetDialoge"),
        LoadingAd_Splash=at(canvas + "LoadingAd_Splash"),
        bannerBack=at(canvas + "bannerBack"),
        mRecBack=at(canvas + "mRecBack"),
        mediary_AppopenAd_Id="delvecraft-appopen",
        mediary_Banner_Id=["delvecraft-banner-top", "delvecraft-banner-bottom"],
        mediary_BannerPosition=[TOP_CENTER, BOTTOM_CENTER],
        mediary_mRecBanner_Id="delvecraft-mrec",
        mediary_mRecBanner_Position=CENTER_LEFT,
        mediary_Interstitial_Id=["delvecraft-interstitial-main", "delvecraft-interstitial-alt"],
        mediary_RewardedVideo_Id="delvecraft-rewarded",
        rateUsLink="https://delvecraft.example/store/delvecraft",
        moreAppsLink="https://delvecraft.example/store/more-games",
    )
    settings.update(overrides)

    retry_button = obj("RetryButton", components=[
        rect(pos=(0, -90), size=(120, 120)),
        comp("Image", color=RED),
        comp("Button", pressedScale=0.8, onClick=[{"target": root, "component": "AdsManager", "op": "RecheckInternetConnection",
                                 "arg": at(retry)}]),
    ], children=[
        # The first child is the icon, the second the label: the retry button's code relies on it.
        obj("Icon", components=[rect(size=(64, 64)), comp("Image", color="#ffffff", raycastTarget=False)]),
        obj("Label", components=[rect(pos=(0, -100), size=(420, 50)), text("NOT CONNECTED!", 30, RED)]),
    ])
    internet_dialog = obj("InternetDialoge", active=False, components=[stretch(), comp("Image", color="#000000b3")],
                          children=[obj("Panel", components=[rect(size=(720, 440)), comp("Image", color=DARK)],
                                        children=[
                                            obj("Title", components=[rect(pos=(0, 150), size=(680, 60)),
                                                                     text("No Internet Connection", 44)]),
                                            obj("Message", components=[rect(pos=(0, 80), size=(680, 60)),
                                                                       text("Connect to the internet and tap retry.",
                                                                            28)]),
                                            retry_button,
                                        ])])
    splash = obj("LoadingAd_Splash", active=False, components=[stretch(), comp("Image", color="#000000d9")],
                 children=[obj("Label", components=[rect(size=(600, 80)), text("Loading Ad...", 48)])])
    # The backing panels sit where banner 0 and the MREC are shown; their size comes from the screen's dpi.
    banner_back = obj("bannerBack", active=False, components=[
        rect(anchor_min=(0.5, 1), size=(320, 40)), comp("Image", color="#202020", raycastTarget=False)])
    mrec_back = obj("mRecBack", active=False, components=[
        rect(anchor_min=(0, 0.5), size=(250, 250)), comp("Image", color="#202020", raycastTarget=False)])
    return obj("Adsmanager", components=[
        comp("AdsManager", **settings),
        comp("MediaryCustomEvents"),
        comp("MediaryTestSettings", network=network_settings()),
    ], children=[
        obj("AdsCanvas", components=[stretch(), comp("Canvas", sortingOrder=900)],
            children=[banner_back, mrec_back, splash, internet_dialog]),
    ])


def adsmanager_prefab():
    return adsmanager_object(".")


def in_app_review_prefab():
    return obj("InAppReviewManager", components=[comp("InAppReviewManager", isEnable=True)])


def beacon_manager():
    """The analytics wrapper a scene holds; it also quits the game on the back button."""
    return obj("BeaconManager", components=[comp("BeaconManager")])


def prefabs():
    return {"Adsmanager": adsmanager_prefab(), "InAppReviewManager": in_app_review_prefab()}
