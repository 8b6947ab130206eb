// TextDecoder.h - a text as users have it (UTF-8, UTF-16 or a Windows code page) into the code page's bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ForeignChars.h"

namespace Lexigraf {

class CodePage;

// How a text's bytes are read. Auto: a byte-order mark decides; else valid UTF-8 holding at least one
// multi-byte sequence is UTF-8; else the bytes are the code page's.
enum class TextForm { Auto, CodePageBytes, Utf8, Utf16LE, Utf16BE };

struct TextEncoding {
    TextForm Form = TextForm::Auto;
    int CodePage = 0; // for CodePageBytes: the Windows code page of the bytes; 0 for the code page worked in
    bool Bom = false; // the text began with a byte-order mark (as read; to write one back)
};

// "auto", "utf-8", "utf-16le", "utf-16be" or "cp1250" to "cp1258"; nothing for any other name.
[[nodiscard]] std::optional<TextEncoding> TextEncodingNamed(std::string_view name) noexcept;
// The name TextEncodingNamed takes; a code page's own bytes are "cpNNNN" of page.
[[nodiscard]] std::string TextEncodingName(const TextEncoding& encoding, const CodePage& page);

// A text's bytes in the code page, with the characters it has no byte for.
struct DecodedText {
    // The input was the code page's bytes already: Bytes is empty and the input is the text.
    bool Unchanged = true;
    std::string Bytes;
    TextEncoding Encoding; // what the text was read as: never Auto
    ForeignChars Foreign;  // "?" in the text; positions count a paragraph end (CR LF, CR or LF) as one

    [[nodiscard]] std::string_view Text(std::string_view input) const noexcept
    {
        return Unchanged ? input : std::string_view(Bytes);
    }
};

// Reads bytes in encoding into page's bytes. A text that is not valid in a named encoding raises
// Exception "SOURCE:LINE:COLUMN: not valid ENCODING (byte 0xNN)", the line and column (in characters,
// from 1) of the first bad byte.
[[nodiscard]] DecodedText DecodeText(std::string_view bytes, const TextEncoding& encoding, const CodePage& page,
                                     std::string_view source);

// The text in encoding: each "?" at a position of foreign as its character. Code-page bytes go out as page's.
[[nodiscard]] std::string EncodeText(std::string_view text, const ForeignChars& foreign, const TextEncoding& encoding,
                                     const CodePage& page);

} // namespace Lexigraf
