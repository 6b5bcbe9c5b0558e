/*
 * Turns script text into calls of registered handlers. The run loop reads one line at a time,
 * checks its encoding, splits it into words, looks the first word up and hands the rest to that
 * command's handler, telling the observer before and after. Handlers turn words into numbers with
 * the strict converters here, whose ScriptError unwinds to the loop and ends the run with status
 * 2. Line writing and float formatting are the way back: what they produce is meant to be read
 * again by the tokenizer and toFloat.
 */
#include "app/script.hpp"

#include "app/signals.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
        // Quotes count only at the start of a word, and the closing quote ends it even with no
        // blank after: "a"b gives the two words a and b, while a"b stays one word with the quote
        // in it. A pair of quotes with nothing between gives an empty word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                // A backslash before any other character is kept as it is, so "a\n" is a,
                // backslash, n.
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

void ScriptRunner::add(const std::string& name, const std::string& usage, Handler h, Recorded recorded) {
    // A name registered again replaces the earlier entry; a wrapper must therefore fetch the old
    // handler with handler() before it calls add().
    commands_[name] = {usage, std::move(h), recorded};
}

bool ScriptRunner::isPlainNumber(std::string_view s, bool integer) {
    size_t i = 0;
    const size_t n = s.size();
    // Moves the shared index past a run of digits and returns its length, so that the caller can
    // tell a missing part from a present one.
    auto digits = [&] {
        const size_t from = i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t whole = digits();
    if (integer) return whole > 0 && i == n;
    size_t fraction = 0;
    if (i < n && s[i] == '.') {
        ++i;
        fraction = digits();
    }
    // One side of the point is enough: "5." and ".5" pass, "." and a lone sign do not.
    if (whole + fraction == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

int ScriptRunner::toInt(const std::string& s) {
    int v = 0;
    if (!isPlainNumber(s, true)) throw ScriptError("expected an integer, got '" + s + "'");
    // from_chars takes a minus but no plus, so the plus is stepped over. The check above has
    // already refused "+-5", which would otherwise be read as -5.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto [p, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) throw ScriptError("expected an integer, got '" + s + "'");
    return v;
}

double ScriptRunner::toNumber(const std::string& s) {
    // Plain decimal only: the C library would also read hexadecimal, "inf" and "nan".
    if (isPlainNumber(s, false)) {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // The end test refuses a partial read, as when the C locale's decimal point is not a dot;
        // isfinite refuses overflow such as 1e999.
        if (end == s.c_str() + s.size() && std::isfinite(v)) return v;
    }
    throw ScriptError("expected a number, got '" + s + "'");
}

#if defined(_LIBCPP_VERSION)
// The web build's C++ library has no floating-point from_chars/to_chars: the C library reads and writes
// them there, held to the same rules (plain decimal only; the shortest text that reads back the same).
float ScriptRunner::toFloat(const std::string& s) {
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    const char* end = s.data() + s.size();
    const bool plain = isPlainNumber(s, false);
    char* stop = nullptr;
    const float v = plain ? std::strtof(begin, &stop) : 0.0f;
    if (!plain || stop != end || !std::isfinite(v)) throw ScriptError("expected a number, got '" + s + "'");
    return v;
}

std::string ScriptRunner::formatFloat(float f) {
    char buf[32];
    // Nine significant digits are enough to identify any finite float, so the loop finds a match
    // by then; 0.1f already stops at one digit, as "0.1".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}
#else
float ScriptRunner::toFloat(const std::string& s) {
    float v = 0.0f;
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    auto [p, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (!isPlainNumber(s, false) || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        throw ScriptError("expected a number, got '" + s + "'");
    return v;
}

std::string ScriptRunner::formatFloat(float f) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
#endif

std::string ScriptRunner::joinLine(const std::string& name, const Args& args) {
    std::string line = name;
    for (const std::string& a : args) {
        line += ' ';
        // An empty argument must be quoted or it would vanish between two blanks when the line is
        // read back.
        const bool plain = !a.empty() && a.find_first_of(" \t\r\"#\\") == std::string::npos;
        if (plain) {
            line += a;
            continue;
        }
        line += '"';
        for (char c : a) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

double ScriptRunner::toNumber(const std::string& s, double lo, double hi, const std::string& what) {
    const double v = toNumber(s);
    if (v < lo || v > hi) {
        auto text = [](double x) {
            std::string t = std::to_string(x);
            // to_string gives six decimals: 86400.000000 loses its zeros, then its point, and
            // reads 86400.
            t.erase(t.find_last_not_of('0') + 1);
            if (!t.empty() && t.back() == '.') t.pop_back();
            return t;
        };
        throw ScriptError(what + " must be between " + text(lo) + " and " + text(hi) + ", got " + s);
    }
    return v;
}

bool ScriptRunner::isUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            // The lead byte gives the number of bytes to follow, the smallest code point that
            // needs that length, and its own payload bits. 0xc0 and 0xc1 could only begin overlong
            // forms, and bytes above 0xf4 only values past the last code point.
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1, min = 0x80, cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2, min = 0x800, cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(more) >= n) return false;  // cut short
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d & 0xc0) != 0x80) return false;
            // Each following byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if (cp < min || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

void ScriptRunner::expectArgs(const Args& a, size_t n, const std::string& usage) {
    if (a.size() != n) throw ScriptError("usage: " + usage);
}

int ScriptRunner::run(std::istream& in, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    // Cleared here, so a stop requested before the run has no effect.
    stop_ = false;
    // Both stops are tested before the next line is read, so the rest of the input stays unread. A
    // handler that runs for long has to watch for them itself.
    while (!stop_ && !stopSignal() && std::getline(in, line)) {
        ++lineNo;
        try {
            // Keys, texts and names go into the save store, the HUD and the dump's JSON: all UTF-8.
            if (!isUtf8(line)) throw ScriptError("the line is not UTF-8 text");
            auto words = tokenizeScriptLine(line);
            if (words.empty()) continue;
            auto it = commands_.find(words[0]);
            if (it == commands_.end()) throw ScriptError("unknown command '" + words[0] + "'");
            Args args(words.begin() + 1, words.end());
            // Called before the handler checks its arguments; a ScriptError thrown here is
            // reported like the handler's own, and the handler does not run.
            if (observer_) observer_->beforeCommand(words[0], args, it->second.recorded);
            // A destructor makes the closing call, so it comes also when the handler throws. It is
            // set up only after beforeCommand has returned, so a refused command gets no
            // afterCommand. An exception from afterCommand would end the program, as destructors
            // are noexcept.
            struct After {
                Observer* o;
                ~After() {
                    if (o) o->afterCommand();
                }
            } after{observer_};
            it->second.handler(args);
        } catch (const ScriptError& e) {
            err << "script line " << lineNo << ": " << e.what() << std::endl;
            // The first error ends the run; later lines are not tried. Exceptions of other types
            // pass through to the caller.
            return 2;
        } catch (const std::invalid_argument& e) {
            err << "script line " << lineNo << ": " << e.what() << std::endl;
            return 2;
        }
    }
    // Also reached on a stop signal or a failed read, which the caller tells apart by stopSignal()
    // and the stream's state.
    return 0;
}

}  // namespace app
