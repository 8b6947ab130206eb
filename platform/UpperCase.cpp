// UpperCase.cpp - ASCII, code-page and user-installed upper-case conversions.
#include "platform/UpperCase.h"

#include <cstdint>
#include <cstring>

#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// Application-wide, like the case mode itself; set from the GUI thread only.
TUpperFunc userUpperFunc = nullptr;

} // namespace

void AsciiUpper(char* text, std::size_t len) noexcept
{
    // Eight bytes at a time: bit 7 of each byte of mask marks 'a'..'z', and 0x80 >> 2 is the case bit.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text + i, 8);
        const std::uint64_t low7 = x & (0x7F * Ones);
        const std::uint64_t fromA = low7 + (0x80 - 'a') * Ones;
        const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;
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

TUpperFunc GetUpperFunc(TpmUpperCase mode) noexcept
{
    switch (mode) {
    case pmuAnsi:
        return AnsiUpper;
    case pmuUserDefined:
        return userUpperFunc != nullptr ? userUpperFunc : AsciiUpper;
    case pmuAscii:
        break;
    }
    return AsciiUpper;
}

void SetUserUpperFunc(TUpperFunc func) noexcept
{
    userUpperFunc = func;
}

} // namespace Lexigraf
