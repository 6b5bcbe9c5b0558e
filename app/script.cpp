#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

namespace app {

std::vector<std::string> tokenizeScriptLine(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) throw ScriptError("unterminated quoted text");
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        out.push_back(std::move(word));
    }
    return out;
}

void ScriptRunner::add(const std::string& name, const std::string& usage, Handler h) {
    commands_[name] = {usage, std::move(h)};
}

int ScriptRunner::toInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) throw ScriptError("expected an integer, got '" + s + "'");
    return v;
}

double ScriptRunner::toNumber(const std::string& s) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        if (used == s.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("expected a number, got '" + s + "'");
}

void ScriptRunner::expectArgs(const Args& a, size_t n, const std::string& usage) {
    if (a.size() != n) throw ScriptError("usage: " + usage);
}

int ScriptRunner::run(std::istream& in, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    stop_ = false;
    while (!stop_ && std::getline(in, line)) {
        ++lineNo;
        try {
            auto words = tokenizeScriptLine(line);
            if (words.empty()) continue;
            auto it = commands_.find(words[0]);
            if (it == commands_.end()) throw ScriptError("unknown command '" + words[0] + "'");
            Args args(words.begin() + 1, words.end());
            it->second.handler(args);
        } catch (const ScriptError& e) {
            err << "script line " << lineNo << ": " << e.what() << std::endl;
            return 2;
        } catch (const std::invalid_argument& e) {
            err << "script line " << lineNo << ": " << e.what() << std::endl;
            return 2;
        }
    }
    return 0;
}

}  // namespace app
