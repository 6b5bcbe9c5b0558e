#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/text.hpp"

/// What a level's end means for the player's progress: the reward and the career unlock for a completion,
/// the freeze behind the end dialog, the analytics of the level's start and completion, the review
/// request and the end-of-level ads. A level ends once, with the first outcome raised.
class Game_EndStatus_Manager : public engine::Component {
    DELVECRAFT_COMPONENT(Game_EndStatus_Manager)
public:
    /// The level's outcome has been handled.
    bool isdone = false;
    /// The line under the level-failed dialog's title that says why.
    engine::Handle<engine::Text> failReasonText;

    void LevelComplete();
    void LevelFail();
    void TimesUp();

    /// Fails the running level and says why ("The tractor went into the water."): what mission code calls
    /// instead of raising GameFailEvent itself. A level that has already ended stays as it ended.
    static void failLevel(const std::string& reason);
    /// Why the running level failed or ran out of time, as its end dialog says it; empty while it has not
    /// (and when the failure came without a reason).
    static const std::string& failReason() { return failReason_; }
    /// Whether the running level has failed or run out of time.
    static bool failed() { return failed_; }
    /// What the time-up says.
    static constexpr const char* kTimeUpReason = "The time ran out.";

    void onEnable() override;
    void onDisable() override;
    void start() override;

    static void reflect(engine::Reflector<Game_EndStatus_Manager>& r);

private:
    void endOfLevel();
    void fail(const std::string& reason);
    /// The reason given with the failure being raised now.
    static inline std::string pendingReason_;
    static inline std::string failReason_;
    static inline bool failed_ = false;
};
