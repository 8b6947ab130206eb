// IniFile.h - the INI component: reads a whole file at construction, writes it back on UpdateFile.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ListText.h"
#include "platform/Strings.h"

namespace Lexigraf {

// Reading: lines are trimmed of blanks; empty lines and lines starting with ';' are skipped; "[name]"
// starts a section (name trimmed); lines before the first section are skipped; a line with '=' is kept
// as its trimmed key, '=', its trimmed value; a line without '=' is kept trimmed.
// Section names and keys compare without regard to ASCII case.
// Writing: a section is "[name]", its lines, one empty line; lines end with CR LF.
class TMemIniFile {
public:
    // An INI held in memory only, filled by SetText; UpdateFile has no file to write.
    TMemIniFile() = default;
    // A missing file gives an empty INI; a file that exists but cannot be read raises EFileError. The file is
    // read with ReadListText.
    explicit TMemIniFile(std::string fileName);
    // Deleted so INI components can not be copied.
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
    // The line of the file where a NUL byte ended its reading; 0 when none did.
    [[nodiscard]] int NulLine() const noexcept { return FNulLine; }
    // What the file was read as, and its characters the code page has no byte for.
    [[nodiscard]] const TextEncoding& Encoding() const noexcept { return FEncoding; }
    [[nodiscard]] const std::vector<LostChar>& Lost() const noexcept { return FLost; }

    // Replaces lines with the section's lines in file order; none for a missing section.
    void ReadSectionValues(std::string_view section, TStrings& lines) const;
    // Where each of those lines stands in the text read (from 1); 0 for a line written since.
    [[nodiscard]] std::vector<int> SectionLineNumbers(std::string_view section) const;
    // The value of the first line of the section with this key; defaultValue when none.
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    void ReadSections(TStrings& names) const;
    void EraseSection(std::string_view section);
    // Replaces the first line of the section with this key, or appends one; a new section comes after all others.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Appends a stored line "key=value" as it stands, without looking for an equal key; a new section comes
    // after all others. For callers that decide themselves which lines are distinct.
    void AppendLine(std::string_view section, std::string line);
    // Writes every section to the file; raises EFileError when it cannot be created or written.
    void UpdateFile() const;

    // The file contents as UpdateFile writes them.
    [[nodiscard]] std::string ToText() const;
    // Replaces the contents by those of an INI text (the reading rules above).
    void SetText(std::string_view text);

private:
    struct Section {
        std::string Name;
        std::vector<std::string> Lines;
        std::vector<int> LineNumbers; // by line
    };
    [[nodiscard]] Section& SectionToWrite(std::string_view name);
    [[nodiscard]] const Section* FindSection(std::string_view name) const;
    [[nodiscard]] Section* FindSection(std::string_view name);

    // Appends a section and indexes it.
    Section& AddSection(std::string_view name);

    std::string FFileName;
    std::vector<Section> FSections;
    // The index in FSections of each section, by its name in LowerAscii form, so a file of many sections
    // reads in time proportional to its size.
    std::unordered_map<std::string, std::size_t> FSectionIndex;
    int FNulLine = 0;
    TextEncoding FEncoding{TextForm::CodePageBytes};
    std::vector<LostChar> FLost;
};

using TIniFile = TMemIniFile;

} // namespace Lexigraf
