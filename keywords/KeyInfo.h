// KeyInfo.h - the attribute head shared by keyword and start-stop entries, and the bits of its fields.
#pragma once

#include <cstdint>

namespace Lexigraf {

// Platform colour: red in the lowest byte, then green, then blue. -1 and 0x1FFFFFFF mean no colour.
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = -1;

// Options bits (keyword and start-stop entries). The last three are one choice, the positional dependency.
inline constexpr std::uint8_t MatchCase = 1;
inline constexpr std::uint8_t WholeWords = 2;
inline constexpr std::uint8_t FirstWordOfPar = 4;
inline constexpr std::uint8_t FirstNonBlank = 8;
inline constexpr std::uint8_t StartOfPar = 16;

// Style bits: the font-style bits, then the editor's highlight colours and its alternate font.
inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;
inline constexpr std::uint8_t Highlight = 16;
inline constexpr std::uint8_t AltFont = 32;

// Start-stop Flags bits.
inline constexpr std::uint8_t ParEnd = 1;
inline constexpr std::uint8_t EndAtDelimiter = 2;
inline constexpr std::uint8_t Collapsible = 4;
// An escape character as the last character of a paragraph carries a ParEnd stretch into the next one.
inline constexpr std::uint8_t ContinueAtEscape = 8;

// The first six fields of both entry kinds, in this order.
struct KeyInfo {
    std::uint8_t Options = 0;
    std::uint8_t Style = 0;
    std::int32_t ContextNum = 0;
    std::int16_t Cursor = 0;
    TColor Background = clNone;
    TColor Foreground = clNone;

    friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
};

} // namespace Lexigraf
