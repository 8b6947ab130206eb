// UdlImport.h - Notepad++ user-defined languages (UDL 2.1) into the lists.
#pragma once

#include <cstdint>
#include <string>

#include "keywords/KeyInfo.h"

namespace Lexigraf {

class ImportReport;
class XmlDocument;
struct ImportOptions;
struct ImportedLists;

// The separators of a definition whose words are letters, digits, '_' and the bytes from 0x80 on.
[[nodiscard]] std::string WordSeparators(const std::string& extraWordChars = "");
// "RRGGBB" as a colour value (red in the lowest byte); clNone for text that is not six hex digits.
[[nodiscard]] TColor ColorFromRgbHex(const std::string& rrggbb);
[[nodiscard]] std::string RgbHexFromColor(TColor color);

// Raises EImportError when the file holds no such language, or several and options name none.
void ImportUdl(const XmlDocument& doc, const ImportOptions& options, ImportedLists& lists, ImportReport& report);

// The style names of UDL 2.1, keyword groups and delimiters 1-based as in the files.
namespace Udl {
inline constexpr int Groups = 8;
inline constexpr int Delimiters = 8;
// Bits of the nesting mask.
[[nodiscard]] constexpr std::uint32_t DelimiterBit(int d) { return 1u << (d - 1); }
inline constexpr std::uint32_t CommentsBit = 1u << 8;
inline constexpr std::uint32_t LineCommentsBit = 1u << 9;
[[nodiscard]] constexpr std::uint32_t KeywordsBit(int n) { return 1u << (9 + n); }
inline constexpr std::uint32_t Operators1Bit = 1u << 24;
inline constexpr std::uint32_t Operators2Bit = 1u << 25;
inline constexpr std::uint32_t NumbersBit = 1u << 26;
// Context numbers the import gives each style's text, so scopes can name them.
[[nodiscard]] constexpr std::int16_t KeywordsContext(int n) { return static_cast<std::int16_t>(10 + n); }
inline constexpr std::int16_t Operators1Context = 20;
inline constexpr std::int16_t Operators2Context = 21;
inline constexpr std::int16_t FoldersContext = 22;
[[nodiscard]] constexpr std::int16_t DelimiterContext(int d) { return static_cast<std::int16_t>(100 + d); }
inline constexpr std::int16_t CommentsContext = 200;
inline constexpr std::int16_t LineCommentsContext = 201;
} // namespace Udl

} // namespace Lexigraf
