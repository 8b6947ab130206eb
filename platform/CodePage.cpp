// CodePage.cpp - the Windows code pages from the system's iconv, their letter case, and UTF-8/UTF-16 conversion.
#include "platform/CodePage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include "platform/Exceptions.h"
#include "platform/Utf8.h"

namespace Lexigraf {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

// The system's simple (one-to-one) upper case of a character, independent of the user's locale: letters
// whose upper case is longer (ß) stay as they are.
char32_t UnicodeUpper(char32_t c)
{
    static const locale_t unicode = [] {
        // The locale is built once on first use and kept for the life of the process, so the
        // letter case does not follow the user's locale.
        const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr))
            throw Exception("the system has no C.UTF-8 locale for the letter case of the code page");
        return locale;
    }();
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
}

// Byte by byte through iconv, the state reset after each: a code page with combining marks (1255, 1258)
// holds a base letter back until the next byte, so each conversion is flushed.
std::array<char32_t, 256> SystemTable(int number)
{
    const std::string name = "CP" + std::to_string(number);
    // The converter goes from the named page to UTF-32 little-endian, so each decoded character is
    // exactly four output bytes.
    const iconv_t convert = iconv_open("UTF-32LE", name.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1))
        throw Exception("the system cannot convert from code page " + std::to_string(number));
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        char in = static_cast<char>(b);
        char* inAt = &in;
        std::size_t inLeft = 1;
        unsigned char out[8] = {};
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        // The state is reset before each byte so that a letter held back from the previous byte
        // cannot come out with this one.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        // The second call, with no input, flushes a held-back letter. The byte counts as converted
        // only when exactly four bytes came out (one character). A byte that yields nothing or two
        // characters falls back: under 0xA0 it maps to the code point of the same number, at 0xA0
        // or above to U+FFFD.
        const bool converted = iconv(convert, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
                               iconv(convert, nullptr, nullptr, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
                               outLeft == sizeof out - 4;
        if (converted)
            table[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        else
            table[b] = b < 0xA0 ? static_cast<char32_t>(b) : ReplacementChar;
    }
    iconv_close(convert);
    return table;
}

bool IsHighSurrogate(char16_t u) noexcept
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) noexcept
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// This is null until SetActive is called, and Active then falls back to Windows1252.
const CodePage* activePage = nullptr;

} // namespace

// U+FFFD never enters the reverse table, so a decoding failure (which yields U+FFFD) always becomes '?'.
CodePage::CodePage(const std::array<char32_t, 256>& toUnicode, int number) : FNumber(number), FToUnicode(toUnicode)
{
    // Every byte except those decoding to U+FFFD gets an entry, added in byte order.
    FFromUnicode.reserve(FToUnicode.size());
    for (std::size_t b = 0; b < FToUnicode.size(); ++b) {
        if (FToUnicode[b] != ReplacementChar)
            FFromUnicode.emplace_back(FToUnicode[b], static_cast<unsigned char>(b));
    }
    // The sort is stable and unique keeps the first of equal entries, so when two bytes decode to
    // the same character the lower byte wins in the reverse direction.
    std::stable_sort(FFromUnicode.begin(), FFromUnicode.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    FFromUnicode.erase(std::unique(FFromUnicode.begin(), FFromUnicode.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       FFromUnicode.end());

    // Small code points also go into FLow as 0x100 + byte, so that byte 0 is stored as nonzero:
    // 'A' at byte 0x41 is stored as 0x141, and zero means no byte.
    for (const auto& [c, b] : FFromUnicode) {
        if (c < FLow.size())
            FLow[c] = static_cast<std::uint16_t>(0x100 + b);
    }

    // A letter becomes upper case only when the code page has a byte for the upper-case letter.
    for (std::size_t b = 0; b < FUpper.size(); ++b) {
        // The upper-case mapping is taken from the system's Unicode case and then mapped back
        // through this page; a byte whose upper case has no byte here maps to itself.
        const char32_t upperChar = UnicodeUpper(FToUnicode[b]);
        unsigned char upper = 0;
        const bool found = upperChar != FToUnicode[b] && FromUnicode(upperChar, upper);
        FUpper[b] = found ? upper : static_cast<unsigned char>(b);
    }
}

const CodePage& CodePage::Windows(int number)
{
    // Any number outside 1250 to 1258 throws before anything is built.
    if (number < 1250 || number > 1258)
        throw Exception("there is no Windows code page " + std::to_string(number));
    // Built once each and never freed: the active page and what was built for it keep pointing at them.
    static std::mutex guard;
    static std::map<int, std::unique_ptr<const CodePage>> pages;
    const std::lock_guard<std::mutex> lock(guard);
    // operator[] inserts an empty pointer first. If SystemTable throws, the entry stays empty and
    // a later call tries again; the lock makes concurrent first calls build the page only once.
    std::unique_ptr<const CodePage>& page = pages[number];
    if (!page)
        page = std::make_unique<const CodePage>(SystemTable(number), number);
    return *page;
}

const CodePage& CodePage::Active()
{
    return activePage != nullptr ? *activePage : Windows1252();
}

void CodePage::SetActive(const CodePage& page)
{
    activePage = &page;
    // The serial is incremented on every call, even when the same page is set again.
    ++FActiveSerial;
}

bool CodePage::FromUnicode(char32_t c, unsigned char& byte) const noexcept
{
    // Code points below FLow's size are answered from FLow alone; all others are found by binary
    // search in the sorted FFromUnicode.
    if (c < FLow.size()) {
        byte = static_cast<unsigned char>(FLow[c]);
        return FLow[c] != 0;
    }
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
    // The reservation is a lower bound, since each byte becomes at least one UTF-8 byte.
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
            // A character above U+FFFF becomes a surrogate pair: 0x1F600 - 0x10000 = 0xF600 gives
            // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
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
    // The string is moved out, so each writer is finished once. The count is reported only when
    // replaced is non-null.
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
    char32_t c = 0;
    while (pos < utf8.size())
        out.Put(NextUtf8(utf8, pos, c) ? c : ReplacementChar);
    return out.Finish(replaced);
}

std::string CodePage::FromUtf16(std::u16string_view utf16, std::size_t* replaced) const
{
    ByteWriter out(*this, utf16.size());
    for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
        const char16_t unit = utf16[pos];
        char32_t c = unit;
        // Only a high surrogate directly followed by a low one is combined, and both units are
        // consumed. A lone surrogate of either kind becomes U+FFFD and so a counted '?'.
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
    // An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

} // namespace Lexigraf
