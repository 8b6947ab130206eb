// UpperCase.h - the upper-case conversions that build the lists' match forms.
#pragma once

#include <array>
#include <cstddef>

namespace Lexigraf {

enum TpmUpperCase : unsigned char { pmuAscii, pmuAnsi, pmuUserDefined };

// In-place conversion of len bytes of text.
using TUpperFunc = void (*)(char* text, std::size_t len);

void AsciiUpper(char* text, std::size_t len) noexcept;
void AnsiUpper(char* text, std::size_t len) noexcept;

// Installs the application-wide routine for pmuUserDefined; nullptr goes back to ASCII.
void SetUserUpperFunc(TUpperFunc func) noexcept;

namespace Detail {
// Application-wide, like the case mode itself; set from the GUI thread only.
inline TUpperFunc UserUpperFunc = nullptr;
} // namespace Detail

// pmuAscii: only 'a'..'z' change; pmuAnsi: the active code page's letter-case mapping;
// pmuUserDefined: the routine installed with SetUserUpperFunc, ASCII when none is installed. Asked at every
// search, so it is inline.
[[nodiscard]] inline TUpperFunc GetUpperFunc(TpmUpperCase mode) noexcept
{
    switch (mode) {
    case pmuAnsi:
        return AnsiUpper;
    case pmuUserDefined:
        return Detail::UserUpperFunc != nullptr ? Detail::UserUpperFunc : AsciiUpper;
    case pmuAscii:
        break;
    }
    return AsciiUpper;
}

// Whether the conversion maps each byte on its own, as a byte table does: the built-in ones do; a user
// routine need not, so data derived byte by byte never stands in for it.
[[nodiscard]] constexpr bool IsByteTable(TpmUpperCase mode) noexcept
{
    return mode == pmuAscii || mode == pmuAnsi;
}

// The upper case of every byte under the conversion, by byte.
[[nodiscard]] std::array<unsigned char, 256> UpperTable(TUpperFunc upper);

} // namespace Lexigraf
