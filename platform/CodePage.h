// CodePage.h - the program's single-byte code page and its conversions to UTF-8 and UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lexigraf {

// Lists and texts are 8-bit text in one code page (Windows-1252 unless the program installs another).
// A character with no byte in the code page becomes '?'; the conversions count those so the caller can say so.
class CodePage {
public:
    // toUnicode[b] is the code point of byte b; 0xFFFD marks a byte the code page leaves undefined.
    // number names the code page (1252 for Windows-1252), 0 for one of the program's own.
    explicit CodePage(const std::array<char32_t, 256>& toUnicode, int number = 0);

    // Windows-125x for number 1250 to 1258, its table read from the system's iconv on first use. A byte
    // below 0xA0 the code page leaves undefined stands for the C1 control of the same value, as Windows'
    // best-fit conversion has it, so those survive a round trip; one above is undefined (0xFFFD). Raises
    // Exception for another number or when the system cannot convert from the code page.
    static const CodePage& Windows(int number);
    static const CodePage& Windows1252() { return Windows(1252); }
    // The code page the program works in; Windows-1252 until SetActive is called.
    static const CodePage& Active();
    static void SetActive(const CodePage& page);
    // Changes at every SetActive: what was built for the active code page checks it cheaply.
    [[nodiscard]] static std::uint32_t ActiveSerial() noexcept { return FActiveSerial; }

    [[nodiscard]] int Number() const noexcept { return FNumber; }
    [[nodiscard]] char32_t ToUnicode(unsigned char byte) const noexcept { return FToUnicode[byte]; }
    // The byte for code point c, or nothing when the code page has none.
    [[nodiscard]] bool FromUnicode(char32_t c, unsigned char& byte) const noexcept;

    // Upper-case letter of the code page for byte b: the Unicode upper case of its character, when the code
    // page has a byte for it; b otherwise.
    [[nodiscard]] unsigned char Upper(unsigned char byte) const noexcept { return FUpper[byte]; }

    [[nodiscard]] std::string ToUtf8(std::string_view text) const;
    [[nodiscard]] std::u16string ToUtf16(std::string_view text) const;
    // Invalid UTF-8 sequences and characters without a byte become '?'; *replaced (when given) counts them.
    [[nodiscard]] std::string FromUtf8(std::string_view utf8, std::size_t* replaced = nullptr) const;
    // Unpaired surrogates and characters without a byte become '?'; *replaced (when given) counts them.
    [[nodiscard]] std::string FromUtf16(std::u16string_view utf16, std::size_t* replaced = nullptr) const;

private:
    static inline std::uint32_t FActiveSerial = 0;
    int FNumber = 0;
    std::array<char32_t, 256> FToUnicode;
    // (code point, byte) sorted by code point; the first byte wins when two bytes share a code point.
    std::vector<std::pair<char32_t, unsigned char>> FFromUnicode;
    std::array<unsigned char, 256> FUpper;
    // FromUnicode of the characters below U+0800 (the two-byte UTF-8 forms), looked up directly: 256 + byte,
    // or 0 for none.
    std::array<std::uint16_t, 0x800> FLow{};
};

// True when every byte of text is below 128.
[[nodiscard]] bool IsAscii(std::string_view text) noexcept;

} // namespace Lexigraf
