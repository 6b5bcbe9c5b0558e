#include "engine/core/log.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {
struct LogState {
    std::ofstream file;
    bool echo = false;
    std::vector<std::string> recent;
};
LogState& state() {
    static LogState s;
    return s;
}
// Keeps memory bounded when nobody reads the recent lines.
constexpr size_t kMaxRecent = 20000;
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();
    }
    if (s.echo) std::cerr << line << '\n';
    if (s.recent.size() >= kMaxRecent) s.recent.erase(s.recent.begin(), s.recent.begin() + kMaxRecent / 2);
    s.recent.emplace_back(line);
}

void Log::setFile(const std::filesystem::path& file) {
    auto& s = state();
    if (s.file.is_open()) s.file.close();
    if (!file.empty()) s.file.open(file, std::ios::app);
}

void Log::setEcho(bool e) { state().echo = e; }

std::vector<std::string> Log::take() {
    std::vector<std::string> out;
    out.swap(state().recent);
    return out;
}

const std::vector<std::string>& Log::recent() { return state().recent; }
void Log::clear() { state().recent.clear(); }

}  // namespace engine
