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
    for (std::size_t i = 0; i < len; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - ('a' - 'A'));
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
