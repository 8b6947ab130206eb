// TextDecoderTest.cpp - what each encoding reads into the code page, the characters kept beside it, and errors.
#include "platform/TextDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace Lexigraf {
namespace {

using namespace std::string_view_literals;

// Collects every entry that Span(0, length) yields as an (offset, char) pair, so a row can compare
// it with a plain vector literal; callers pass a length longer than any test text.
std::vector<std::pair<std::int64_t, char32_t>> All(const ForeignChars& foreign, std::int64_t length)
{
    std::vector<std::pair<std::int64_t, char32_t>> all;
    for (const ForeignChar& c : foreign.Span(0, length))
        all.emplace_back(c.Offset, c.Char);
    return all;
}

// One decoding case: the input bytes, the encoding asked for, the target page, and what should
// come out.
struct DecodeRow {
    const char* name;
    const char* encoding;
    int page;
    std::string_view bytes;
    // Each character the page lacks appears here as '?', and its real character is kept in
    // foreign.
    std::string_view text;        // in the page
    const char* readAs;           // TextEncodingName of what it was read as
    // True when the input began with a byte order mark, which the decoded text leaves out.
    bool bom;
    // Offsets count positions in the decoded text, with CR LF as one position: in "a\r\nb\r\n?"
    // the '?' is byte 6 but position 4.
    std::vector<std::pair<std::int64_t, char32_t>> foreign;
};

// With "auto", input that is valid UTF-8 is read as UTF-8, but pure ASCII and invalid UTF-8 are
// reported as the page itself. A byte order mark overrides both.
const DecodeRow DecodeRows[] = {
    {"ascii stays as it is", "auto", 1252, "(println 1)", "(println 1)", "cp1252", false, {}},
    {"auto utf-8", "auto", 1252, "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e", "utf-8", false, {}},
    {"auto utf-8 keeps what the page lacks", "auto", 1252, "\"\xE6\x97\xA5\xE6\x9C\xAC\"", "\"??\"", "utf-8", false,
     {{1, U'日'}, {2, U'本'}}},
    {"CR LF is one position", "auto", 1252, "a\r\nb\r\n\xE6\x97\xA5", "a\r\nb\r\n?", "utf-8", false, {{4, U'日'}}},
    {"lone CR and LF are one each", "auto", 1252, "\r\r\n\n\xE6\x97\xA5", "\r\r\n\n?", "utf-8", false, {{3, U'日'}}},
    {"auto invalid utf-8 is the page's bytes", "auto", 1252, "caf\xE9 \xC3\xA9", "caf\xE9 \xC3\xA9", "cp1252", false, {}},
    {"utf-8 bom decides", "auto", 1252, "\xEF\xBB\xBFx", "x", "utf-8", true, {}},
    {"utf-16le bom", "auto", 1251, "\xFF\xFE\x1F\x04\x40\x04", "\xCF\xF0", "utf-16le", true, {}},
    {"utf-16be bom with a pair", "auto", 1252, "\xFE\xFF\x00" "a\xD8\x3D\xDE\x00"sv, "a?", "utf-16be", true,
     {{1, 0x1F600}}},
    {"named utf-16le without bom", "utf-16le", 1252, "h\0i\0"sv, "hi", "utf-16le", false, {}},
    {"cp1251 into 1252", "cp1251", 1252, "\xDF\xE7", "??", "cp1251", false, {{0, U'Я'}, {1, U'з'}}},
    {"cp1252 into 1250", "cp1252", 1250, "\xE9\xDF", "\xE9\xDF", "cp1252", false, {}},
    {"the page's own bytes", "cp1250", 1250, "\xB3\xF3\x64\x9F", "\xB3\xF3\x64\x9F", "cp1250", false, {}},
};

TEST(TextDecoder, Rows)
{
    for (const DecodeRow& row : DecodeRows) {
        SCOPED_TRACE(row.name);
        const CodePage& page = CodePage::Windows(row.page);
        // "in" is the source name that error messages begin with, as in BadRows.
        const DecodedText decoded = DecodeText(row.bytes, *TextEncodingNamed(row.encoding), page, "in");
        EXPECT_EQ(decoded.Text(row.bytes), row.text);
        // For "auto" this is the name of the encoding it settled on, resolved against the page.
        EXPECT_EQ(TextEncodingName(decoded.Encoding, page), row.readAs);
        EXPECT_EQ(decoded.Encoding.Bom, row.bom);
        EXPECT_EQ(All(decoded.Foreign, 1000), row.foreign);
        // Written back in the encoding read, the text is the bytes it came from.
        EXPECT_EQ(EncodeText(decoded.Text(row.bytes), decoded.Foreign, decoded.Encoding, page), row.bytes);
    }
}

// message is the exact what() text, as source:line:column followed by the reason.
struct BadRow {
    const char* name;
    const char* encoding;
    std::string_view bytes;
    const char* message;
};
const BadRow BadRows[] = {
    {"utf-8 stray byte on line 2", "utf-8", "ab\n\xC3\xA9x\xFFy", "in:2:3: not valid UTF-8 (byte 0xFF)"},
    {"utf-8 after CR LF", "utf-8", "a\r\n\xE6\x97\xA5\xE6\x97", "in:2:2: not valid UTF-8 (byte 0xE6)"},
    {"utf-8 overlong", "utf-8", "\xC0\xAF", "in:1:1: not valid UTF-8 (byte 0xC0)"},
    {"utf-8 after a bom", "auto", "\xEF\xBB\xBFok\x80", "in:1:3: not valid UTF-8 (byte 0x80)"},
    {"utf-16le lone surrogate", "utf-16le", "a\0\n\0b\0\x00\xDC"sv,
     "in:2:2: not valid UTF-16LE (unpaired surrogate 0xDC00)"},
    {"utf-16be odd length", "utf-16be", "\0a\0"sv, "in:1:2: not valid UTF-16BE (a lone byte at the end)"},
};

// A row passes only if DecodeText throws Exception with the expected text; returning normally is
// reported as a failure.
TEST(TextDecoder, NamedEncodingRefusesBadBytesWithLineAndColumn)
{
    for (const BadRow& row : BadRows) {
        SCOPED_TRACE(row.name);
        try {
            (void)DecodeText(row.bytes, *TextEncodingNamed(row.encoding), CodePage::Windows1252(), "in");
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

// Names round-trip exactly through TextEncodingNamed and TextEncodingName. Matching is
// case-sensitive, and cp1250 and cp1258 are accepted while cp125 and cp1259 are not.
TEST(TextDecoder, EncodingNames)
{
    for (const char* name : {"auto", "utf-8", "utf-16le", "utf-16be", "cp1250", "cp1258"}) {
        SCOPED_TRACE(name);
        const std::optional<TextEncoding> encoding = TextEncodingNamed(name);
        ASSERT_TRUE(encoding);
        EXPECT_EQ(TextEncodingName(*encoding, CodePage::Windows1252()), name);
    }
    for (const char* name : {"", "utf8", "UTF-8", "cp1259", "cp125", "latin1"})
        EXPECT_FALSE(TextEncodingNamed(name)) << name;
}

// FollowEdit(4, 2, 3, ...) replaces the two positions from 4 with three. 'b' at 5 falls inside and
// is dropped, inserted offsets are relative to 4, and later entries shift by 3 - 2 = 1.
TEST(ForeignChars, FollowEditMovesDropsAndInserts)
{
    ForeignChars chars;
    chars.Append(2, U'a');
    chars.Append(5, U'b');
    chars.Append(9, U'c');
    chars.FollowEdit(4, 2, 3, {{0, U'x'}, {2, U'y'}}); // 'b' deleted, 'x' at 4, 'y' at 6, 'c' to 10
    EXPECT_EQ(All(chars, 100), (std::vector<std::pair<std::int64_t, char32_t>>{
                                   {2, U'a'}, {4, U'x'}, {6, U'y'}, {10, U'c'}}));
    EXPECT_EQ(chars.At(6), U'y');
    // At gives an empty result where no foreign character sits.
    EXPECT_FALSE(chars.At(5));
    EXPECT_EQ(chars.Within(3, 4).size(), 2u);
    // Within(3, 4) covers 'x' at 4 and 'y' at 6, with offsets relative to its start: 6 - 3 = 3.
    EXPECT_EQ(chars.Within(3, 4)[1].Offset, 3);
    // Deleting positions 0 to 2 drops 'a' at 2 and moves the rest back by 3: 4 to 1, 6 to 3, 10 to
    // 7.
    chars.FollowEdit(0, 3, 0, {});
    EXPECT_EQ(All(chars, 100), (std::vector<std::pair<std::int64_t, char32_t>>{{1, U'x'}, {3, U'y'}, {7, U'c'}}));
}

} // namespace
} // namespace Lexigraf
