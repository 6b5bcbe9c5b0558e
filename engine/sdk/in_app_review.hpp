#pragma once
#include <memory>
#include <string>

#include "engine/sdk/service_task.hpp"

namespace engine::sdk {

/// What the store hands back for a review flow it is willing to show.
struct ReviewInfo {
    std::string token;
};

/// The outcome of a request: the review information, or an error text.
struct ReviewFlowResult {
    bool ok = false;
    std::string error;
    ReviewInfo info;
};

/// A client of the store's in-app review service: request a review flow, then launch it with the
/// information the request returned. Both complete asynchronously; whether the player rated is never
/// told.
class ReviewClient {
  public:
    virtual ~ReviewClient() = default;
    virtual ServiceTask<ReviewFlowResult> requestReviewFlow() = 0;
    /// Completes (true) when the flow is over, whatever the player did; false when it could not start.
    virtual ServiceTask<bool> launchReviewFlow(const ReviewInfo& info) = 0;
};

/// The store's in-app review service; one implementation is installed at a time.
class InAppReview {
  public:
    virtual ~InAppReview();

    static InAppReview* current();
    /// Throws std::logic_error when no implementation is installed.
    static InAppReview& get();
    static void use(InAppReview* r);

    virtual std::shared_ptr<ReviewClient> createClient() = 0;
};

}  // namespace engine::sdk
