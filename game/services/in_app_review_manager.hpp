#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Asks the store's in-app review service for its rating prompt. One lives for the whole run, made
/// from the "InAppReviewManager" prefab on first use; copies remove themselves.
class InAppReviewManager : public engine::Component {
    DELVECRAFT_COMPONENT(InAppReviewManager)
  public:
    /// Review requests are made only when true.
    bool isEnable = true;

    /// The one review manager of the run; made on first use.
    static InAppReviewManager* instance();
    void awake() override;
    void onDestroy() override;
    /// Requests a review flow and, when the store grants one, launches it. Errors are ignored; the game
    /// never learns whether the player rated.
    void InAppReview();

    static void reflect(engine::Reflector<InAppReviewManager>& r) {
        r.field("isEnable", &InAppReviewManager::isEnable)
            .op("InAppReview", &InAppReviewManager::InAppReview);
    }
    static void resetClassState() { Instance = nullptr; }

  private:
    static inline InAppReviewManager* Instance = nullptr;
};
