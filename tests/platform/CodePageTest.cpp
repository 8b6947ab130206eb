// CodePageTest.cpp - Windows-1252 tables, UTF-8/UTF-16 conversion and replacement counting.
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace Lexigraf {
namespace {

using namespace std::string_view_literals;

std::string AllBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(CodePage, EveryByteSurvivesUtf8AndUtf16)
{
    const CodePage& page = CodePage::Windows1252();
    const std::string bytes = AllBytes();
    // Starts at 99 rather than 0, so a conversion that never writes the counter fails the zero
    // check below.
    std::size_t replaced = 99;
    // Windows-1252 gives every one of the 256 bytes a code point, with undefined bytes read as C1
    // controls as in the rows below. So converting to UTF-8 or UTF-16 and back must reproduce the
    // bytes exactly.
    EXPECT_EQ(page.FromUtf8(page.ToUtf8(bytes), &replaced), bytes);
    EXPECT_EQ(replaced, 0u);
    replaced = 99;
    EXPECT_EQ(page.FromUtf16(page.ToUtf16(bytes), &replaced), bytes);
    EXPECT_EQ(replaced, 0u);
}

struct MappingRow {
    const char* name;
    unsigned char byte;
    char32_t code;
    std::string_view utf8;
};
// The rows cover ASCII and the 0x80..0x9F range, where bytes map to punctuation and letters far
// above U+00FF. They include undefined bytes, which keep their own number as a C1 control, and the
// upper half, where byte and code point are equal.
constexpr MappingRow MappingRows[] = {
    {"ascii", 'A', U'A', "A"},
    {"euro", 0x80, 0x20AC, "\xE2\x82\xAC"},
    {"undefined 0x81 as C1 control", 0x81, 0x0081, "\xC2\x81"},
    {"undefined 0x9D as C1 control", 0x9D, 0x009D, "\xC2\x9D"},
    {"s caron", 0x8A, 0x0160, "\xC5\xA0"},
    {"right double quote", 0x94, 0x201D, "\xE2\x80\x9D"},
    {"trade mark", 0x99, 0x2122, "\xE2\x84\xA2"},
    {"Y diaeresis", 0x9F, 0x0178, "\xC5\xB8"},
    {"no-break space", 0xA0, 0x00A0, "\xC2\xA0"},
    {"y diaeresis", 0xFF, 0x00FF, "\xC3\xBF"},
};

TEST(CodePage, Windows1252Mapping)
{
    const CodePage& page = CodePage::Windows1252();
    for (const MappingRow& row : MappingRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(page.ToUnicode(row.byte), row.code);
        const std::string text(1, static_cast<char>(row.byte));
        EXPECT_EQ(page.ToUtf8(text), row.utf8);
        // One char16_t suffices because every row's code point is below U+10000; the test further
        // down covers code points beyond that.
        EXPECT_EQ(page.ToUtf16(text), std::u16string(1, static_cast<char16_t>(row.code)));
        unsigned char back = 0;
        // FromUnicode signals success through its return value and writes the byte through its
        // reference argument. Each mapping must invert exactly, e.g. U+20AC back to 0x80.
        ASSERT_TRUE(page.FromUnicode(row.code, back));
        EXPECT_EQ(back, row.byte);
    }
}

// A decoding failure gives one '?' per maximal invalid start (a lead byte with the continuation bytes
// that were still possible), then decoding resumes at the offending byte.
struct Utf8Row {
    const char* name;
    std::string_view utf8;
    std::string_view expected;
    std::size_t replaced;
};
// A valid sequence whose character has no byte counts once, even over several bytes. U+0080 gives
// '?' because this page holds byte 0x80 for the euro sign, not for U+0080. For "overlong slash",
// 0xC0 can start no valid sequence, so it is one start and 0xAF is then a lone continuation: two
// '?'. For "surrogate", 0xED cannot be followed by 0xA0, so all three bytes count singly. For
// "truncated before ascii", 0xE2 0x82 is one start cut short by 'A', giving "?A". NUL is an
// ordinary character.
constexpr Utf8Row Utf8Rows[] = {
    {"latin small e acute", "caf\xC3\xA9", "caf\xE9", 0},
    {"euro sign", "\xE2\x82\xAC", "\x80", 0},
    {"CJK character has no byte",
     "a\xE4\xB8\xAD"
     "b",
     "a?b", 1},
    {"emoji has no byte", "\xF0\x9F\x98\x80", "?", 1},
    {"U+0080 is not the euro byte", "\xC2\x80", "?", 1},
    {"encoded U+FFFD has no byte", "\xEF\xBF\xBD", "?", 1},
    {"overlong slash", "\xC0\xAF", "??", 2},
    {"overlong three-byte", "\xE0\x80\xAF", "???", 3},
    {"overlong four-byte", "\xF0\x80\x80\x80", "????", 4},
    {"lone continuation", "x\x80y", "x?y", 1},
    {"truncated at end", "ab\xE2\x82", "ab?", 1},
    {"truncated before ascii",
     "\xE2\x82"
     "A",
     "?A", 1},
    {"truncated two-byte before ascii",
     "\xC3"
     "A",
     "?A", 1},
    {"truncated two-byte at end", "a\xC3", "a?", 1},
    {"surrogate", "\xED\xA0\x80", "???", 3},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????", 4},
    {"invalid lead byte",
     "\xF8"
     "a",
     "?a", 1},
    {"NUL passes", "a\0b"sv, "a\0b"sv, 0},
};

TEST(CodePage, FromUtf8ReplacesAndCounts)
{
    const CodePage& page = CodePage::Windows1252();
    for (const Utf8Row& row : Utf8Rows) {
        SCOPED_TRACE(row.name);
        std::size_t replaced = 99;
        // Both the converted text and the count written through the pointer are checked for each
        // row.
        EXPECT_EQ(page.FromUtf8(row.utf8, &replaced), row.expected);
        EXPECT_EQ(replaced, row.replaced);
    }
}

struct Utf16Row {
    const char* name;
    std::u16string_view utf16;
    std::string_view expected;
    std::size_t replaced;
};
// A valid surrogate pair is one code point and so one replacement. An unpaired surrogate counts
// once and decoding resumes at the next unit, so the 'a' after a lone high surrogate survives. A
// low surrogate followed by a high one is two lone surrogates, not a pair.
constexpr Utf16Row Utf16Rows[] = {
    {"euro sign", u"\x20AC", "\x80", 0},
    {"CJK character has no byte", u"a\x4E2D", "a?", 1},
    {"surrogate pair is one character",
     u"\xD83D\xDE00"
     u"b",
     "?b", 1},
    {"lone high surrogate",
     u"\xD83D"
     u"a",
     "?a", 1},
    {"high surrogate at end", u"a\xD83D", "a?", 1},
    {"lone low surrogate", u"\xDE00", "?", 1},
    {"pair in wrong order", u"\xDE00\xD83D", "??", 2},
};

TEST(CodePage, FromUtf16ReplacesAndCounts)
{
    const CodePage& page = CodePage::Windows1252();
    for (const Utf16Row& row : Utf16Rows) {
        SCOPED_TRACE(row.name);
        std::size_t replaced = 99;
        EXPECT_EQ(page.FromUtf16(row.utf16, &replaced), row.expected);
        EXPECT_EQ(replaced, row.replaced);
    }
}

TEST(CodePage, ToUtf16WritesSurrogatePairsBeyondTheBmp)
{
    // The braces zero the array before the loop makes every byte map to its own number.
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char32_t>(b);
    // Only a table given to the constructor can put a code point above U+FFFF on a byte. Output
    // must then be a surrogate pair in UTF-16 and four bytes in UTF-8, and FromUtf16 must join the
    // pair back into 0xF0.
    table[0xF0] = 0x1F600;
    const CodePage page(table);
    EXPECT_EQ(page.ToUtf16("a\xF0"), u"a\xD83D\xDE00");
    EXPECT_EQ(page.ToUtf8("\xF0"), "\xF0\x9F\x98\x80");
    std::size_t replaced = 99;
    EXPECT_EQ(page.FromUtf16(u"\xD83D\xDE00", &replaced), "\xF0");
    EXPECT_EQ(replaced, 0u);
}

// A Cyrillic upper half (like Windows-1251), with an 'à' that has no 'À' and one undefined byte.
std::array<char32_t, 256> CyrillicTable()
{
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < 0xC0; ++b)
        table[b] = static_cast<char32_t>(b);
    // Bytes 0xC0..0xFF map upward from U+0410, e.g. 0xE0 gives 0x0410 + 0x20 = U+0430, the lower
    // case of U+0410 at byte 0xC0.
    for (std::size_t b = 0xC0; b < 0x100; ++b)
        table[b] = static_cast<char32_t>(0x0410 + (b - 0xC0));
    // Byte 0xBF gets U+00E0, whose upper case U+00C0 is on no byte, because 0xC0 now holds U+0410.
    table[0xBF] = 0x00E0;
    // U+FFFD in a table marks the byte as undefined.
    table[0x98] = 0xFFFD;
    return table;
}

TEST(CodePage, UpperTableComesFromTheCodePage)
{
    // Upper maps a byte to the byte holding the Unicode upper case of its code point, or leaves it
    // unchanged when no byte holds that upper case. For example, 0xFF gives U+044F, whose upper
    // case U+042F sits at 0xC0 + 0x1F = 0xDF.
    const CodePage page(CyrillicTable());
    EXPECT_EQ(page.Upper('q'), 'Q');
    EXPECT_EQ(page.Upper(0xE0), 0xC0) << "cyrillic a";
    EXPECT_EQ(page.Upper(0xFF), 0xDF) << "cyrillic ya";
    EXPECT_EQ(page.Upper(0xC5), 0xC5) << "upper case stays";
    EXPECT_EQ(page.Upper(0xBF), 0xBF) << "a grave without A grave in the page";
    EXPECT_EQ(page.Upper(0x98), 0x98) << "undefined byte";
}

TEST(CodePage, UndefinedByteIsReplacementCharacter)
{
    const CodePage page(CyrillicTable());
    // An undefined byte converts out as U+FFFD, but FromUnicode refuses U+FFFD. UTF-8 holding it
    // is therefore replaced and counted like any character without a byte.
    EXPECT_EQ(page.ToUtf8("\x98"), "\xEF\xBF\xBD");
    unsigned char byte = 0;
    EXPECT_FALSE(page.FromUnicode(0xFFFD, byte));
    std::size_t replaced = 0;
    EXPECT_EQ(page.FromUtf8("\xEF\xBF\xBD", &replaced), "?");
    EXPECT_EQ(replaced, 1u);
}

TEST(CodePage, ActiveDefaultsToWindows1252AndFollowsSetActive)
{
    // Addresses are compared, so Active must return the very object given to SetActive. The local
    // page is swapped back for Windows1252 before it is destroyed, so later tests see the default
    // again.
    EXPECT_EQ(&CodePage::Active(), &CodePage::Windows1252());
    const CodePage cyrillic(CyrillicTable());
    CodePage::SetActive(cyrillic);
    EXPECT_EQ(&CodePage::Active(), &cyrillic);
    CodePage::SetActive(CodePage::Windows1252());
    EXPECT_EQ(&CodePage::Active(), &CodePage::Windows1252());
}

struct AsciiRow {
    const char* name;
    std::string_view text;
    bool ascii;
};
// Any byte up to 0x7F passes, including NUL and DEL, and empty text is ASCII. One byte of 0x80 or
// above, anywhere, makes the result false.
constexpr AsciiRow AsciiRows[] = {
    {"empty", "", true},
    {"letters and DEL", "abc\x7F", true},
    {"NUL", "a\0b"sv, true},
    {"0x80", "ab\x80", false},
    {"0xFF first",
     "\xFF"
     "ab",
     false},
};

TEST(CodePage, IsAscii)
{
    for (const AsciiRow& row : AsciiRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsAscii(row.text), row.ascii);
    }
}

} // namespace
} // namespace Lexigraf

namespace Lexigraf {
namespace {

// Letters of each code page with their Unicode upper case, read from the system's tables.
struct SystemPageRow {
    const char* name;
    int number;
    char32_t lower;
    char32_t upper;
};
constexpr SystemPageRow SystemPageRows[] = {
    {"1250 l stroke", 1250, U'ł', U'Ł'},   {"1250 z acute", 1250, U'ź', U'Ź'},  {"1251 ya", 1251, U'я', U'Я'},
    {"1251 io", 1251, U'ё', U'Ё'},         {"1252 y diaeresis", 1252, U'ÿ', U'Ÿ'}, {"1253 omega", 1253, U'ω', U'Ω'},
    {"1254 g breve", 1254, U'ğ', U'Ğ'},    {"1257 s caron", 1257, U'š', U'Š'},  {"1258 o horn", 1258, U'ơ', U'Ơ'},
};

TEST(CodePage, SystemPagesCarryTheirLettersAndUnicodeCase)
{
    for (const SystemPageRow& row : SystemPageRows) {
        SCOPED_TRACE(row.name);
        // Each number yields a page built from the system's tables; Number must report the number
        // it was asked for.
        const CodePage& page = CodePage::Windows(row.number);
        EXPECT_EQ(page.Number(), row.number);
        unsigned char lower = 0;
        unsigned char upper = 0;
        ASSERT_TRUE(page.FromUnicode(row.lower, lower));
        ASSERT_TRUE(page.FromUnicode(row.upper, upper));
        EXPECT_EQ(page.ToUnicode(lower), row.lower);
        // Both letters must be on the page, and Upper must take the lower byte to the upper one.
        // It must leave the upper byte as it is and still fold ASCII.
        EXPECT_EQ(page.Upper(lower), upper);
        EXPECT_EQ(page.Upper(upper), upper);
        EXPECT_EQ(page.Upper('z'), 'Z');
    }
}

TEST(CodePage, SystemPagesKeepEveryDefinedByte)
{
    for (int number = 1250; number <= 1258; ++number) {
        SCOPED_TRACE(number);
        const CodePage& page = CodePage::Windows(number);
        // Windows must return the same object on each call with a given number.
        EXPECT_EQ(&CodePage::Windows(number), &page) << "built once";
        for (int b = 0; b < 256; ++b) {
            const char32_t c = page.ToUnicode(static_cast<unsigned char>(b));
            // Undefined bytes read as U+FFFD and are skipped. Every other byte must come back to
            // itself, so no two defined bytes of a page share a code point.
            if (c == 0xFFFD)
                continue;
            unsigned char back = 0;
            ASSERT_TRUE(page.FromUnicode(c, back)) << b;
            EXPECT_EQ(back, b);
        }
    }
    EXPECT_EQ(CodePage::Windows(1251).ToUnicode(0xC0), U'А');
    EXPECT_EQ(CodePage::Windows(1253).ToUnicode(0xAA), 0xFFFDu) << "undefined above 0xA0";
    // A number just below 1250 and one far outside the range both throw.
    EXPECT_THROW((void)CodePage::Windows(1249), Exception);
    EXPECT_THROW((void)CodePage::Windows(437), Exception);
}

} // namespace
} // namespace Lexigraf
