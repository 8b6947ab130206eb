// IniSectionSave.cpp - one section replaced in an INI file's bytes, the rest of the file untouched.
#include "platform/IniSectionSave.h"

#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"
#include "platform/SafeSave.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view LineEnd = "\r\n";

// As the INI reader trims: every byte up to and including the space is a blank.
std::string_view Trim(std::string_view s) noexcept
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// One line of the file: its text and the text with its line end, as TStrings::SetText splits lines.
struct FileLine {
    std::string_view Text;
    std::string_view Whole;
};

FileLine NextLine(std::string_view bytes, std::size_t pos) noexcept
{
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
        return {bytes.substr(pos), bytes.substr(pos)};
    std::size_t next = end + 1;
    if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n')
        ++next;
    return {bytes.substr(pos, end - pos), bytes.substr(pos, next - pos)};
}

enum class LineKind { Empty, Comment, Header, Entry };

LineKind KindOf(std::string_view trimmed) noexcept
{
    if (trimmed.empty())
        return LineKind::Empty;
    if (trimmed.front() == ';')
        return LineKind::Comment;
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']')
        return LineKind::Header;
    return LineKind::Entry;
}

// The lines after a removed block's last entry that are kept: from its first comment on; the empty lines
// before it belonged to the block.
std::string_view KeptTail(std::string_view tail) noexcept
{
    std::size_t pos = 0;
    while (pos < tail.size()) {
        const FileLine line = NextLine(tail, pos);
        if (!Trim(line.Text).empty())
            break;
        pos += line.Whole.size();
    }
    return tail.substr(pos);
}

// Whether the last line of text, which ends with a line end, is empty.
bool EndsWithEmptyLine(std::string_view text) noexcept
{
    const auto dropLineEnd = [&text] {
        if (text.ends_with("\r\n"))
            text.remove_suffix(2);
        else if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
    };
    dropLineEnd();
    const std::size_t lineStart = text.find_last_of("\r\n");
    const std::string_view last = lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
    return Trim(last).empty();
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& reason)
{
    throw EFileError(FormatMsg(Msg::CannotCreateFile, {fileName, reason}));
}

} // namespace

std::string ReplaceIniSection(std::string_view bytes, std::string_view section, const std::vector<std::string>& lines)
{
    std::string result;
    result.reserve(bytes.size());
    if (bytes.starts_with(Utf8ByteOrderMark)) {
        result += Utf8ByteOrderMark;
        bytes.remove_prefix(Utf8ByteOrderMark.size());
    }
    bool inBlock = false;
    // Inside a removed block: where the lines after its last entry begin.
    std::size_t tailStart = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const FileLine line = NextLine(bytes, pos);
        const std::string_view trimmed = Trim(line.Text);
        const LineKind kind = KindOf(trimmed);
        if (kind == LineKind::Header) {
            if (inBlock)
                result += KeptTail(bytes.substr(tailStart, pos - tailStart));
            inBlock = SameTextAscii(Trim(trimmed.substr(1, trimmed.size() - 2)), section);
            tailStart = pos + line.Whole.size();
        } else if (inBlock && kind == LineKind::Entry) {
            tailStart = pos + line.Whole.size();
        }
        if (!inBlock)
            result += line.Whole;
        pos += line.Whole.size();
    }
    if (inBlock)
        result += KeptTail(bytes.substr(tailStart));

    // No lines, no section: the file reads the same as one without it.
    if (lines.empty())
        return result;
    // The new block starts a line of its own, after an empty line, as the sections the INI component writes.
    const std::string_view kept = std::string_view(result).substr(result.starts_with(Utf8ByteOrderMark) ? 3 : 0);
    if (!kept.empty()) {
        const bool lineEnded = kept.back() == '\n' || kept.back() == '\r';
        const bool emptyLast = lineEnded && EndsWithEmptyLine(kept);
        if (!lineEnded)
            result += LineEnd;
        if (!emptyLast)
            result += LineEnd;
    }
    result += '[';
    result += section;
    result += ']';
    result += LineEnd;
    for (const std::string& line : lines) {
        result += line;
        result += LineEnd;
    }
    result += LineEnd;
    return result;
}

std::string ReadIniForSave(const std::string& fileName)
{
    std::string bytes;
    std::error_code error;
    if (std::filesystem::status(fileName, error).type() != std::filesystem::file_type::not_found) {
        // A link to a pipe is refused before the reading could wait on it.
        RequireSaveTarget(fileName);
        bytes = ReadListFileBytes(fileName);
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        Refuse(fileName, Msg::IniIsUtf16);
    if (const int nulLine = NulLine(bytes); nulLine > 0)
        Refuse(fileName, FormatMsg(Msg::IniHoldsNul, {std::to_string(nulLine)}));
    return bytes;
}

void SaveIniSection(const std::string& fileName, std::string_view section, const std::vector<std::string>& lines)
{
    SaveFileAtomically(fileName, ReplaceIniSection(ReadIniForSave(fileName), section, lines));
}

} // namespace Lexigraf
