// ListText.h - the text of a list file (INI or plain text) read in its encoding into the code page.
#pragma once

#include <string>
#include <vector>

#include "platform/TextDecoder.h"

namespace Lexigraf {

// A character of a list file the code page has no byte for: it reads as "?".
struct LostChar {
    int Line;             // from 1, as TStrings::SetText splits lines
    char32_t Char;
    std::string LineText; // the whole line as written, in UTF-8
};

struct ListText {
    std::string Bytes;     // the code page's, without a byte-order mark
    TextEncoding Encoding; // what the file was read as
    std::vector<LostChar> Lost;
    int NulLine = 0; // the line of the first NUL byte, where the lines stop; 0 when none
};

// How list files are read: Auto unless the program says otherwise (lexigraf-cli's --list-encoding).
void SetListEncoding(const TextEncoding& encoding) noexcept;
[[nodiscard]] const TextEncoding& ListEncoding() noexcept;

// The file read with ReadTextFile and decoded with ListEncoding() into the active code page. Raises as
// ReadTextFile, and Exception "FILE:LINE:COLUMN: ..." for a file that is not valid in a named encoding.
[[nodiscard]] ListText ReadListText(const std::string& fileName);
// The same for bytes already read; source names them in messages.
[[nodiscard]] ListText DecodeListText(std::string bytes, const std::string& source);

// The list text in encoding: for a file written back in the form it was read.
[[nodiscard]] std::string EncodeListText(const std::string& text, const TextEncoding& encoding);

} // namespace Lexigraf
