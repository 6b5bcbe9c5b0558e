// The game's sound as the sound device gets it: the real program in a window under a virtual X server,
// with SDL's "disk" driver writing the mix to a file (48 kHz stereo float), through level 1 to its blast.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
struct Recorded {
    float peak = 0.0f;
    int clipped = 0;
    /// frames whose left and right samples differ
    long long apart = 0;
    size_t frames = 0;
};

/// Plays level 1 to its blast and a moment on with the settings given (0 on, 1 off); what the device got.
Recorded playToTheBlast(const fs::path& dir, int sound, int music) {
    fs::create_directories(dir);
    const fs::path raw = dir / "mix.raw";
    std::ofstream(dir / "blast.txt") << "network off\nads nofill appopen\npref sound " << sound << "\npref music "
                                     << music << "\npref unlocklevelno 1\npref levelno 1\nscene 5\nframes 2\n"
                                     << "draw off\nautoplay 400 until active LevelManager/Level1/Blast\nwait 2.5\n";
    const ProgramRun run =
        runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", (dir / "blast.txt").string()}, dir,
                    {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()}, 640, 360);
    EXPECT_EQ(run.status, 0) << run.err;
    Recorded r;
    std::ifstream in(raw, std::ios::binary);
    float f[2];
    while (in.read(reinterpret_cast<char*>(f), sizeof f)) {
        ++r.frames;
        for (float x : f) {
            r.peak = std::max(r.peak, std::fabs(x));
            r.clipped += std::fabs(x) >= 1.0f;
        }
        r.apart += f[0] != f[1];
    }
    return r;
}

class SoundInAWindow : public testing::Test {
  protected:
    void SetUp() override {
        if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    }
    TempDir dir_;
};
}  // namespace

// With sound and music off the device gets silence all the way, the drive, the walk and the blast
// included; with them on, the blast is loud, no sample reaches full scale, and the mix is stereo.
TEST_F(SoundInAWindow, TheSettingsSilenceTheBlastAndNothingReachesFullScale) {
    const Recorded off = playToTheBlast(dir_.path() / "off", 1, 1);
    ASSERT_GT(off.frames, 48000u) << "the device wrote under a second";
    EXPECT_EQ(off.peak, 0.0f);

    const Recorded on = playToTheBlast(dir_.path() / "on", 0, 0);
    ASSERT_GT(on.frames, 48000u);
    EXPECT_EQ(on.clipped, 0);
    EXPECT_GT(on.peak, 0.3f);
    EXPECT_GT(on.apart, static_cast<long long>(on.frames / 4)) << "left and right differ";
}
