// IniSectionSave.h - saving one section into an INI file while every other byte of the file stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

// The file's bytes with every block of the section removed and one new block at the end, after an empty
// line: "[section]", the lines, one empty line, each ending in CR LF. A block reaches from its header to its last line that is
// neither empty nor a comment, and takes the empty lines after it; comments and lines before the first
// section, the other sections, a UTF-8 byte-order mark and the line ends are kept byte for byte.
// Without lines the section is only removed. Headers and names are recognised as TMemIniFile reads them (trimmed, ASCII case ignored).
[[nodiscard]] std::string ReplaceIniSection(std::string_view bytes, std::string_view section,
                                            const std::vector<std::string>& lines);

// The bytes of an INI file a section is to be saved into; empty for a missing file. A file the INI reader
// cannot read whole is refused with EFileError: one holding a NUL byte (the reader stops there) or UTF-16
// text ("Cannot create file ..."), one larger than the limit of a list file ("Cannot open file ..."), and
// whatever SaveFileAtomically refuses.
[[nodiscard]] std::string ReadIniForSave(const std::string& fileName);

// ReadIniForSave, ReplaceIniSection, then SaveFileAtomically; a refused file is left as it is.
void SaveIniSection(const std::string& fileName, std::string_view section, const std::vector<std::string>& lines);

} // namespace Lexigraf
