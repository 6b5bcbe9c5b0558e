#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.hpp"

namespace testing_support {

/// The full path of xvfb-run, or empty when it is not installed (scripts/install-deps.sh installs it).
std::string xvfbRun();

/// The ASan options for a program that opens a window: LeakSanitizer off, since Mesa's driver and SDL's
/// D-Bus use keep a few allocations to the end and the driver is unloaded before the report, so they
/// cannot be named in a suppression. Address and undefined-behaviour checks stay on. (Our own code on
/// that path is leak-checked in-process.)
std::string childAsanOptions();

/// Runs `delvecraft --data-dir DIR/data ARGS...` in a window on a virtual X server of `width` × `height`
/// (Mesa's software OpenGL), from DIR, with extra "NAME=value" environment entries. Several tests start
/// servers at once: each looks for a free display from a number of its own, and a start lost to another
/// test's server is tried again.
ProgramRun runInWindow(const std::vector<std::string>& gameArgs, const std::filesystem::path& dir,
                       const std::vector<std::string>& extraEnv = {}, int width = 1280, int height = 720);

}  // namespace testing_support
