/*
 * Runs the game under xvfb-run by wrapping its command line and handing it to runCommand, with
 * leak checking turned off for the child.
 */
#include "tests/support/window_run.hpp"

#include <unistd.h>

#include <cstdlib>

namespace testing_support {

std::string xvfbRun() { return findOnPath("xvfb-run").string(); }

std::string childAsanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    // The sanitizer lets a later option win, so ours goes last: "verbosity=1" becomes
    // "verbosity=1:detect_leaks=0".
    return std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "detect_leaks=0";
}

ProgramRun runInWindow(const std::vector<std::string>& gameArgs, const std::filesystem::path& dir,
                       const std::vector<std::string>& extraEnv, int width, int height) {
    // Spreads parallel test processes over displays 100 to 899: process 12345 starts at 100 + 345
    // = 445, and -a searches on from there.
    const std::string firstDisplay = std::to_string(100 + ::getpid() % 800);
    std::vector<std::string> args = {xvfbRun(),
                                     "-a",
                                     "-n",
                                     firstDisplay,
                                     "-s",
                                     "-screen 0 " + std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     DELVECRAFT_BINARY,
                                     "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
    std::vector<std::string> env = extraEnv;
    env.push_back(childAsanOptions());
    ProgramRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt replaces the last result and its output files. Other failures return at
        // once, and a third lost start is returned as it is.
        run = runCommand(args, dir, env);
        // xvfb-run -a can still lose a race for a display number to another test's server: try again.
        if (run.status == 0 || run.err.find("Xvfb failed to start") == std::string::npos) break;
    }
    return run;
}

}  // namespace testing_support
