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
    explicit CodePage(const std::array<char32_t, 256>& toUnicode);

    static const CodePage& Windows1252();
    // The code page the program works in; Windows-1252 until SetActive is called.
    static const CodePage& Active();
    static void SetActive(const CodePage& page);
    // Changes at every SetActive: what was built for the active code page checks it cheaply.
    [[nodiscard]] static std::uint32_t ActiveSerial() noexcept { return FActiveSerial; }

    [[nodiscard]] char32_t ToUnicode(unsigned char byte) const noexcept { return FToUnicode[byte]; }
    // The byte for code point c, or nothing when the code page has none.
    [[nodiscard]] bool FromUnicode(char32_t c, unsigned char& byte) const noexcept;

    // Upper-case letter of the code page for byte b (the code page's own letter-case mapping); b when none.
    [[nodiscard]] unsigned char Upper(unsigned char byte) const noexcept { return FUpper[byte]; }

    [[nodiscard]] std::string ToUtf8(std::string_view text) const;
    [[nodiscard]] std::u16string ToUtf16(std::string_view text) const;
    // Invalid UTF-8 sequences and characters without a byte become '?'; *replaced (when given) counts them.
    [[nodiscard]] std::string FromUtf8(std::string_view utf8, std::size_t* replaced = nullptr) const;
    // Unpaired surrogates and characters without a byte become '?'; *replaced (when given) counts them.
    [[nodiscard]] std::string FromUtf16(std::u16string_view utf16, std::size_t* replaced = nullptr) const;

private:
    static inline std::uint32_t FActiveSerial = 0;
    std::array<char32_t, 256> FToUnicode;
    // (code point, byte) sorted by code point; the first byte wins when two bytes share a code point.
    std::vector<std::pair<char32_t, unsigned char>> FFromUnicode;
    std::array<unsigned char, 256> FUpper;
};

// True when every byte of text is below 128.
[[nodiscard]] bool IsAscii(std::string_view text) noexcept;

} // namespace Lexigraf
