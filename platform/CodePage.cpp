// CodePage.cpp - Windows-1252, the upper-case table derived from a code page, and UTF-8/UTF-16 conversion.
#include "platform/CodePage.h"

#include <algorithm>

namespace Lexigraf {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

// Simple (one-to-one) upper-case mappings of the letters single-byte code pages carry: Latin-1,
// Latin Extended-A, basic Greek and Cyrillic. Letters whose upper case is longer (ß) are absent.
struct CaseRange {
    char32_t First;
    char32_t Last;
    int Delta;
    bool EveryOther; // Only First, First+2, ... are lower case: upper and lower alternate.
};
constexpr CaseRange UpperRanges[] = {
    {0x0061, 0x007A, -32, false},  {0x00E0, 0x00F6, -32, false},    {0x00F8, 0x00FE, -32, false},
    {0x00FF, 0x00FF, 0x79, false}, {0x0101, 0x012F, -1, true},      {0x0131, 0x0131, -0xE8, false},
    {0x0133, 0x0137, -1, true},    {0x013A, 0x0148, -1, true},      {0x014B, 0x0177, -1, true},
    {0x017A, 0x017E, -1, true},    {0x017F, 0x017F, -0x12C, false}, {0x03AC, 0x03AC, -38, false},
    {0x03AD, 0x03AF, -37, false},  {0x03B1, 0x03C1, -32, false},    {0x03C2, 0x03C2, -31, false},
    {0x03C3, 0x03CB, -32, false},  {0x03CC, 0x03CC, -64, false},    {0x03CD, 0x03CE, -63, false},
    {0x0430, 0x044F, -32, false},  {0x0450, 0x045F, -80, false},    {0x0491, 0x0491, -1, false},
};

char32_t SimpleUpper(char32_t c) noexcept
{
    for (const CaseRange& range : UpperRanges) {
        if (c < range.First || c > range.Last)
            continue;
        if (range.EveryOther && (c - range.First) % 2 != 0)
            return c;
        return static_cast<char32_t>(static_cast<int>(c) + range.Delta);
    }
    return c;
}

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls
// of the same value, as Windows' best-fit conversion does, so every byte survives a round trip.
constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::array<char32_t, 256> Windows1252Table()
{
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char32_t>(b);
    std::copy(Windows1252High.begin(), Windows1252High.end(), table.begin() + 0x80);
    return table;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at pos and moves pos past it. An invalid sequence (overlong form, surrogate,
// beyond U+10FFFF, stray or missing continuation byte) gives ReplacementChar and consumes its longest
// valid-looking start, at least one byte, so the next character still decodes.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int trail = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // below: overlong
        if (lead == 0xED)
            high = 0x9F; // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // below: overlong
        if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return ReplacementChar;
    }
    for (int i = 0; i < trail; ++i) {
        if (pos >= text.size())
            return ReplacementChar;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < low || byte > high)
            return ReplacementChar;
        c = (c << 6) | (byte & 0x3F);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

bool IsHighSurrogate(char16_t u) noexcept
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) noexcept
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

const CodePage* activePage = nullptr;

} // namespace

// U+FFFD never enters the reverse table, so a decoding failure (which yields U+FFFD) always becomes '?'.
CodePage::CodePage(const std::array<char32_t, 256>& toUnicode) : FToUnicode(toUnicode)
{
    FFromUnicode.reserve(FToUnicode.size());
    for (std::size_t b = 0; b < FToUnicode.size(); ++b) {
        if (FToUnicode[b] != ReplacementChar)
            FFromUnicode.emplace_back(FToUnicode[b], static_cast<unsigned char>(b));
    }
    std::stable_sort(FFromUnicode.begin(), FFromUnicode.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    FFromUnicode.erase(std::unique(FFromUnicode.begin(), FFromUnicode.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       FFromUnicode.end());

    // A letter becomes upper case only when the code page has a byte for the upper-case letter.
    for (std::size_t b = 0; b < FUpper.size(); ++b) {
        const char32_t upperChar = SimpleUpper(FToUnicode[b]);
        unsigned char upper = 0;
        const bool found = upperChar != FToUnicode[b] && FromUnicode(upperChar, upper);
        FUpper[b] = found ? upper : static_cast<unsigned char>(b);
    }
}

const CodePage& CodePage::Windows1252()
{
    static const CodePage page(Windows1252Table());
    return page;
}

const CodePage& CodePage::Active()
{
    return activePage != nullptr ? *activePage : Windows1252();
}

void CodePage::SetActive(const CodePage& page)
{
    activePage = &page;
    ++FActiveSerial;
}

bool CodePage::FromUnicode(char32_t c, unsigned char& byte) const noexcept
{
    const auto it = std::lower_bound(FFromUnicode.begin(), FFromUnicode.end(), c,
                                     [](const auto& entry, char32_t value) { return entry.first < value; });
    if (it == FFromUnicode.end() || it->first != c)
        return false;
    byte = it->second;
    return true;
}

std::string CodePage::ToUtf8(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::u16string CodePage::ToUtf16(std::string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const char32_t c = ToUnicode(static_cast<unsigned char>(ch));
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

namespace {

// Collects the code-page bytes of decoded characters; a character without one becomes '?' and is counted.
class ByteWriter {
public:
    ByteWriter(const CodePage& page, std::size_t sizeHint) : FPage(page) { FOut.reserve(sizeHint); }
    void Put(char32_t c)
    {
        unsigned char byte = 0;
        if (FPage.FromUnicode(c, byte)) {
            FOut += static_cast<char>(byte);
        } else {
            FOut += '?';
            ++FMisses;
        }
    }
    std::string Finish(std::size_t* replaced)
    {
        if (replaced != nullptr)
            *replaced = FMisses;
        return std::move(FOut);
    }

private:
    const CodePage& FPage;
    std::string FOut;
    std::size_t FMisses = 0;
};

} // namespace

std::string CodePage::FromUtf8(std::string_view utf8, std::size_t* replaced) const
{
    ByteWriter out(*this, utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        out.Put(DecodeUtf8(utf8, pos));
    return out.Finish(replaced);
}

std::string CodePage::FromUtf16(std::u16string_view utf16, std::size_t* replaced) const
{
    ByteWriter out(*this, utf16.size());
    for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
        const char16_t unit = utf16[pos];
        char32_t c = unit;
        if (IsHighSurrogate(unit) && pos + 1 < utf16.size() && IsLowSurrogate(utf16[pos + 1])) {
            c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
            ++pos;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            c = ReplacementChar;
        }
        out.Put(c);
    }
    return out.Finish(replaced);
}

bool IsAscii(std::string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

} // namespace Lexigraf
