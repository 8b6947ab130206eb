// UpperCase.cpp - ASCII, code-page and user-installed upper-case conversions.
#include "platform/UpperCase.h"

#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// Application-wide, like the case mode itself; set from the GUI thread only.
TUpperFunc userUpperFunc = nullptr;

} // namespace

void AsciiUpper(char* text, std::size_t len) noexcept
{
    // Branch-free, so the compiler can do many bytes at once.
    for (std::size_t i = 0; i < len; ++i) {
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
