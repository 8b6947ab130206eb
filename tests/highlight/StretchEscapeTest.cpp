// StretchEscapeTest.cpp - the escape rule against a walk that lets each escape take the next character, and
// its cursor against the rule, on random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "highlight/StretchEscape.h"

namespace Lexigraf {
namespace {

// Left to right from textStart: an escape takes the character after it, which is then no escape itself.
std::vector<bool> TakenByWalking(const std::string& text, int textStart, char escape)
{
    std::vector<bool> taken(text.size() + 1, false);
    for (std::size_t i = static_cast<std::size_t>(textStart); i < text.size(); ++i) {
        if (text[i] == escape) {
            taken[i + 1] = true;
            ++i;
        }
    }
    return taken;
}

TEST(StretchEscape, TakesWhatEachEscapeTakesWalkingLeftToRight)
{
    std::mt19937_64 rng(25);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 12);
        for (int i = 0; i < length; ++i)
            text += "\\\\\\a\""[rng() % 5];
        const int textStart = static_cast<int>(rng() % static_cast<std::uint64_t>(length + 1));
        SCOPED_TRACE(text + " from " + std::to_string(textStart));
        const StretchEscape rule(text, textStart, '\\');
        const std::vector<bool> expected = TakenByWalking(text, textStart, '\\');
        for (int pos = 0; pos <= length; ++pos)
            EXPECT_EQ(rule.Takes(pos), expected[static_cast<std::size_t>(pos)]) << "at " << pos;
        EXPECT_EQ(rule.TakesParEnd(), expected.back());

        // The cursor, asked in order and now and then back, answers as the rule.
        StretchEscape::Cursor cursor(rule, 0);
        int pos = 0;
        for (int ask = 0; ask < 20; ++ask) {
            pos = rng() % 4 == 0 ? static_cast<int>(rng() % static_cast<std::uint64_t>(length + 1))
                                 : std::min(length, pos + static_cast<int>(rng() % 3));
            EXPECT_EQ(cursor.TakenAt(pos), expected[static_cast<std::size_t>(pos)]) << "asked at " << pos;
        }
    }
}

TEST(StretchEscape, NoEscapeTakesNothing)
{
    const std::string text = std::string("a\0b", 3);
    const StretchEscape rule(text, 0, 0);
    StretchEscape::Cursor cursor(rule, 0);
    for (int pos = 0; pos <= 3; ++pos) {
        EXPECT_FALSE(rule.Takes(pos));
        EXPECT_FALSE(cursor.TakenAt(pos)) << "a NUL byte is no escape";
    }
}

} // namespace
} // namespace Lexigraf
