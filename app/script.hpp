#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// A wrong command or argument in an input script; the runner reports it with its line number.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Splits a script line into words: blanks separate, text in double quotes is one word (\" and \\ inside),
/// '#' outside quotes starts a comment.
std::vector<std::string> tokenizeScriptLine(const std::string& line);

/// Runs input scripts: one command a line. Commands are registered by name; a handler throws
/// ScriptError (or std::invalid_argument) for a wrong argument.
class ScriptRunner {
public:
    using Args = std::vector<std::string>;
    using Handler = std::function<void(const Args& args)>;

    /// How a recording of the run keeps a command: by the inputs it gives the game (what a player does,
    /// which the recorder sees arrive), or as written (what changes the world around the game: scenes,
    /// stored values, raised events, the network, the clock, the ad network, dumps).
    enum class Recorded { ByItsInputs, AsWritten };

    /// Sees each command just before it runs and when it is over (the recorder).
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void beforeCommand(const std::string& name, const Args& args, Recorded how) = 0;
        virtual void afterCommand() = 0;
    };

    void add(const std::string& name, const std::string& usage, Handler h,
             Recorded recorded = Recorded::ByItsInputs);
    void setObserver(Observer* o) { observer_ = o; }
    /// Runs the script to its end or to a quit command. Returns 0, or 2 after printing
    /// "script line N: ..." to err.
    int run(std::istream& in, std::ostream& err);
    void requestStop() { stop_ = true; }
    bool has(const std::string& name) const { return commands_.count(name) > 0; }
    /// A registered command's handler (empty when there is none), to wrap it in a new one of the same name.
    Handler handler(const std::string& name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? Handler() : it->second.handler;
    }

    /// Every number a script gives is plain decimal: an optional sign, digits with an optional fraction
    /// and exponent (none of those for an integer). No hexadecimal, no "inf" or "nan", no blanks.
    static bool isPlainNumber(std::string_view s, bool integer);
    static int toInt(const std::string& s);
    static double toNumber(const std::string& s);
    /// A number read straight to the nearest float, so that a float written by formatFloat() comes back
    /// bit for bit.
    static float toFloat(const std::string& s);
    /// The shortest text that toFloat() reads back as exactly f.
    static std::string formatFloat(float f);
    /// One script line from its words, quoting those that need it (the inverse of tokenizeScriptLine).
    static std::string joinLine(const std::string& name, const Args& args);
    /// A number from lo to hi; outside is a ScriptError "WHAT must be between lo and hi, got S".
    static double toNumber(const std::string& s, double lo, double hi, const std::string& what);
    /// Whether text is well-formed UTF-8 (what the game's texts, keys and the dump's JSON are).
    static bool isUtf8(std::string_view text);
    static void expectArgs(const Args& a, size_t n, const std::string& usage);

private:
    struct Command {
        std::string usage;
        Handler handler;
        Recorded recorded;
    };
    std::map<std::string, Command> commands_;
    Observer* observer_ = nullptr;
    bool stop_ = false;
};

}  // namespace app
