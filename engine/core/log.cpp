#include "engine/core/log.hpp"

#include <cstdio>
#include <iostream>

#include "engine/core/append_file.hpp"

namespace engine {
namespace {
// The log file keeps at most this much before it is rotated to NAME.1 (some 3,000 levels' worth).
constexpr size_t kMaxLogBytes = 1 << 20;

struct LogState {
    AppendFile file{kMaxLogBytes};
    bool echo = false;
    std::vector<std::string> recent;
};
LogState& state() {
    static LogState s;
    return s;
}
// Keeps memory bounded when nobody reads the recent lines.
constexpr size_t kMaxRecent = 20000;

// One entry is one line: line breaks and other control bytes in a text (a link, a key, a file name) are
// written as \xNN, so no text can pose as a line of its own.
std::string oneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

void Log::write(std::string_view text) {
    auto& s = state();
    std::string line = oneLine(text);
    s.file.append(line);
    if (s.echo) std::cerr << line << '\n';
    if (s.recent.size() >= kMaxRecent) s.recent.erase(s.recent.begin(), s.recent.begin() + kMaxRecent / 2);
    s.recent.push_back(std::move(line));
}

void Log::writeFileOnly(std::string_view text) {
    auto& s = state();
    const std::string line = oneLine(text);
    s.file.append(line);
    if (s.echo) std::cerr << line << '\n';
}

void Log::setFile(const std::filesystem::path& file) {
    auto& s = state();
    s.file.close();
    if (!file.empty()) s.file.open(file);
}

int Log::fileDescriptor() { return state().file.descriptor(); }

void Log::setEcho(bool e) { state().echo = e; }

std::vector<std::string> Log::take() {
    std::vector<std::string> out;
    out.swap(state().recent);
    return out;
}

const std::vector<std::string>& Log::recent() { return state().recent; }
void Log::clear() { state().recent.clear(); }

}  // namespace engine
