// UpperCase.h - the upper-case conversions that build the lists' match forms.
#pragma once

#include <cstddef>

namespace Lexigraf {

enum TpmUpperCase : unsigned char { pmuAscii, pmuAnsi, pmuUserDefined };

// In-place conversion of len bytes of text.
using TUpperFunc = void (*)(char* text, std::size_t len);

// pmuAscii: only 'a'..'z' change; pmuAnsi: the active code page's letter-case mapping;
// pmuUserDefined: the routine installed with SetUserUpperFunc, ASCII when none is installed.
[[nodiscard]] TUpperFunc GetUpperFunc(TpmUpperCase mode) noexcept;

// Installs the application-wide routine for pmuUserDefined; nullptr goes back to ASCII.
void SetUserUpperFunc(TUpperFunc func) noexcept;

void AsciiUpper(char* text, std::size_t len) noexcept;
void AnsiUpper(char* text, std::size_t len) noexcept;

} // namespace Lexigraf
