#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/data/reflect.hpp"
#include "engine/sdk/in_app_review.hpp"

namespace engine::sdk {

/// The review service used when no store is plugged in. A request succeeds in the next frame (or fails
/// when told to, or when the network is off); a launch shows a small prompt the player dismisses, or,
/// with no player to ask (headless runs), is answered at once. Each step writes one log line.
class LocalReview final : public InAppReview {
  public:
    explicit LocalReview(bool headless);
    ~LocalReview() override;

    /// The installed service when it is this local one.
    static LocalReview* active();
    /// Whether there is no player to ask (the prompt is answered at once), as when headless.
    void setHeadless(bool headless) { headless_ = headless; }
    bool headless() const { return headless_; }

    /// Requests fail with an error from now on (true) or succeed again (false).
    void setFailRequests(bool fail) { failRequests_ = fail; }
    int requests() const { return requests_; }
    int launches() const { return launches_; }
    bool promptVisible() const;
    /// The prompt's buttons: the player rated (true) or chose not now (false).
    void answerPrompt(bool rated);

    std::shared_ptr<ReviewClient> createClient() override;

  private:
    class Client;
    ServiceTask<ReviewFlowResult> request();
    ServiceTask<bool> launch(const ReviewInfo& info);
    void showPrompt();

    bool headless_;
    bool failRequests_ = false;
    int requests_ = 0;
    int launches_ = 0;
    std::vector<ServiceTask<bool>> waiting_;
    Handle<GameObject> prompt_;
};

/// Sits on the review prompt; its operations are what the prompt's buttons call.
class ReviewPrompt : public Component {
    DELVECRAFT_COMPONENT(ReviewPrompt)
  public:
    void rateGame();
    void notNow();

    static void reflect(Reflector<ReviewPrompt>& r) {
        r.op("rateGame", &ReviewPrompt::rateGame).op("notNow", &ReviewPrompt::notNow);
    }
};

}  // namespace engine::sdk
