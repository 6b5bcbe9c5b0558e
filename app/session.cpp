#include "app/session.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "app/commands.hpp"
#include "app/recorder.hpp"
#include "app/signals.hpp"
#include "app/systems.hpp"
#include "engine/platform/platform_system.hpp"
#include "engine/platform/window.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/render/font.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/register_components.hpp"
#include "engine/render/image_file.hpp"
#include "engine/render/render_system.hpp"
#include "game/aids/state_dump.hpp"
#include "game/menus/menu_dump.hpp"
#include "game/core/event_catalog.hpp"
#include "game/register_components.hpp"

#ifndef DELVECRAFT_SOURCE_ASSETS
#define DELVECRAFT_SOURCE_ASSETS ""
#endif

namespace fs = std::filesystem;

namespace app {
namespace {
// Values the save store could not write yet (another program held the file, the disk was full) go to disk
// as soon as it can take them: tried once a frame, without waiting.
struct KeptWritesRetry final : engine::EngineSystem {
    void beginFrame() override {
        engine::KeyValueStore* store = engine::Prefs::current();
        if (store && (store->keptWrites() > 0 || store->saving() == engine::KeyValueStore::Saving::Waiting))
            store->retryKeptWrites();
    }
};
}  // namespace

fs::path defaultDataDir(std::string* how) {
    // The XDG rules: a relative path in their variables is ignored, as if it were not set.
    auto absolute = [](const char* v) { return v && *v && fs::path(v).is_absolute(); };
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string ignored = xdg && *xdg && !absolute(xdg) ? ", the relative $XDG_DATA_HOME ignored" : "";
    auto said = [how, &ignored](const std::string& text) {
        if (how) *how = text + ignored;
    };
    if (absolute(xdg)) {
        said("$XDG_DATA_HOME/delvecraft");
        return fs::path(xdg) / "delvecraft";
    }
    if (const char* h = std::getenv("HOME"); absolute(h)) {
        said("~/.local/share/delvecraft");
        return fs::path(h) / ".local" / "share" / "delvecraft";
    }
    // No home in the environment: the one the user database gives, when there is one.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    std::error_code ec;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        absolute(found->pw_dir) && fs::is_directory(found->pw_dir, ec)) {
        said("~/.local/share/delvecraft of the user's home in the user database, $HOME being unset");
        return fs::path(found->pw_dir) / ".local" / "share" / "delvecraft";
    }
    said("delvecraft-data in the current folder, as there is no home folder");
    return fs::current_path() / "delvecraft-data";
}

fs::path findAssetsDir(const fs::path& given, const char* argv0) {
    auto ok = [](const fs::path& p) { return !p.empty() && fs::exists(p / "scenes" / "build.json"); };
    if (!given.empty()) return given;
    if (const char* e = std::getenv("DELVECRAFT_ASSETS"); e && *e) return e;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        for (fs::path p : {exe.parent_path() / "assets", exe.parent_path() / ".." / "share" / "delvecraft" / "assets"})
            if (ok(p)) return p;
    }
    return DELVECRAFT_SOURCE_ASSETS;
}

Session::Session(Options opts) : opts_(std::move(opts)) {
    std::string how = "--data-dir";
    if (opts_.dataDir.empty()) {
        opts_.dataDir = defaultDataDir(&how);
        // A folder nobody would look for: said where the player sees it, not only in the log it holds.
        if (opts_.dataDir.filename() == "delvecraft-data")
            std::cerr << "delvecraft: no home folder; keeping the game's data in " << opts_.dataDir.string()
                      << " (--data-dir DIR chooses another)" << std::endl;
    }
    fs::create_directories(opts_.dataDir);
    engine::Log::setFile(opts_.dataDir / "delvecraft.log");
    engine::Log::setEcho(opts_.logToStderr);
    // In the file, not the dump: a replay runs in a folder of its own.
    engine::Log::writeFileOnly("data folder: " + opts_.dataDir.string() + " (" + how + ")");
    store_ = std::make_unique<engine::KeyValueStore>(opts_.dataDir / "prefs.db");
    engine::Prefs::use(store_.get());

    engine::registerComponents();
    game::registerComponents();
    files_ = std::make_unique<engine::SceneFiles>(opts_.assetsDir);
    files_->loadBuildList();
    engine::SceneFiles::use(files_.get());

    // Headless runs go by the fixed frame step, and so does the wall clock the game reads: the same script
    // reads the same time at the same frame, however fast the machine runs it.
    engine::Application::setClockFollowsFrames(opts_.headless);
    if (opts_.headless) {
        // Headless runs open nothing outside; the link is logged instead.
        engine::Application::setURLOpener([](const std::string& url) {
            engine::Log::write("open link: " + url);
            return true;
        });
    }
    engine_ = std::make_unique<engine::Engine>();
    // With a window, what the first frame needs and takes a while to make (the font's atlas, the pictures
    // made in code, the sound clips, the mesh files and the first scene's file read and parsed) is made on
    // worker threads while the renderer builds its programs and the scene loads, off the way to the first
    // frame. Not before the window and the sound device are open: opening them may fork a helper (the
    // desktop bus's launcher, a sound server), and a child forked while a worker holds the allocator's
    // lock hangs for ever. Headless runs make them on first use.
    std::function<void()> ahead;
    if (!opts_.headless)
        ahead = [this] {
            engine::Font::loadDefaultAhead();
            engine::ProceduralTextures::makeAhead();
            if (opts_.display.sound) engine::AudioClips::makeAhead();
            engine::Meshes::loadAhead(opts_.assetsDir);
            files_->readAhead(opts_.scene.value_or(0));
        };
    systems_ = std::make_unique<Systems>(opts_.headless, opts_.dataDir, opts_.display, ahead);
    systems_->install(*engine_);
    // The window's events reach the game between frames, where a script's commands do.
    if (engine::PlatformSystem* p = systems_->platform()) p->setHandedOverBetweenFrames(true);
    keptWritesRetry_ = std::make_unique<KeptWritesRetry>();
    engine_->addSystem(keptWritesRetry_.get());
    // The graphics are told of by the first frame: the renderer is built meanwhile.
    if (engine::Window* w = systems_->window()) engine::Log::write(w->describe());
    engine::SceneFiles* files = files_.get();
    engine_->setSceneBuilder([files](engine::Scene& s, int index) { files->build(s, index); }, files->sceneCount());
    StateDump::addCoreSections();
    addMenuDumpSection();
    traceAllEvents(true);
    StateDump::addSection("events", [] { return takeEventTrace(); });
    registerCoreCommands();
    registerHudCommands(*this);
    registerServicesCommands(*this);
    registerInputCommands(*this);
    registerRenderCommands(*this);
    registerWindowCommands(*this);
    registerAutopilotCommands(*this);
    registerSavingNotice(*this);
    registerReplayCommands();
    script_.setObserver(this);
    if (!opts_.record.empty()) recorder_ = std::make_unique<Recorder>(opts_.record, *engine_);
}

Session::~Session() {
    shutdown();
    traceAllEvents(false);
    if (engine_ && keptWritesRetry_) engine_->removeSystem(keptWritesRetry_.get());
    engine_.reset();
    extraSystems_.clear();
    systems_.reset();
    engine::SceneFiles::use(nullptr);
    engine::Prefs::use(nullptr);
    engine::Log::setFile({});
}

void Session::shutdown() {
    if (shutDown_ || !engine_) return;
    shutDown_ = true;
    if (recorder_) recorder_->finish(lastDump_);
    engine_->shutdown();
}

void Session::addSystem(std::unique_ptr<engine::EngineSystem> s) {
    engine_->addSystem(s.get());
    extraSystems_.push_back(std::move(s));
}

void Session::start() {
    if (started_) return;
    const int first = opts_.scene.value_or(0);
    if (first < 0 || first >= files_->sceneCount())
        throw engine::SceneError(files_->buildListLabel(), "", "scenes",
                                 "no scene with build index " + std::to_string(first) + " (it lists 0 to " +
                                     std::to_string(files_->sceneCount() - 1) + ")");
    started_ = true;
    if (recorder_) recorder_->begin(first);
    engine_->loadSceneNow(first);
}

void Session::frame() { frameOf(kFixedFrameStep); }

void Session::frameOf(double realDt) {
    if (beforeFrame_) beforeFrame_();
    if (recorder_) recorder_->betweenFrames(paced_);
    if (engine::PlatformSystem* p = systems_->platform()) p->handOver();
    engine_->frame(realDt);
}

namespace {
/// What the lines before `start` may do: set up the run, with no scene yet.
bool isSetUpCommand(const std::string& name) {
    static const char* names[] = {"screen", "prompts", "platform", "network", "clock", "pref", "start"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
}  // namespace

void Session::beforeCommand(const std::string& name, const ScriptRunner::Args& args, ScriptRunner::Recorded how) {
    const bool first = std::exchange(firstCommand_, false);
    if (name == "recording" && !first) throw ScriptError("recording is the script's first command");
    if (!started_) {
        if (first && name == "recording") settingUp_ = true;
        else if (!settingUp_) start();
        else if (!isSetUpCommand(name))
            throw ScriptError("'" + name + "' comes after start (the lines before it set the run up)");
    }
    if (recorder_) recorder_->beforeCommand(name, args, how);
}

void Session::afterCommand() {
    if (recorder_) recorder_->afterCommand();
}

int Session::runScript() {
    int status = 0;
    if (opts_.script == "-") {
        status = script_.run(std::cin, std::cerr);
    } else {
        std::error_code ec;
        if (fs::is_directory(opts_.script, ec)) {
            std::cerr << "cannot read script " << opts_.script << ": it is a folder" << std::endl;
            return 2;
        }
        std::ifstream in(opts_.script);
        if (!in) {
            std::cerr << "cannot read script " << opts_.script << std::endl;
            return 2;
        }
        status = script_.run(in, std::cerr);
        if (status == 0 && in.bad()) {
            std::cerr << "cannot read script " << opts_.script << ": reading it failed" << std::endl;
            return 2;
        }
    }
    // A script with no command (or only set-up lines) still starts the game.
    if (status == 0 && !stopSignal()) start();
    return status;
}

bool Session::stopping() { return engine::Application::quitRequested() || stopSignal() != 0; }

void Session::runUntilQuit() {
    start();
    paced_ = true;
    if (systems_->window()) return runWindowed();
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const long long lastFrame = opts_.demoFrames ? engine_->frameCount() + *opts_.demoFrames : -1;
    while (!stopping()) {
        if (lastFrame >= 0 && engine_->frameCount() >= lastFrame) break;
        frame();
        next += std::chrono::microseconds(static_cast<long long>(kFixedFrameStep * 1e6));
        std::this_thread::sleep_until(next);
    }
}

void Session::runWindowed() {
    using clock = std::chrono::steady_clock;
    const double period = 1.0 / std::max(1, systems_->window()->refreshRate());
    const auto began = clock::now();
    const long long firstFrame = engine_->frameCount();
    auto last = began;
    double dt = period;
    // A recorded session runs its frames by the fixed step, paced to it, so that its replay runs the very
    // same frames; a machine that cannot keep up plays it slower rather than in other steps.
    const bool fixed = recorder_ != nullptr;
    auto due = began;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kFixedFrameStep));
    const long long lastFrame = opts_.demoFrames ? firstFrame + *opts_.demoFrames : -1;
    while (!stopping()) {
        if (lastFrame >= 0 && engine_->frameCount() >= lastFrame) break;
        if (fixed) {
            frameOf(kFixedFrameStep);
            due += step;
            const auto now = clock::now();
            if (due > now) std::this_thread::sleep_until(due);
            else if (now - due > std::chrono::milliseconds(250)) due = now;  // fell behind: no rush to catch up
            continue;
        }
        const auto start = clock::now();
        // A stall (the window dragged, a debugger) moves the game on by a tenth of a second at most.
        frameOf(std::clamp(dt, 0.0, 0.1));
        // Presenting waited for the display when vsync works; where it does not (some drivers, virtual
        // screens) the rest of the frame's time is slept off.
        const auto spent = clock::now() - start;
        const auto frameTime = std::chrono::duration<double>(period);
        if (spent < frameTime * 0.75) std::this_thread::sleep_for(frameTime - spent);
        const auto now = clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    const double seconds = std::chrono::duration<double>(clock::now() - began).count();
    const long long frames = engine_->frameCount() - firstFrame;
    if (seconds > 0)
        engine::Log::write("window closed after " + std::to_string(frames) + " frames in " +
                           std::to_string(static_cast<int>(seconds)) + " s (" +
                           std::to_string(static_cast<int>(frames / seconds + 0.5)) + " a second)");
}

bool Session::captureFrame(const fs::path& file, std::string& error) {
    engine::RenderSystem* render = systems_->render();
    if (!render) {
        error = "screenshots need a window (run without --headless)";
        return false;
    }
    render->captureNextFrame();
    frame();
    auto img = render->takeCapture();
    if (!img) {
        error = "the frame could not be read back";
        return false;
    }
    return engine::writePng(file, *img, error);
}

int Session::screenshot(const fs::path& file, int frames) {
    start();
    for (int i = 0; i + 1 < frames && !stopping(); ++i) frame();
    if (stopSignal()) return 0;  // the caller reports the signal
    std::string error;
    if (!captureFrame(file, error)) {
        std::cerr << "delvecraft: " << error << std::endl;
        return 1;
    }
    return 0;
}

void Session::registerCoreCommands() {
    using Args = ScriptRunner::Args;
    script_.add("scene", "scene N", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "scene N");
        const int n = ScriptRunner::toInt(a[0]);
        if (n < 0 || n >= engine_->sceneCount())
            throw ScriptError("no scene with build index " + std::to_string(n));
        engine_->loadSceneNow(n);
    }, ScriptRunner::Recorded::AsWritten);
    script_.add("pref", "pref KEY VALUE | pref float KEY VALUE", [](const Args& a) {
        if (a.size() == 3 && a[0] == "float") {
            engine::Prefs::SetFloat(a[1], ScriptRunner::toFloat(a[2]));
            return;
        }
        ScriptRunner::expectArgs(a, 2, "pref KEY VALUE | pref float KEY VALUE");
        engine::Prefs::SetInt(a[0], ScriptRunner::toInt(a[1]));
    }, ScriptRunner::Recorded::AsWritten);
    script_.add("frames", "frames N", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "frames N");
        const int n = ScriptRunner::toInt(a[0]);
        if (n < 0) throw ScriptError("frames N needs N >= 0");
        for (int i = 0; i < n && !stopping(); ++i) frame();
    });
    script_.add("wait", "wait SECONDS", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "wait SECONDS");
        // At most a day of frames (5 million).
        const double s = ScriptRunner::toNumber(a[0], 0, 86400, "wait SECONDS");
        const long long n = std::llround(s / kFixedFrameStep);
        for (long long i = 0; i < n && !stopping(); ++i) frame();
    });
    script_.add("raise", "raise EVENT [ARG ...]", [](const Args& a) {
        if (a.empty()) throw ScriptError("usage: raise EVENT [ARG ...]");
        const EventCatalogEntry* e = findEvent(a[0]);
        if (!e) throw ScriptError("unknown event '" + a[0] + "'");
        // Numbers in the payload are read as every other command reads them.
        std::istringstream payload(e->payload);
        size_t i = 1;
        try {
            for (std::string kind; payload >> kind && i < a.size(); ++i) {
                if (kind == "INT") ScriptRunner::toInt(a[i]);
                else if (kind == "NUMBER") ScriptRunner::toFloat(a[i]);
            }
        } catch (const ScriptError& ex) {
            throw ScriptError(a[0] + " " + ex.what());
        }
        try {
            e->raise(Args(a.begin() + 1, a.end()));
        } catch (const std::invalid_argument& ex) {
            throw ScriptError(a[0] + " " + ex.what());
        }
    }, ScriptRunner::Recorded::AsWritten);
    script_.add("dump", "dump", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 0, "dump");
        // The store or a text may hold bytes that are not UTF-8 (an older file, another program's key):
        // they are shown as U+FFFD rather than failing the dump.
        lastDump_ = StateDump::take().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::cout << lastDump_ << std::endl;
    }, ScriptRunner::Recorded::AsWritten);
    script_.add("quit", "quit", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 0, "quit");
        script_.requestStop();
    });
}

}  // namespace app
