// The local ad network's screens: banner and MREC views, the full-screen ad, the consent dialog and the
// mediation debugger, made of the engine's UI on a canvas of their own in the persistent scene.
#include <cmath>

#include "engine/sdk/local_mediary.hpp"
#include "engine/sdk/mediary_overlay.hpp"
#include "engine/sdk/overlay_ui.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::sdk {
namespace {
/// Sorting order of the ad overlays' canvas: above every game canvas.
constexpr int kOverlayOrder = 1000;
// These sizes are in density-independent units and go through overlay::dp before use, so at 320
// dpi the 320 by 50 banner becomes 640 by 100 pixels.
constexpr float kBannerWidthDp = 320, kBannerHeightDp = 50;
constexpr float kMRecWidthDp = 300, kMRecHeightDp = 250;

// The result serves as both anchors and as the pivot of a view, so the view touches its edge or
// corner from the inside with no offset. The y axis runs upwards: TopLeft is (0, 1) and
// BottomRight is (1, 0).
glm::vec2 anchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopCenter:
            return {0.5f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::Centered:
            return {0.5f, 0.5f};
        case AdPosition::CenterLeft:
            return {0.0f, 0.5f};
        case AdPosition::CenterRight:
            return {1.0f, 0.5f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomCenter:
            return {0.5f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
    }
    // Reached only by a value outside the enum, such as a number cast to it; the view then sits at
    // the bottom centre.
    return {0.5f, 0.0f};
}

const char* fullscreenTitle(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "Test interstitial ad";
        case AdFormat::Rewarded:
            return "Test rewarded video";
        case AdFormat::AppOpen:
            return "Test app-open ad";
        default:
            return "Test ad";
    }
}
}  // namespace

// Headless runs take the answer from the settings before this returns. Otherwise consent_ keeps
// its old value until a button leads through MediaryOverlay to answerConsent. The dialog is built
// on the first call and only switched on again by later ones.
void LocalMediary::showConsentDialog() {
    if (headless_) {
        consent_ = settings_.headlessConsentAnswer;
        return;
    }
    GameObject* screen = overlay("Consent");
    if (!screen) {
        screen = overlay::screen(root()->findChild("Screens"), "Consent", {0, 0, 0, 0.6f});
        overlay::Place box{{0.5f, 0.5f}, {0, 0}, {overlay::dp(300), overlay::dp(200)}};
        GameObject* p = overlay::panel(screen, "Box", box, {0.95f, 0.95f, 0.95f, 1});
        overlay::label(p, "Message", {{0.5f, 0.75f}, {0, 0}, {overlay::dp(280), overlay::dp(90)}},
                       "This game shows ads. May our ad partners use your data to show ads that suit you?",
                       overlay::dp(14), Color::black());
        // Buttons reach their action by operation name on this component, so the names below must
        // match those in MediaryOverlay::reflect; an unknown name leaves the button without a
        // click action.
        auto* target = root()->getComponent<MediaryOverlay>();
        overlay::button(p, "Allow", {{0.3f, 0.2f}, {0, 0}, {overlay::dp(110), overlay::dp(40)}}, "Allow",
                        target, "allowConsent");
        overlay::button(p, "Deny", {{0.7f, 0.2f}, {0, 0}, {overlay::dp(110), overlay::dp(40)}}, "Don't allow",
                        target, "denyConsent");
    }
    screen->setActive(true);
}

// Works without an open dialog too, since hideOverlay ignores a screen that was never built.
void LocalMediary::answerConsent(bool consent) {
    consent_ = consent;
    hideOverlay("Consent");
}

// The text is a snapshot taken at the call: an open debugger shows later load changes only when
// this runs again.
void LocalMediary::showMediationDebugger() {
    std::string lines = "Mediation debugger (" + std::string(LocalMediary::kNetworkName) + ")\n";
    lines += std::string("initialised: ") + (isInitialized() ? "yes" : "no") + "\n";
    // Indexed by the numeric value of LoadState, so the order must follow that enum, and a value
    // added there needs an entry here or the lookup runs past the array.
    static const char* states[] = {"not loaded", "loading", "ready", "failed"};
    for (const Unit& u : units_)
        lines += std::string(adFormatName(u.s.format)) + " " + u.s.id + ": " +
                 states[static_cast<int>(u.s.load)] + "\n";
    GameObject* screen = overlay("Debugger");
    if (!screen) {
        screen = overlay::screen(root()->findChild("Screens"), "Debugger", {0.1f, 0.1f, 0.15f, 0.95f});
        // Created empty because the text is set below on every opening, the first one included.
        overlay::label(screen, "Lines", {{0.5f, 0.5f}, {0, 0}, {overlay::dp(320), overlay::dp(400)}}, "",
                       overlay::dp(12));
        overlay::button(
            screen, "Close",
            {{1.0f, 1.0f}, {-overlay::dp(8), -overlay::dp(8)}, {overlay::dp(40), overlay::dp(40)}}, "X",
            root()->getComponent<MediaryOverlay>(), "closeDebugger");
    }
    if (auto* t = screen->findChild("Lines")->getComponent<Text>()) t->text = lines;
    screen->setActive(true);
}

void LocalMediary::closeDebugger() {
    hideOverlay("Debugger");
}

// ------------------------------------------------------------------ overlays

GameObject* LocalMediary::root() {
    // The canvas is made on first use and found through the handle afterwards, so code that only
    // wants to look should go through overlay(), which does not create it.
    if (GameObject* r = root_.get()) return r;
    GameObject* r = overlay::makeRoot("MediaryOverlay", kOverlayOrder);
    r->addComponent<MediaryOverlay>();
    overlay::Place all;
    all.fill = true;
    // Views first, screens after, so that full-screen ads draw (and catch touches) above banners.
    r->createChild("Views")->addComponent<RectTransform>();
    r->createChild("Screens")->addComponent<RectTransform>();
    // Anchors in opposite corners with no extra size stretch both containers over the whole
    // canvas, so the anchors of their children are fractions of the screen.
    for (const char* n : {"Views", "Screens"}) {
        auto* rt = r->findChild(n)->getComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
    }
    root_ = r;
    return r;
}

// Returns null when the canvas or the named screen has not been built. That lets overlays() and
// hideOverlay() ask without creating any UI.
GameObject* LocalMediary::overlay(const char* name) const {
    GameObject* r = root_.get();
    GameObject* screens = r ? r->findChild("Screens") : nullptr;
    return screens ? screens->findChild(name) : nullptr;
}

void LocalMediary::hideOverlay(const char* name) {
    if (GameObject* o = overlay(name)) o->setActive(false);
}

// Brings the view in line with the unit's state, and has to run after a change to its load, shown
// flag, position, background or extras. A banner shown while still loading stays invisible; the
// refresh after it becomes Ready makes it appear.
void LocalMediary::refreshView(Unit& u) {
    if (!isAdView(u.s.format)) return;
    const bool visible = u.s.created && u.s.shown && u.s.load == LoadState::Ready;
    // Stored ahead of the early returns, so the reported visibility is right even when there is no
    // engine to draw with.
    u.s.visible = visible;
    // A unit that has never been visible gets no objects, while one that already has a view must
    // go on to be switched off.
    if (!visible && !u.view) return;
    if (!Engine::current()) return;
    const bool banner = u.s.format == AdFormat::Banner;
    const glm::vec2 creative = banner ? glm::vec2(overlay::dp(kBannerWidthDp), overlay::dp(kBannerHeightDp))
                                      : glm::vec2(overlay::dp(kMRecWidthDp), overlay::dp(kMRecHeightDp));
    GameObject* v = u.view.get();
    if (!v) {
        GameObject* views = root()->findChild("Views");
        // The number counts views of both kinds: a first banner is "Banner 0" and an MREC made
        // after it is "MRec 1".
        const std::string name =
            std::string(banner ? "Banner " : "MRec ") + std::to_string(views->childCount());
        // Two nested panels: the outer one carries the background colour and may be widened, the
        // inner one keeps the ad's own size in the middle.
        v = overlay::panel(views, name, {}, u.background);
        overlay::Place mid{{0.5f, 0.5f}, {0, 0}, creative};
        GameObject* c = overlay::panel(v, "Creative", mid, {0.85f, 0.85f, 0.85f, 1});
        overlay::Place all;
        all.fill = true;
        overlay::label(c, "Label", all, std::string(banner ? "Test banner " : "Test MREC ") + u.s.id,
                       overlay::dp(banner ? 12 : 16), Color::black());
        u.view = v;
    }
    auto* rt = v->getComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchorOf(u.s.position);
    rt->anchoredPosition = {0, 0};
    // An adaptive banner spans the screen's width; its ad stays in the middle.
    const auto adaptive = u.extras.find("adaptive_banner");
    // Only the exact text "true" counts, so "True" or "1" leaves the banner at its normal width,
    // and an MREC ignores the parameter.
    const bool wide = banner && adaptive != u.extras.end() && adaptive->second == "true";
    // At 320 dpi on a screen 1080 pixels wide, an adaptive banner is 1080 by 100 with the 640
    // pixel ad centred in it.
    rt->sizeDelta = wide ? glm::vec2(Canvas::screenSize().x, creative.y) : creative;
    if (auto* img = v->getComponent<Image>()) img->color = u.background;
    v->setActive(visible);
}

// One screen serves every full-screen format and unit. It is built once, so whatever differs
// between ads must be written again below on each show.
void LocalMediary::showFullscreenOverlay(const Unit& u) {
    GameObject* screen = overlay("Fullscreen");
    if (!screen) {
        screen = overlay::screen(root()->findChild("Screens"), "Fullscreen", {0.05f, 0.05f, 0.08f, 0.97f});
        auto* target = root()->getComponent<MediaryOverlay>();
        overlay::button(screen, "Creative", {{0.5f, 0.5f}, {0, 0}, {overlay::dp(300), overlay::dp(300)}},
                        "Learn more", target, "clickAd", {0.3f, 0.45f, 0.7f, 1});
        overlay::label(screen, "Title", {{0.5f, 0.85f}, {0, 0}, {overlay::dp(320), overlay::dp(40)}}, "",
                       overlay::dp(24));
        overlay::label(screen, "Unit", {{0.5f, 0.78f}, {0, 0}, {overlay::dp(320), overlay::dp(24)}}, "",
                       overlay::dp(12));
        overlay::label(screen, "Countdown", {{0.5f, 0.15f}, {0, 0}, {overlay::dp(320), overlay::dp(30)}}, "",
                       overlay::dp(16));
        overlay::button(
            screen, "Close",
            {{1.0f, 1.0f}, {-overlay::dp(8), -overlay::dp(8)}, {overlay::dp(40), overlay::dp(40)}}, "X",
            target, "closeAd");
    }
    screen->findChild("Title")->getComponent<Text>()->text = fullscreenTitle(u.s.format);
    screen->findChild("Unit")->getComponent<Text>()->text = u.s.id;
    GameObject* countdown = screen->findChild("Countdown");
    // Switched both ways, because an interstitial shown after a rewarded video would otherwise
    // still display the old countdown.
    countdown->setActive(u.s.format == AdFormat::Rewarded);
    screen->setActive(true);
    // Rounded up to whole seconds, so a length of 4.2 starts at "Reward in 5 s".
    if (u.s.format == AdFormat::Rewarded)
        setRewardText("Reward in " +
                      std::to_string(static_cast<int>(std::ceil(settings_.rewardedVideoLength))) + " s");
}

// Does nothing while the full-screen ad's objects do not exist, so callers need not check whether
// the ad is drawn.
void LocalMediary::setRewardText(const std::string& text) {
    GameObject* screen = overlay("Fullscreen");
    GameObject* c = screen ? screen->findChild("Countdown") : nullptr;
    if (auto* t = c ? c->getComponent<Text>() : nullptr) t->text = text;
}

// The ad's entry comes from showing_ and not from the UI, so it is listed even when nothing is
// drawn. A rewarded ad with the debugger open gives "rewarded", then "debugger".
std::vector<std::string> LocalMediary::overlays() const {
    std::vector<std::string> out;
    if (showing_) out.push_back(adFormatName(showing_->f.format));
    // Existing is not enough to be listed, as closed screens stay in the scene switched off.
    for (const char* n : {"Consent", "Debugger"})
        if (GameObject* o = overlay(n); o && o->activeSelf())
            out.push_back(n == std::string("Consent") ? "consent" : "debugger");
    return out;
}

// ------------------------------------------------------------------ overlay buttons

void MediaryOverlay::closeAd() {
    // The network is looked up at each press and not stored in the component; when there is no
    // active one, the press has no effect.
    if (auto* m = LocalMediary::active()) m->closeFullscreenAd();
}
void MediaryOverlay::clickAd() {
    if (auto* m = LocalMediary::active()) m->clickFullscreenAd();
}
void MediaryOverlay::allowConsent() {
    if (auto* m = LocalMediary::active()) m->answerConsent(true);
}
void MediaryOverlay::denyConsent() {
    if (auto* m = LocalMediary::active()) m->answerConsent(false);
}
void MediaryOverlay::closeDebugger() {
    if (auto* m = LocalMediary::active()) m->closeDebugger();
}

}  // namespace engine::sdk
