#pragma once
#include <glm/glm.hpp>
#include <string_view>

namespace engine {

/// Watches the inputs that reach the game from outside it, for a recorder that writes them down: the
/// player's devices (the platform's events), input scripts and the autopilot between frames. What the
/// game itself sets while its code runs (an on-screen joystick writing its axes, a component letting go
/// of a key in onDisable) is not reported, nor anything that an input reported causes (the handlers a
/// press calls), so that a replay of the reports makes exactly those calls again.
///
/// Reported calls: Input's axes, keys, touch count and acceleration, the UI's pointer presses, drags and
/// releases, the screen's size and dots per inch, and focus changes.
class InputTap {
  public:
    enum class Pointer { Down, Drag, Up };

    class Listener {
      public:
        virtual ~Listener() = default;
        /// An axis set to a new value (already clamped as Input keeps it).
        virtual void axis(std::string_view name, float value) = 0;
        /// A key (an engine KeyCode, as a number) that went down or up.
        virtual void key(int keyCode, bool down) = 0;
        virtual void touches(int count) = 0;
        virtual void acceleration(const glm::vec3& g) = 0;
        /// Screen pixels, origin bottom-left.
        virtual void pointer(Pointer what, int id, const glm::vec2& screen) = 0;
        virtual void screen(const glm::vec2& pixels, float dpi) = 0;
        virtual void focus(bool focused) = 0;
    };

    /// nullptr: nothing is reported (the default; tests in-process run without one).
    static void listen(Listener* listener);

    /// Held by the code that reaches the game from outside for the length of one input call. It says
    /// whether to report this call; the calls made while it is held (by handlers it reaches) are not.
    class Call {
      public:
        Call();
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return report_; }
        Listener* operator->() const;

      private:
        bool report_;
    };

    /// Held while the game's own code runs (a frame, a scene load, shutdown): nothing set meanwhile is
    /// reported, unless it comes from the devices (FromDevices).
    class GameRuns {
      public:
        GameRuns();
        ~GameRuns();
        GameRuns(const GameRuns&) = delete;
        GameRuns& operator=(const GameRuns&) = delete;
    };

    /// Held by the platform while it hands the devices' events to the game at the start of a frame.
    class FromDevices {
      public:
        FromDevices();
        ~FromDevices();
        FromDevices(const FromDevices&) = delete;
        FromDevices& operator=(const FromDevices&) = delete;
    };

    /// Held while something the recorder writes down itself runs (a script command kept as written):
    /// the inputs it sets are not reported again.
    class Quiet {
      public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    /// Whether the devices' events are being handed over: inputs reported now arrive with the frame that
    /// has begun, before any of its code runs (everything else is reported between frames).
    static bool fromDevices();
};

}  // namespace engine
