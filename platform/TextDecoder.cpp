// TextDecoder.cpp - reading UTF-8, UTF-16 and the Windows code pages into the code page worked in, and back.
#include "platform/TextDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lexigraf {

namespace {

// Turns a text's bytes into the working code page's bytes and back. DecodeText first strips a
// byte-order mark that the requested form allows. Auto then tries UTF-8 from the first non-ASCII
// byte and otherwise keeps the bytes as the page's own. Named UTF-8 and UTF-16 throw a line:column
// message through PlaceOf and RejectText, and another Windows code page goes through Unicode. Each
// converting path feeds code points into a PageWriter, which records characters the page lacks as
// '?' plus a ForeignChars entry. EncodeText reverses this, restoring those characters by position.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";

// Bit 7 of each of eight bytes: a word ANDed with it is nonzero exactly when one of its bytes is
// 0x80 or above.
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// The first byte of 0x80 or above, or text.size(). ASCII text is the common case and is looked at whole:
// 64 bytes a step where the vector unit is there, then eight.
std::size_t FirstNonAscii(std::string_view text) noexcept
{
    std::size_t at = 0;
#if defined(__SSE2__)
    // Four unaligned 16-byte loads ORed together keep any high bit; on a hit, the loops below find
    // the exact byte inside the block.
    for (; at + 64 <= text.size(); at += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(text.data() + at);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if ((word & HighBits) != 0)
            break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

std::string_view FormName(TextForm form) noexcept
{
    switch (form) {
    case TextForm::Utf8:
        return "UTF-8";
    case TextForm::Utf16LE:
        return "UTF-16LE";
    case TextForm::Utf16BE:
        return "UTF-16BE";
    case TextForm::Auto:
    case TextForm::CodePageBytes:
        break;
    }
    return "text";
}

// Characters go in as code points and come out as the code page's bytes; a character without a byte is
// "?" and remembered at its byte offset, turned into a position once the text is whole.
class PageWriter {
public:
    PageWriter(const CodePage& page, std::size_t sizeHint) : FPage(page) { FOut.reserve(sizeHint); }

    void PutAscii(std::string_view ascii) { FOut.append(ascii); }
    void Put(char32_t c)
    {
        unsigned char byte = 0;
        // Code points below 0x80 are written as the same byte without asking the page.
        if (c < 0x80) {
            FOut += static_cast<char>(c);
        } else if (FPage.FromUnicode(c, byte)) {
            FOut += static_cast<char>(byte);
        } else {
            // The offset is taken before '?' is appended, so it is that '?''s index.
            FForeign.push_back({static_cast<std::int64_t>(FOut.size()), c});
            FOut += '?';
        }
    }

    DecodedText Finish(TextEncoding encoding)
    {
        DecodedText decoded;
        // Unchanged false tells callers to take Bytes rather than the input.
        decoded.Unchanged = false;
        decoded.Encoding = encoding;
        // Each CR LF before a character counts one position less than its bytes.
        std::int64_t pairs = 0;
        std::size_t scanned = 0;
        for (const ForeignChar& c : FForeign) {
            const auto at = static_cast<std::size_t>(c.Offset);
            // Counts the CR LF pairs that end before the '?', resuming after the previous '?' so
            // each pair counts once. Example: 'a', CR, LF, '?' has the '?' at byte 3 with one pair
            // before it, giving position 2.
            for (std::size_t cr = FOut.find('\r', scanned); cr != std::string::npos && cr + 1 < at;
                 cr = FOut.find('\r', cr + 1)) {
                if (FOut[cr + 1] == '\n')
                    ++pairs;
            }
            scanned = at;
            decoded.Foreign.Append(c.Offset - pairs, c.Char);
        }
        decoded.Bytes = std::move(FOut);
        return decoded;
    }

private:
    const CodePage& FPage;
    std::string FOut;
    std::vector<ForeignChar> FForeign;
};

// Where a text stops being valid: its line and column (characters from 1), for the message.
struct BadPlace {
    std::size_t Line = 1;
    std::size_t Column = 1;
};

// unitSize bytes per unit; isCharStart tells whether the unit at an offset begins a character.
template <typename UnitAt, typename IsCharStart>
BadPlace PlaceOf(std::size_t units, UnitAt unitAt, IsCharStart isCharStart)
{
    BadPlace place;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit == '\r' || unit == '\n') {
            if (unit == '\r' && i + 1 < units && unitAt(i + 1) == '\n')
                ++i;
            ++place.Line;
            place.Column = 1;
        } else if (isCharStart(i)) {
            ++place.Column;
        }
    }
    return place;
}

[[noreturn]] void RejectText(std::string_view source, const BadPlace& place, TextForm form, const std::string& what)
{
    std::string message(source);
    message += ':';
    message += std::to_string(place.Line);
    message += ':';
    message += std::to_string(place.Column);
    message += ": not valid ";
    message += FormName(form);
    message += " (";
    message += what;
    message += ')';
    throw Exception(message);
}

std::string ByteText(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// UTF-8 from the first non-ASCII byte on; ASCII stretches are copied eight bytes at a time. Returns the
// offset of the first bad byte, or nothing.
std::optional<std::size_t> DecodeUtf8(std::string_view text, std::size_t first, PageWriter& out)
{
    // Bytes before first are already known to be ASCII and go out in one piece.
    out.PutAscii(text.substr(0, first));
    std::size_t at = first;
    while (at < text.size()) {
        std::size_t ascii = at;
        for (; ascii + 8 <= text.size(); ascii += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + ascii, 8);
            if ((word & HighBits) != 0)
                break;
        }
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
            ++ascii;
        out.PutAscii(text.substr(at, ascii - at));
        at = ascii;
        if (at == text.size())
            break;
        const std::size_t start = at;
        char32_t c = 0;
        // NextUtf8 advances at past one sequence; on failure the sequence's start is returned as
        // the bad offset, and the partial output is left behind.
        if (!NextUtf8(text, at, c))
            return start;
        out.Put(c);
    }
    return std::nullopt;
}

void RejectUtf8(std::string_view text, std::size_t bad, std::string_view source)
{
    const BadPlace place = PlaceOf(
        bad, [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); },
        [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; });
    RejectText(source, place, TextForm::Utf8, "byte " + ByteText(static_cast<unsigned char>(text[bad])));
}

DecodedText DecodeUtf16(std::string_view text, TextEncoding encoding, const CodePage& page, std::string_view source)
{
    const bool little = encoding.Form == TextForm::Utf16LE;
    const std::size_t units = text.size() / 2;
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(text[2 * i]);
        const auto b = static_cast<unsigned char>(text[2 * i + 1]);
        // Little endian takes the first byte as the low half, so bytes 41 00 give 0x0041.
        return static_cast<char32_t>(little ? a | b << 8 : a << 8 | b);
    };
    const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    const auto reject = [&](std::size_t bad, const std::string& what) {
        // A low surrogate does not start a character, since after a valid high one it completes
        // the pair.
        const BadPlace place = PlaceOf(bad, unitAt, [&](std::size_t i) { return !isLow(unitAt(i)); });
        RejectText(source, place, encoding.Form, what);
    };
    PageWriter out(page, units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        if (isHigh(c) && i + 1 < units && isLow(unitAt(i + 1))) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            reject(i, "unpaired surrogate " + ByteText(static_cast<unsigned>(c)));
        }
        out.Put(c);
    }
    // Checked after the loop, so an earlier surrogate error is reported first; the lone byte is
    // placed after the last whole unit.
    if (text.size() % 2 != 0)
        reject(units, "a lone byte at the end");
    return out.Finish(encoding);
}

// Another code page's bytes through Unicode into page's.
DecodedText DecodeCodePage(std::string_view text, TextEncoding encoding, const CodePage& page)
{
    // Every byte, ASCII included, goes through the source page's ToUnicode and then out through
    // page.
    const CodePage& from = CodePage::Windows(encoding.CodePage);
    PageWriter out(page, text.size());
    for (const char byte : text)
        out.Put(from.ToUnicode(static_cast<unsigned char>(byte)));
    return out.Finish(encoding);
}

} // namespace

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) noexcept
{
    if (name == "auto")
        return TextEncoding{TextForm::Auto};
    if (name == "utf-8")
        return TextEncoding{TextForm::Utf8};
    if (name == "utf-16le")
        return TextEncoding{TextForm::Utf16LE};
    if (name == "utf-16be")
        return TextEncoding{TextForm::Utf16BE};
    // Only exact lower-case names match; the digit picks the page, so cp1252 gives 1252.
    if (name.size() == 6 && name.substr(0, 5) == "cp125" && name[5] >= '0' && name[5] <= '8')
        return TextEncoding{TextForm::CodePageBytes, 1250 + (name[5] - '0')};
    return std::nullopt;
}

std::string TextEncodingName(const TextEncoding& encoding, const CodePage& page)
{
    switch (encoding.Form) {
    case TextForm::Auto:
        return "auto";
    case TextForm::Utf8:
        return "utf-8";
    case TextForm::Utf16LE:
        return "utf-16le";
    case TextForm::Utf16BE:
        return "utf-16be";
    case TextForm::CodePageBytes:
        break;
    }
    // CodePage 0 means the page worked in, so its own number is named, such as cp1251 when page is
    // 1251.
    return "cp" + std::to_string(encoding.CodePage != 0 ? encoding.CodePage : page.Number());
}

DecodedText DecodeText(std::string_view bytes, const TextEncoding& encoding, const CodePage& page,
                       std::string_view source)
{
    TextEncoding read = encoding;
    const auto takeBom = [&](std::string_view bom, TextForm form) {
        // Auto takes any of the three marks and a named UTF form only its own, so any other mark
        // stays in the text; CodePageBytes takes none.
        if ((read.Form != TextForm::Auto && read.Form != form) || !bytes.starts_with(bom))
            return false;
        read.Form = form;
        read.Bom = true;
        bytes.remove_prefix(bom.size());
        return true;
    };
    (void)(takeBom(Utf8Bom, TextForm::Utf8) || takeBom(Utf16LEBom, TextForm::Utf16LE) ||
           takeBom(Utf16BEBom, TextForm::Utf16BE));
    const auto asPageBytes = [&] {
        DecodedText decoded;
        // Unchanged stays true and Bytes empty, so the input itself is the text, read as the
        // page's bytes.
        decoded.Encoding = {TextForm::CodePageBytes, page.Number()};
        return decoded;
    };

    switch (read.Form) {
    case TextForm::Auto: {
        const std::size_t first = FirstNonAscii(bytes);
        if (first == bytes.size())
            return asPageBytes();
        PageWriter out(page, bytes.size());
        // Under Auto, invalid UTF-8 is not an error: the partial output is discarded and the bytes
        // count as the page's.
        if (DecodeUtf8(bytes, first, out))
            return asPageBytes();
        return out.Finish({TextForm::Utf8});
    }
    case TextForm::Utf8: {
        PageWriter out(page, bytes.size());
        if (const std::optional<std::size_t> bad = DecodeUtf8(bytes, FirstNonAscii(bytes), out))
            RejectUtf8(bytes, *bad, source);
        return out.Finish(read);
    }
    case TextForm::Utf16LE:
    case TextForm::Utf16BE:
        return DecodeUtf16(bytes, read, page, source);
    case TextForm::CodePageBytes:
        break;
    }
    // A code page of 0 or the page worked in needs no conversion.
    if (read.CodePage == 0 || read.CodePage == page.Number())
        return asPageBytes();
    return DecodeCodePage(bytes, read, page);
}

std::string EncodeText(std::string_view text, const ForeignChars& foreign, const TextEncoding& encoding,
                       const CodePage& page)
{
    // Auto is written as code-page bytes, like CodePageBytes.
    const bool pageBytes = encoding.Form == TextForm::CodePageBytes || encoding.Form == TextForm::Auto;
    const CodePage& target = pageBytes && encoding.CodePage != 0 ? CodePage::Windows(encoding.CodePage) : page;
    // With the same page and nothing to restore, the text goes out as it is, with no mark even
    // when Bom is set.
    if (pageBytes && &target == &page && foreign.Empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    const auto put = [&](char32_t c) {
        switch (encoding.Form) {
        case TextForm::Utf8:
            AppendUtf8(out, c);
            return;
        case TextForm::Utf16LE:
        case TextForm::Utf16BE: {
            const auto unit = [&](char32_t u) {
                const char low = static_cast<char>(u & 0xFF);
                const char high = static_cast<char>(u >> 8);
                out += encoding.Form == TextForm::Utf16LE ? low : high;
                out += encoding.Form == TextForm::Utf16LE ? high : low;
            };
            if (c < 0x10000) {
                unit(c);
            } else {
                // The reverse of the decoder's pairing: 0x1F600 gives D83D, then DE00.
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            return;
        }
        case TextForm::Auto:
        case TextForm::CodePageBytes:
            break;
        }
        // A character the target page has no byte for is written as '?'.
        unsigned char byte = '?';
        if (!target.FromUnicode(c, byte))
            byte = '?';
        out += static_cast<char>(byte);
    };
    if (encoding.Bom)
        put(0xFEFF);
    std::int64_t position = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only a '?' with an entry at this position is restored; any other byte, including a '?'
        // without an entry, goes through page.ToUnicode.
        const std::optional<char32_t> original = byte == '?' ? foreign.At(position) : std::nullopt;
        put(original ? *original : page.ToUnicode(byte));
        // The CR of a CR LF does not advance the position, matching the count in Finish.
        if (!(byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            ++position;
    }
    return out;
}

} // namespace Lexigraf
