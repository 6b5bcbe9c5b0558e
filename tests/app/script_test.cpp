// What a recording is written with comes back as it was: words through quoting, numbers to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/script.hpp"

using app::ScriptRunner;
using app::tokenizeScriptLine;

TEST(ScriptLines, WordsWrittenByJoinLineReadBackTheSame) {
    // The texts cover a space, a #, quotes, a backslash and an empty last word, which must come
    // back as a word of its own instead of vanishing.
    const std::vector<std::vector<std::string>> cases = {
        {"raise", "ObjectiveDialogeEvent", "true", "Go to the site"},
        {"pref", "key with # inside", "3"},
        {"raise", "E", "say \"hi\"", "back\\slash", ""},
        {"axis", "Horizontal", "-0.25"},
    };
    for (const auto& words : cases) {
        const std::string line = ScriptRunner::joinLine(words[0], {words.begin() + 1, words.end()});
        // Comparing whole vectors checks the number of words too, so one split at its space or
        // dropped for being empty fails here.
        EXPECT_EQ(tokenizeScriptLine(line), words) << line;
    }
}

TEST(ScriptLines, FloatsWrittenByFormatFloatReadBackBitForBit) {
    std::vector<float> values = {0.0f, -0.0f, 1.0f / 3.0f, 0.1f, 640.5f, 1e-38f, 1e-45f, 3.4028235e38f, -2.5e-7f,
                                 std::nextafter(1.0f, 2.0f)};
    // And a spread over the whole range of bit patterns.
    for (std::uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x000f4243u) values.push_back(std::bit_cast<float>(bits));
    // The spread stops short of 0x7f800000, the bit pattern of infinity, so each value is finite;
    // toFloat refuses "inf".
    for (float f : values) {
        const std::string text = ScriptRunner::formatFloat(f);
        // Bits are compared because -0.0f == 0.0f holds, and a lost minus sign would pass a plain
        // comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ScriptRunner::toFloat(text)), std::bit_cast<std::uint32_t>(f)) << text;
    }
    EXPECT_EQ(ScriptRunner::toFloat("+1.5"), 1.5f);
    // A sign needs digits after it, the whole text must be used up ("1.5x" fails), and an overflow
    // such as 1e999 throws instead of giving infinity.
    for (const char* bad : {"", "+", "x", "1.5x", "nan", "inf", "1e999"})
        EXPECT_THROW(ScriptRunner::toFloat(bad), app::ScriptError) << bad;
}

TEST(ScriptNumbers, EveryCommandReadsPlainDecimalOnly) {
    struct Case {
        const char* text;
        bool integer, number;  // read as an integer, as a number
    };
    // The form decides, not the value: "1e3" is a whole number yet no integer. 99999999999 is too
    // large for toInt but fine as a number.
    for (const Case& c : {Case{"16", true, true}, Case{"-3", true, true}, Case{"+3", true, true},
                          Case{"0.25", false, true}, Case{".5", false, true}, Case{"5.", false, true},
                          Case{"1e3", false, true}, Case{"-2.5E-2", false, true}, Case{"0x10", false, false},
                          Case{"0X1p3", false, false}, Case{"inf", false, false}, Case{"nan", false, false},
                          Case{"1e", false, false}, Case{".", false, false}, Case{"--1", false, false},
                          Case{" 1", false, false}, Case{"1 ", false, false}, Case{"", false, false},
                          Case{"1e999", false, false}, Case{"99999999999", false, true}}) {
        SCOPED_TRACE(c.text);
        if (c.integer) EXPECT_NO_THROW(ScriptRunner::toInt(c.text));
        else EXPECT_THROW(ScriptRunner::toInt(c.text), app::ScriptError);
        // toNumber and toFloat must accept and refuse the same texts.
        if (c.number) {
            EXPECT_NO_THROW(ScriptRunner::toNumber(c.text));
            EXPECT_NO_THROW(ScriptRunner::toFloat(c.text));
        } else {
            EXPECT_THROW(ScriptRunner::toNumber(c.text), app::ScriptError);
            EXPECT_THROW(ScriptRunner::toFloat(c.text), app::ScriptError);
        }
    }
    // The table only checks what throws; these two check the values read.
    EXPECT_EQ(ScriptRunner::toInt("+3"), 3);
    // Compared exactly with a double, so a result rounded to float on the way would fail.
    EXPECT_EQ(ScriptRunner::toNumber("-2.5E-2"), -0.025);
}
