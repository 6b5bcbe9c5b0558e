/*
 * Simulates an ad network inside the process, keeping one record per format and ad unit id in
 * units_. load() decides a request's outcome at once and stamps a due time; beginFrame() compares
 * those times with the engine's real clock, finishes what is due and raises the results after its
 * walk. Full-screen ads share the single showing_ slot, filled by showFullscreen() and emptied by
 * closeFullscreenAd(), and their display, click and close events go through the main-thread queue.
 * Banner and MREC calls just change flags on the record and let refreshView() work out what is on
 * screen.
 */
#include "engine/sdk/local_mediary.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/sdk/overlay_ui.hpp"

namespace engine::sdk {
namespace {
// With no engine the clock stands at 0, so a load with a positive delay does not come due.
double now() {
    Engine* e = Engine::current();
    return e ? e->realTime() : 0.0;
}

// The key is handed over in the clear by the game anyway; we only refuse obviously broken ones and
// never write it anywhere.
bool plausibleKey(const std::string& k) {
    // std::all_of is true for an empty range, so the empty key needs its own test.
    if (k.empty()) return false;
    // Taking the character as unsigned char matters: std::isalnum is undefined for negative
    // values, which a plain char can hold for non-ASCII bytes.
    return std::all_of(k.begin(), k.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}
}  // namespace

LocalMediary::LocalMediary(bool headless) : headless_(headless) {}
LocalMediary::~LocalMediary() = default;

// The cast gives nullptr when another implementation is installed, so callers test the result
// before using it.
LocalMediary* LocalMediary::active() {
    return dynamic_cast<LocalMediary*>(Mediary::current());
}

// Affects loads requested from now on; one already in flight keeps the result load() stored in its
// unit. A NoFill outcome overrides the code argument, so the two cannot disagree.
void LocalMediary::setLoadOutcome(AdFormat f, AdLoadOutcome o, MediaryErrorCode code) {
    AdFormatBehaviour b;
    b.outcome = o;
    b.errorCode = o == AdLoadOutcome::NoFill ? MediaryErrorCode::NoFill : code;
    overrides_[static_cast<size_t>(f)] = b;
}

void LocalMediary::clearLoadOutcomes() {
    overrides_.fill(std::nullopt);
}

// Stays armed until a show of this format gets past the checks in showFullscreen(). A show refused
// because nothing is ready, or because another ad is up, does not use it up.
void LocalMediary::failNextDisplay(AdFormat f, MediaryErrorCode code) {
    displayFailures_[static_cast<size_t>(f)] = code;
}

// ------------------------------------------------------------------ units

LocalMediary::Unit* LocalMediary::find(AdFormat f, const std::string& id) {
    // Format and id together are the key, so the same id under two formats gives two separate
    // units.
    for (Unit& u : units_)
        if (u.s.format == f && u.s.id == id) return &u;
    return nullptr;
}

const LocalMediary::Unit* LocalMediary::find(AdFormat f, const std::string& id) const {
    // The non-const overload modifies nothing itself, and the result goes back to being const
    // here.
    return const_cast<LocalMediary*>(this)->find(f, id);
}

// Any first mention of a unit creates its record, so settings such as a background colour can
// arrive before createBanner(). Records are not removed afterwards, which keeps the returned
// reference usable.
LocalMediary::Unit& LocalMediary::ensure(AdFormat f, const std::string& id) {
    if (Unit* u = find(f, id)) return *u;
    Unit& u = units_.emplace_back();
    u.s.format = f;
    u.s.id = id;
    return u;
}

// Points into the live record, so later calls change what the caller sees; units() gives copies
// instead. The result is nullptr for a unit that no call has created yet.
const LocalMediary::UnitState* LocalMediary::unit(AdFormat f, const std::string& id) const {
    const Unit* u = find(f, id);
    return u ? &u->s : nullptr;
}

std::vector<LocalMediary::UnitState> LocalMediary::units() const {
    std::vector<UnitState> out;
    for (const Unit& u : units_)
        out.push_back(u.s);
    return out;
}

const std::map<std::string, std::string>& LocalMediary::bannerExtraParameters(
    const std::string& adUnit) const {
    // Returning a reference needs an object that outlives the call, hence one shared empty map for
    // unknown units.
    static const std::map<std::string, std::string> none;
    const Unit* u = find(AdFormat::Banner, adUnit);
    return u ? u->extras : none;
}

MediaryAdInfo LocalMediary::info(const Unit& u, const std::optional<std::string>& placement) const {
    MediaryAdInfo i;
    i.adUnitIdentifier = u.s.id;
    i.format = u.s.format;
    i.placement = placement;
    i.networkName = LocalMediary::kNetworkName;
    i.revenue = isAdView(u.s.format) ? 0.0005 : 0.01;
    return i;
}

// Without an engine the callback is dropped. The lambdas passed in capture a bare this, so the
// network has to outlive whatever is still queued.
void LocalMediary::deliver(std::function<void()> fn) {
    if (Engine* e = Engine::current()) e->mainThread().post(std::move(fn));
}

// Sliding window over the unit's past shows. With a cap of 2 per 60 s and shows at 10 and 50, a
// load at 65 is capped (both are later than 5), while at 70 the show at 10 drops out and the load
// goes through. A count or period of zero or less means no cap.
bool LocalMediary::capped(Unit& u, double t) const {
    const FrequencyCap& cap = settings_.frequencyCap;
    if (!cap.covers(u.s.format) || cap.impressions <= 0 || cap.perSeconds <= 0) return false;
    // Show times are appended in clock order, so the expired ones are all at the front.
    while (!u.showTimes.empty() && u.showTimes.front() <= t - cap.perSeconds)
        u.showTimes.pop_front();
    return static_cast<int>(u.showTimes.size()) >= cap.impressions;
}

void LocalMediary::load(AdFormat f, const std::string& id) {
    Unit& u = ensure(f, id);
    if (u.s.load == LoadState::Loading) return;  // one request at a time per unit, as real networks do
    const double t = now();
    ++u.s.loads;
    // A unit that was Ready goes back to Loading too, so its earlier fill cannot be shown until
    // the new request completes.
    u.s.load = LoadState::Loading;
    u.due = t + std::max(0.0f, settings_.loadDelay);
    // Cancels a retry still waiting from an earlier failure; beginFrame() ignores negative values.
    u.retryAt = -1;
    const auto& o = overrides_[static_cast<size_t>(f)];
    // The result is fixed now, not when the delay runs out, so overrides or settings changed
    // meanwhile do not touch this request. An override beats the settings, and the checks below
    // beat both, in order: empty id, no network, frequency cap.
    AdFormatBehaviour b = o ? *o : settings_.behaviour(f);
    if (id.empty()) {
        b = {AdLoadOutcome::Fail, MediaryErrorCode::InvalidAdUnit, ""};
    } else if (Application::internetReachability() == Application::Reachability::NotReachable) {
        b = {AdLoadOutcome::Fail, MediaryErrorCode::NoNetwork, ""};
    } else if (capped(u, t)) {
        b = {AdLoadOutcome::NoFill, MediaryErrorCode::NoFill, "The ad unit reached its frequency cap."};
    }
    u.result = b;
    // A banner or MREC on screen disappears here, as it is no longer Ready.
    refreshView(u);
}

bool LocalMediary::ready(AdFormat f, const std::string& id) const {
    const Unit* u = find(f, id);
    return u && u->s.load == LoadState::Ready;
}

// Updates the unit at once but only appends the event to out, because a handler may start loads or
// create units while beginFrame() is still walking units_. Id, format and info are copied into the
// lambda, so it does not depend on the unit's later state.
void LocalMediary::finishLoad(Unit& u, std::vector<std::function<void()>>& out) {
    const std::string id = u.s.id;
    const AdFormat f = u.s.format;
    if (u.result.outcome == AdLoadOutcome::Fill) {
        u.s.load = LoadState::Ready;
        ++u.s.fills;
        refreshView(u);
        const MediaryAdInfo i = info(u);
        out.push_back([this, f, id, i] {
            switch (f) {
                case AdFormat::Banner:
                    onBannerLoaded.raise(id, i);
                    break;
                case AdFormat::MRec:
                    onMRecLoaded.raise(id, i);
                    break;
                case AdFormat::Interstitial:
                    onInterstitialLoaded.raise(id, i);
                    break;
                case AdFormat::Rewarded:
                    onRewardedAdLoaded.raise(id, i);
                    break;
                // App-open ads raise no load event, here or on failure; callers find out through
                // isAppOpenAdReady().
                case AdFormat::AppOpen:
                    break;
            }
        });
        return;
    }
    u.s.load = LoadState::Failed;
    ++u.s.failures;
    // Only created banners and MRECs retry; full-screen units stay Failed until the game loads
    // again. The 0.1 s floor keeps a delay of 0 in the settings from causing a new request nearly
    // every frame.
    if (isAdView(f) && u.s.created) u.retryAt = now() + std::max(0.1f, settings_.viewRetryDelay);
    refreshView(u);
    MediaryErrorInfo e;
    // A NoFill outcome taken from the settings did not pass through setLoadOutcome(), so the
    // matching code is enforced here as well.
    e.code = u.result.outcome == AdLoadOutcome::NoFill ? MediaryErrorCode::NoFill : u.result.errorCode;
    e.message = u.result.errorMessage.empty() ? errorCodeMessage(e.code) : u.result.errorMessage;
    out.push_back([this, f, id, e] {
        switch (f) {
            case AdFormat::Banner:
                onBannerLoadFailed.raise(id, e);
                break;
            case AdFormat::MRec:
                onMRecLoadFailed.raise(id, e);
                break;
            case AdFormat::Interstitial:
                onInterstitialLoadFailed.raise(id, e);
                break;
            case AdFormat::Rewarded:
                onRewardedAdLoadFailed.raise(id, e);
                break;
            case AdFormat::AppOpen:
                break;
        }
    });
}

// ------------------------------------------------------------------ start-up and consent

void LocalMediary::initializeSdk() {
    // A refused key leaves initState_ as it was, so a later call with a good key can still start
    // up. The complaint is logged once however often the game tries.
    if (!plausibleKey(key_)) {
        if (!keyComplaint_) Log::write("ad network: the SDK key is missing or malformed; ads stay off");
        keyComplaint_ = true;
        return;
    }
    switch (initState_) {
        case Init::None:
            initState_ = Init::Running;
            // beginFrame() completes the start-up once this time has passed; a negative delay
            // counts as zero.
            initDue_ = now() + std::max(0.0f, settings_.initDelay);
            break;
        case Init::Running:
            break;  // the one completion answers every request made meanwhile
        // Already started: the caller still gets its event, through the queue rather than from
        // inside this call.
        case Init::Done: {
            const MediarySdkConfiguration cfg{settings_.consentDialogState};
            deliver([this, cfg] { onSdkInitialized.raise(cfg); });
            break;
        }
    }
}

// ------------------------------------------------------------------ banners and MRECs

void LocalMediary::createBanner(const std::string& adUnit, BannerPosition position) {
    Unit& u = ensure(AdFormat::Banner, adUnit);
    u.s.created = true;
    u.s.position = position;
    // Creating a banner again does not disturb a load in progress or an ad already filled, but it
    // does retry a failed one at once instead of waiting for retryAt.
    if (u.s.load == LoadState::None || u.s.load == LoadState::Failed) load(AdFormat::Banner, adUnit);
    // Needed even though load() refreshes too: when no load starts, this is what moves an existing
    // view to the new position.
    refreshView(u);
}

void LocalMediary::setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                           const std::string& value) {
    Unit& u = ensure(AdFormat::Banner, adUnit);
    u.extras[key] = value;
    refreshView(u);
}

void LocalMediary::setBannerBackgroundColor(const std::string& adUnit, Color color) {
    Unit& u = ensure(AdFormat::Banner, adUnit);
    u.background = color;
    refreshView(u);
}

void LocalMediary::showBanner(const std::string& adUnit) {
    Unit* u = find(AdFormat::Banner, adUnit);
    if (!u || !u->s.created) return;  // a banner that was never created has nothing to show
    // Records the wish even while the ad is loading; finishLoad() refreshes the view, so the
    // banner appears by itself once filled.
    u->s.shown = true;
    refreshView(*u);
}

void LocalMediary::hideBanner(const std::string& adUnit) {
    if (Unit* u = find(AdFormat::Banner, adUnit)) {
        // The unit stays created, so loading and retries carry on while it is hidden.
        u->s.shown = false;
        refreshView(*u);
    }
}

void LocalMediary::createMRec(const std::string& adUnit, AdViewPosition position) {
    Unit& u = ensure(AdFormat::MRec, adUnit);
    u.s.created = true;
    u.s.position = position;
    if (u.s.load == LoadState::None || u.s.load == LoadState::Failed) load(AdFormat::MRec, adUnit);
    refreshView(u);
}

void LocalMediary::showMRec(const std::string& adUnit) {
    Unit* u = find(AdFormat::MRec, adUnit);
    if (!u || !u->s.created) return;
    u->s.shown = true;
    refreshView(*u);
}

void LocalMediary::hideMRec(const std::string& adUnit) {
    if (Unit* u = find(AdFormat::MRec, adUnit)) {
        u->s.shown = false;
        refreshView(*u);
    }
}

// ------------------------------------------------------------------ full-screen ads

void LocalMediary::showFullscreen(AdFormat f, const std::string& id,
                                  const std::optional<std::string>& placement) {
    Unit* u = find(f, id);
    // Reports a refused show through the queue, so the caller's handler does not run inside its
    // own show call. For an unknown unit the info is put together by hand from the arguments.
    // App-open ads get no event here.
    auto failWith = [&](MediaryErrorCode code) {
        MediaryAdInfo i;
        if (u) {
            i = info(*u, placement);
        } else {
            i.adUnitIdentifier = id;
            i.format = f;
            i.placement = placement;
            i.networkName = LocalMediary::kNetworkName;
        }
        const MediaryErrorInfo e{code, errorCodeMessage(code)};
        deliver([this, f, id, e, i] {
            if (f == AdFormat::Interstitial)
                onInterstitialDisplayFailed.raise(id, e, i);
            else if (f == AdFormat::Rewarded)
                onRewardedAdDisplayFailed.raise(id, e, i);
        });
    };
    // Tested before readiness, so a show attempted over another ad leaves the requested unit Ready
    // for later.
    if (showing_) return failWith(MediaryErrorCode::FullscreenAdAlreadyShowing);
    if (!u || u->s.load != LoadState::Ready) return failWith(MediaryErrorCode::FullscreenAdNotReady);
    auto& forced = displayFailures_[static_cast<size_t>(f)];
    u->s.load = LoadState::None;  // an ad is shown once; a failed display spends it too
    if (forced) {
        const MediaryErrorCode code = *forced;
        forced.reset();
        return failWith(code);
    }
    const double t = now();
    // Counted after the forced failure, so a display that failed does not use up the frequency cap
    // that capped() reads from showTimes.
    ++u->s.impressions;
    u->showTimes.push_back(t);
    Showing s;
    s.f = {f, id, placement, false};
    s.info = info(*u, placement);
    s.started = t;
    showing_ = s;
    showFullscreenOverlay(*u);
    // A copy, since the ad may be closed and showing_ emptied before the queue runs.
    const MediaryAdInfo i = s.info;
    deliver([this, f, id, i] {
        if (f == AdFormat::Interstitial) {
            onInterstitialDisplayed.raise(id, i);
        } else if (f == AdFormat::Rewarded) {
            onRewardedAdDisplayed.raise(id, i);
            onRewardedAdRevenuePaid.raise(id, i);
        }
    });
}

bool LocalMediary::closeFullscreenAd() {
    if (!showing_) return false;
    // The slot is emptied before the hidden event is posted, so a handler can show the next ad
    // straight away. Closing a rewarded ad early also forfeits its reward, as beginFrame() grants
    // it only while showing_ is set.
    const Showing s = *showing_;
    showing_.reset();
    hideOverlay("Fullscreen");
    const std::string id = s.f.unit;
    const MediaryAdInfo i = s.info;
    const AdFormat f = s.f.format;
    deliver([this, f, id, i] {
        switch (f) {
            case AdFormat::Interstitial:
                onInterstitialHidden.raise(id, i);
                break;
            case AdFormat::Rewarded:
                onRewardedAdHidden.raise(id, i);
                break;
            case AdFormat::AppOpen:
                onAppOpenAdHidden.raise(id, i);
                break;
            default:
                break;
        }
    });
    return true;
}

// The ad stays open after a click; closing it is a separate step.
void LocalMediary::clickFullscreenAd() {
    if (!showing_) return;
    const std::string id = showing_->f.unit;
    const MediaryAdInfo i = showing_->info;
    const AdFormat f = showing_->f.format;
    deliver([this, f, id, i] {
        if (f == AdFormat::Interstitial)
            onInterstitialClicked.raise(id, i);
        else if (f == AdFormat::Rewarded)
            onRewardedAdClicked.raise(id, i);
    });
}

std::optional<LocalMediary::Fullscreen> LocalMediary::fullscreen() const {
    if (!showing_) return std::nullopt;
    return showing_->f;
}

// ------------------------------------------------------------------ frame

void LocalMediary::beginFrame() {
    const double t = now();
    overlay::fitToScreen(root_.get());
    std::vector<std::function<void()>> due;
    if (initState_ == Init::Running && t >= initDue_) {
        initState_ = Init::Done;
        const MediarySdkConfiguration cfg{settings_.consentDialogState};
        due.push_back([this, cfg] { onSdkInitialized.raise(cfg); });
    }
    for (size_t i = 0; i < units_.size(); ++i) {
        Unit& u = units_[i];
        // Loads are polled, so even one with no delay completes in a beginFrame() after the
        // request, not inside load().
        if (u.s.load == LoadState::Loading && t >= u.due) {
            finishLoad(u, due);
        } else if (u.s.load == LoadState::Failed && u.retryAt >= 0 && t >= u.retryAt) {
            load(u.s.format, u.s.id);  // banners and MRECs keep trying on their own
        }
    }
    if (showing_ && showing_->f.format == AdFormat::Rewarded && !showing_->f.rewardGranted) {
        // With a 30 s video and 12.4 s elapsed, 17.6 s are left and the text reads 18 s; rounding
        // up keeps it from showing 0 before the reward is due.
        const double left = settings_.rewardedVideoLength - (t - showing_->started);
        if (left <= 0) {
            // Set before the event is raised, so one showing grants one reward however many frames
            // it stays open.
            showing_->f.rewardGranted = true;
            setRewardText("Reward earned. You can close the ad.");
            const std::string id = showing_->f.unit;
            const MediaryAdInfo i = showing_->info;
            const MediaryReward r{settings_.rewardLabel, settings_.rewardAmount};
            due.push_back([this, id, r, i] { onRewardedAdReceivedReward.raise(id, r, i); });
        } else {
            setRewardText("Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s");
        }
    }
    // Raised once the walk is over: handlers may ask for new loads and units.
    for (auto& fn : due)
        fn();
}

}  // namespace engine::sdk
