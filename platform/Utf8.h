// Utf8.h - one UTF-8 character in and out, shared by the code page and the text decoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Lexigraf {

// The longest form of one character.
inline constexpr std::size_t MaxUtf8Length = 4;

void AppendUtf8(std::string& out, char32_t c);
// Writes c at out (room for MaxUtf8Length) and returns the end.
char* PutUtf8(char* out, char32_t c) noexcept;

// Decodes the character at pos into c and moves pos past it. An invalid sequence (overlong form, surrogate,
// beyond U+10FFFF, stray or missing continuation byte) returns false with pos past its longest valid-looking
// start, at least one byte, so the next character still decodes.
bool NextUtf8(std::string_view text, std::size_t& pos, char32_t& c) noexcept;

} // namespace Lexigraf
