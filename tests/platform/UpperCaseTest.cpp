// UpperCaseTest.cpp - ASCII, code-page and user-defined upper-case conversions.
#include "platform/UpperCase.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace Lexigraf {
namespace {

using namespace std::string_view_literals;

// Runs the conversion in place on a copy, passing its length, so the caller's text stays as it
// was.
std::string Converted(TUpperFunc func, std::string_view text)
{
    std::string buffer(text);
    func(buffer.data(), buffer.size());
    return buffer;
}

// ascii is the expected result of the pmuAscii routine, ansi that of pmuAnsi under Windows-1252.
struct UpperRow {
    const char* name;
    std::string_view text;
    std::string_view ascii;
    std::string_view ansi;
};
// The last row needs the sv literal: a plain literal would stop at the NUL, and the row checks
// that bytes past it are still converted.
constexpr UpperRow UpperRows[] = {
    {"ascii letters", "abc xyz", "ABC XYZ", "ABC XYZ"},
    {"neighbours of the letter ranges", "@[`{", "@[`{", "@[`{"},
    {"a grave", "\xE0", "\xE0", "\xC0"},
    {"thorn", "\xFE", "\xFE", "\xDE"},
    {"y diaeresis to 0x9F", "\xFF", "\xFF", "\x9F"},
    {"s caron", "\x9A", "\x9A", "\x8A"},
    {"oe ligature", "\x9C", "\x9C", "\x8C"},
    {"z caron", "\x9E", "\x9E", "\x8E"},
    {"sharp s stays", "\xDF", "\xDF", "\xDF"},
    {"micro stays", "\xB5", "\xB5", "\xB5"},
    {"division sign stays", "\xF7", "\xF7", "\xF7"},
    {"f hook stays", "\x83", "\x83", "\x83"},
    {"upper case stays", "A\xC0\x8A", "A\xC0\x8A", "A\xC0\x8A"},
    {"length, not NUL, ends the text", "a\0b"sv, "A\0B"sv, "A\0B"sv},
};

TEST(UpperCase, AsciiAndAnsiRows)
{
    for (const UpperRow& row : UpperRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Converted(GetUpperFunc(pmuAscii), row.text), row.ascii);
        EXPECT_EQ(Converted(GetUpperFunc(pmuAnsi), row.text), row.ansi);
    }
}

// Walks all 256 bytes. ASCII and Latin-1 lower-case letters must drop by 0x20 (0xE0 becomes 0xC0),
// with 0xF7 left out of that range. The four bytes with irregular upper cases are checked by the
// rows instead, and every other byte must stay unchanged.
TEST(UpperCase, AnsiChangesOnlyLettersOfWindows1252)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const bool asciiLower = b >= 'a' && b <= 'z';
        const bool latin1Lower = b >= 0xE0 && b <= 0xFE && b != 0xF7;
        const bool extraLower = b == 0x9A || b == 0x9C || b == 0x9E || b == 0xFF;
        const std::string text(1, static_cast<char>(b));
        const std::string upper = Converted(AnsiUpper, text);
        if (asciiLower || latin1Lower) {
            EXPECT_EQ(static_cast<unsigned char>(upper[0]), b - 0x20);
        } else if (!extraLower) {
            EXPECT_EQ(upper, text);
        }
    }
}

// Restores the application-wide settings a test changes, also when it fails half-way.
class UpperCaseSettings : public ::testing::Test {
protected:
    // The fixture's destructor runs after a failed assertion too, so later tests start with no
    // user routine and Windows-1252 active.
    ~UpperCaseSettings() override
    {
        SetUserUpperFunc(nullptr);
        CodePage::SetActive(CodePage::Windows1252());
    }
};

// Turning every byte into 'X' makes its effect impossible to mistake for any upper-casing.
void AllToX(char* text, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i)
        text[i] = 'X';
}

TEST_F(UpperCaseSettings, UserDefinedRoutineInstalledAndRemoved)
{
    // With nothing installed, pmuUserDefined behaves as ASCII: 0xE0 is left as it is.
    EXPECT_EQ(Converted(GetUpperFunc(pmuUserDefined), "ab\xE0"), "AB\xE0") << "ASCII while none is installed";

    SetUserUpperFunc(AllToX);
    // The installed pointer itself is handed back, not a wrapper.
    EXPECT_EQ(GetUpperFunc(pmuUserDefined), &AllToX);
    EXPECT_EQ(Converted(GetUpperFunc(pmuUserDefined), "ab"), "XX");
    // Installing a user routine leaves the ASCII and ANSI modes as they were.
    EXPECT_EQ(Converted(GetUpperFunc(pmuAscii), "ab"), "AB");
    EXPECT_EQ(Converted(GetUpperFunc(pmuAnsi), "ab"), "AB");

    SetUserUpperFunc(nullptr);
    EXPECT_EQ(Converted(GetUpperFunc(pmuUserDefined), "ab\xE0"), "AB\xE0");
}

TEST_F(UpperCaseSettings, AnsiFollowsTheActiveCodePage)
{
    // Bytes below 0xC0 map to themselves, and 0xC0 to 0xFF map to U+0410 onward. So 0xFF becomes
    // 0x0410 + 0x3F = U+044F and 0xDF becomes U+042F, and AnsiUpper has to go through these
    // characters of the active page.
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = b < 0xC0 ? static_cast<char32_t>(b) : static_cast<char32_t>(0x0410 + (b - 0xC0));
    const CodePage cyrillic(table);
    CodePage::SetActive(cyrillic);
    // 0xFF is cyrillic ya here (upper case 0xDF), y diaeresis (upper case 0x9F) in Windows-1252.
    EXPECT_EQ(Converted(AnsiUpper, "a\xFF"), "A\xDF");
    // Switching back shows the mapping is looked up at each call, not fixed when first used.
    CodePage::SetActive(CodePage::Windows1252());
    EXPECT_EQ(Converted(AnsiUpper, "a\xFF"), "A\x9F");
}

} // namespace
} // namespace Lexigraf

namespace Lexigraf {
namespace {

// The ASCII conversion works on eight bytes at a time; every byte value must come out the same at every
// place in the word and in the tail.
TEST(AsciiUpper, EveryByteAtEveryPlace)
{
    // 19 bytes give two 8-byte words and a 3-byte tail, so the places 0 to 18 reach every position
    // of a word and of the tail.
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < 19; ++place) {
            std::string text(19, 'q');
            text[place] = static_cast<char>(value);
            AsciiUpper(text.data(), text.size());
            const char expected = value >= 'a' && value <= 'z' ? static_cast<char>(value - 32) : static_cast<char>(value);
            ASSERT_EQ(text[place], expected) << "byte " << value << " at " << place;
            // The next byte, wrapping to 0, must still become 'Q', so a byte at one place neither
            // disturbs nor skips its neighbour.
            ASSERT_EQ(text[(place + 1) % 19], 'Q');
        }
    }
}

} // namespace
} // namespace Lexigraf
