// UpperCase.cpp - ASCII, code-page and user-installed upper-case conversions.
#include "platform/UpperCase.h"

#include <cstdint>
#include <cstring>

#include "platform/CodePage.h"

namespace Lexigraf {

// Upper-cases text in place. AsciiUpper changes only 'a'..'z', eight bytes at a time, and
// AnsiUpper maps each byte through the active code page's Upper. UpperTable runs any TUpperFunc
// over the 256 byte values, so entry c holds c's upper-case form. SetUserUpperFunc stores a
// function in Detail::UserUpperFunc.
void AsciiUpper(char* text, std::size_t len) noexcept
{
    // Eight bytes at a time: bit 7 of each byte of mask marks 'a'..'z', and 0x80 >> 2 is the case bit.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text + i, 8);
        // Clearing bit 7 keeps each sum below 0x100, so no carry crosses bytes. Example: for 'q'
        // (0x71), 0x90 against 0x76 marks it, and 0x71 ^ 0x20 is 0x51, 'Q'.
        const std::uint64_t low7 = x & (0x7F * Ones);
        const std::uint64_t fromA = low7 + (0x80 - 'a') * Ones;
        const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;
        // & ~x drops bytes of 0x80 and above, such as 0xE1, whose low seven bits look like 'a'.
        const std::uint64_t mask = (fromA ^ pastZ) & ~x & (0x80 * Ones);
        x ^= mask >> 2;
        std::memcpy(text + i, &x, 8);
    }
    for (; i < len; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
    }
}

void AnsiUpper(char* text, std::size_t len) noexcept
{
    const CodePage& page = CodePage::Active();
    for (std::size_t i = 0; i < len; ++i)
        text[i] = static_cast<char>(page.Upper(static_cast<unsigned char>(text[i])));
}

std::array<unsigned char, 256> UpperTable(TUpperFunc upper)
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    upper(reinterpret_cast<char*>(table.data()), table.size());
    return table;
}

void SetUserUpperFunc(TUpperFunc func) noexcept
{
    Detail::UserUpperFunc = func;
}

} // namespace Lexigraf
