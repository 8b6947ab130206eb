// Utf8.cpp - encoding and strict decoding of one UTF-8 character.
#include "platform/Utf8.h"

namespace Lexigraf {

// Picks the shortest form by range and fills the low six bits of each continuation byte from the
// right. For example, U+20AC is below 0x10000 and becomes E2 82 AC: 0x20AC >> 12 = 2, (0x20AC >>
// 6) & 0x3F = 0x02, 0x20AC & 0x3F = 0x2C.
char* PutUtf8(char* out, char32_t c) noexcept
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // MaxUtf8Length bytes hold the longest branch of PutUtf8, and the returned end pointer gives
    // how many of them to append.
    char form[MaxUtf8Length];
    out.append(form, PutUtf8(form, c));
}

bool NextUtf8(std::string_view text, std::size_t& pos, char32_t& c) noexcept
{
    // The caller must have pos < text.size(). pos moves past the lead before it is checked, so a
    // bad lead consumes exactly one byte.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    c = lead;
    if (lead < 0x80)
        return true;
    int trail = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong two-byte forms and are refused. F5 and above, and a
    // stray 80..BF continuation byte, fall to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // below: overlong
        if (lead == 0xED)
            high = 0x9F; // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // below: overlong
        if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return false;
    }
    // Only the first trail byte gets the narrowed range, and later ones are reset to 80..BF. On a
    // failure pos stays on the offending byte, so it is read as the next lead: for E0 9F, 9F is
    // below A0, so the result is false with pos at 9F.
    for (int i = 0; i < trail; ++i) {
        if (pos >= text.size())
            return false;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < low || byte > high)
            return false;
        // For example, C3 A9 gives c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (byte & 0x3F);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    return true;
}

} // namespace Lexigraf
