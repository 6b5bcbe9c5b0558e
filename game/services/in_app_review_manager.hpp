#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Asks the store for a rating prompt. (Placeholder: the request is accepted and does nothing yet.)
class InAppReviewManager : public engine::Component {
    DELVECRAFT_COMPONENT(InAppReviewManager)
public:
    bool isEnable = true;
    /// The one review manager of the run; made on first use.
    static InAppReviewManager* instance();
    void awake() override;
    void onDestroy() override;
    void InAppReview() {}

    static void reflect(engine::Reflector<InAppReviewManager>& r) { r.field("isEnable", &InAppReviewManager::isEnable); }
    static void resetClassState() { Instance = nullptr; }

private:
    static inline InAppReviewManager* Instance = nullptr;
};
