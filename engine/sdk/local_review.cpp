/*
 * Answers review requests locally, standing in for a store. A client forwards to its LocalReview:
 * a request yields a token or an error, and that token is then needed to launch. A launch either
 * completes at once or waits in a list while the prompt is shown on the main thread. The prompt's
 * buttons go through ReviewPrompt to answerPrompt, which hides it and completes every waiting
 * launch.
 */
#include "engine/sdk/local_review.hpp"

#include <stdexcept>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/sdk/overlay_ui.hpp"

namespace engine::sdk {
namespace {
// Not owned: whoever calls use() keeps the service alive.
InAppReview* g_review = nullptr;
/// Above the ad overlays: the store's sheet covers everything.
constexpr int kPromptOrder = 1100;
}  // namespace

// Clears the pointer only if it is this service, so destroying one that was already replaced
// leaves its successor installed.
InAppReview::~InAppReview() {
    if (g_review == this) g_review = nullptr;
}
InAppReview* InAppReview::current() {
    return g_review;
}
InAppReview& InAppReview::get() {
    if (!g_review) throw std::logic_error("no in-app review service is installed");
    return *g_review;
}
void InAppReview::use(InAppReview* r) {
    g_review = r;
}

class LocalReview::Client final : public ReviewClient {
  public:
    explicit Client(LocalReview& owner) : owner_(owner) {}
    ServiceTask<ReviewFlowResult> requestReviewFlow() override { return owner_.request(); }
    ServiceTask<bool> launchReviewFlow(const ReviewInfo& info) override { return owner_.launch(info); }

  private:
    // A plain reference, so the service must outlive every client it hands out, although clients
    // are shared pointers.
    LocalReview& owner_;
};

LocalReview::LocalReview(bool headless) : headless_(headless) {}
LocalReview::~LocalReview() = default;

// Null both when nothing is installed and when the installed service is of another type.
LocalReview* LocalReview::active() {
    return dynamic_cast<LocalReview*>(InAppReview::current());
}

std::shared_ptr<ReviewClient> LocalReview::createClient() {
    return std::make_shared<Client>(*this);
}

ServiceTask<ReviewFlowResult> LocalReview::request() {
    // Failed requests count as well, and the token uses this number: one failure followed by a
    // success gives "local-review-2".
    ++requests_;
    Log::write("in-app review: review flow requested");
    ReviewFlowResult r;
    if (failRequests_) {
        r.error = "the store refused the request";
    } else if (Application::internetReachability() == Application::Reachability::NotReachable) {
        r.error = "no network";
    } else {
        r.ok = true;
        r.info.token = "local-review-" + std::to_string(requests_);
    }
    if (!r.ok) Log::write("in-app review: request failed: " + r.error);
    ServiceTask<ReviewFlowResult> task;
    // With an engine the completion is posted to the main thread, whichever thread asked. Without
    // one there is no queue to post to, so the returned task is already complete.
    if (Engine* e = Engine::current())
        e->mainThread().post([task, r] { task.complete(r); });
    else
        task.complete(r);
    return task;
}

ServiceTask<bool> LocalReview::launch(const ReviewInfo& info) {
    ServiceTask<bool> task;
    // A failed request leaves the token empty; launching with it completes with false and is not
    // counted in launches_.
    if (info.token.empty()) {
        task.complete(false);
        return task;
    }
    ++launches_;
    if (headless_ || !Engine::current()) {
        Log::write("in-app review: prompt answered at once (no player to ask)");
        task.complete(true);
        return task;
    }
    // Queued before the prompt is posted, so an answer to that prompt finds this task in the list.
    waiting_.push_back(task);
    // The launch may come from any thread; the prompt is UI, made on the main thread.
    Engine::current()->mainThread().post([this] { showPrompt(); });
    return task;
}

void LocalReview::showPrompt() {
    GameObject* p = prompt_.get();
    if (!p) {
        p = overlay::makeRoot("ReviewPrompt", kPromptOrder);
        auto* target = p->addComponent<ReviewPrompt>();
        GameObject* dim = overlay::screen(p, "Dim", {0, 0, 0, 0.5f});
        GameObject* box =
            overlay::panel(dim, "Box", {{0.5f, 0.5f}, {0, 0}, {overlay::dp(320), overlay::dp(180)}},
                           {0.97f, 0.97f, 0.97f, 1});
        overlay::label(box, "Message", {{0.5f, 1.0f}, {0, -overlay::dp(16)}, {overlay::dp(288), overlay::dp(80)}},
                       "Enjoying the game? Rate it in the store.", overlay::dp(16), Color::black());
        // Two buttons a finger tells apart: each in its own corner of the box, a clear gap between them,
        // the one that rates in a strong colour and the one that puts it off in a quiet grey.
        const glm::vec2 size{overlay::dp(132), overlay::dp(48)};
        // In units, the 320 wide box less two margins of 16 and two buttons of 132 leaves a gap of
        // 24.
        const float margin = overlay::dp(16);
        overlay::button(box, "Rate", {{0.0f, 0.0f}, {margin, margin}, size}, "Rate", target, "rateGame",
                        {0.12f, 0.52f, 0.26f, 1});
        overlay::button(box, "NotNow", {{1.0f, 0.0f}, {-margin, margin}, size}, "Not now", target, "notNow",
                        {0.42f, 0.44f, 0.48f, 1});
        prompt_ = p;
    }
    // The prompt is kept between launches and the screen may have changed size since, so the
    // canvas is matched to it on each showing.
    overlay::fitToScreen(p);
    p->setActive(true);
    Log::write("in-app review: prompt shown");
}

bool LocalReview::promptVisible() const {
    return prompt_ && prompt_->activeSelf();
}

// Both answers complete the launches with true; the choice itself reaches only the log.
void LocalReview::answerPrompt(bool rated) {
    if (GameObject* p = prompt_.get()) p->setActive(false);
    Log::write(rated ? "in-app review: prompt answered (rated)" : "in-app review: prompt answered (not now)");
    // Taken out of the member first, so a completion handler that launches again adds to a fresh
    // list and not to the one being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& t : waiting)
        t.complete(true);
}

void ReviewPrompt::rateGame() {
    if (auto* r = LocalReview::active()) r->answerPrompt(true);
}
void ReviewPrompt::notNow() {
    if (auto* r = LocalReview::active()) r->answerPrompt(false);
}

}  // namespace engine::sdk
