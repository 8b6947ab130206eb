// IniFile.cpp - the INI component held in memory: sections of trimmed lines, written back whole.
#include "platform/IniFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/ListText.h"

namespace Lexigraf {

namespace {

bool IsBlank(char ch) noexcept
{
    // The byte is read unsigned, so bytes 0x80 and above are never blanks, even where char is
    // signed.
    return static_cast<unsigned char>(ch) <= ' ';
}

// Blanks are every byte up to and including the space, control characters among them.
std::string_view Trim(std::string_view s) noexcept
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The key of a stored line: the text before its first '='; lines without '=' have none.
bool HasKey(std::string_view line, std::string_view key) noexcept
{
    // Only the first '=' splits, so "a=b=c" has key "a"; the key compares without regard to ASCII
    // case.
    const std::size_t eq = line.find('=');
    return eq != std::string_view::npos && SameTextAscii(line.substr(0, eq), key);
}

// The lines of the file: per section its header, its lines and one empty line.
template <typename Sections>
void AppendFileLines(const Sections& sections, TStrings& lines)
{
    for (const auto& section : sections) {
        lines.Add("[" + section.Name + "]");
        for (const std::string& line : section.Lines)
            lines.Add(line);
        // Every section gets its trailing empty line, the last one too.
        lines.Add(std::string());
    }
}

} // namespace

TMemIniFile::TMemIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    // Only a file that is not there counts as empty; anything else that exists must load or raise.
    std::error_code error;
    // The error_code form of status does not throw. A status error other than not_found falls
    // through to ReadListText, which raises for a file it cannot read.
    if (std::filesystem::status(FFileName, error).type() == std::filesystem::file_type::not_found)
        return;
    ListText text = ReadListText(FFileName);
    // These are taken from the read result before SetText parses its bytes.
    FNulLine = text.NulLine;
    FEncoding = text.Encoding;
    FLost = std::move(text.Lost);
    SetText(text.Bytes);
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const
{
    const auto it = FSectionIndex.find(LowerAscii(name));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string_view name)
{
    // Called only when FindSection found no entry for the name. emplace_back may reallocate
    // FSections, so a Section reference or pointer held from earlier is good only until the next
    // AddSection.
    FSectionIndex.emplace(LowerAscii(name), FSections.size());
    return FSections.emplace_back(Section{std::string(name), {}, {}});
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name)
{
    // Forwards to the const lookup, so both overloads share one search.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& lines) const
{
    TStringList values;
    if (const Section* found = FindSection(section)) {
        for (const std::string& line : found->Lines)
            values.Add(line);
    }
    // Filling a separate list and then calling Assign replaces lines wholesale; a missing section
    // leaves it empty.
    lines.Assign(values);
}

std::vector<int> TMemIniFile::SectionLineNumbers(std::string_view section) const
{
    const Section* found = FindSection(section);
    return found != nullptr ? found->LineNumbers : std::vector<int>();
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    if (const Section* found = FindSection(section)) {
        for (const std::string& line : found->Lines) {
            if (HasKey(line, key))
                return line.substr(line.find('=') + 1);
        }
    }
    return std::string(defaultValue);
}

void TMemIniFile::ReadSections(TStrings& names) const
{
    TStringList found;
    for (const Section& section : FSections)
        found.Add(section.Name);
    names.Assign(found);
}

void TMemIniFile::EraseSection(std::string_view section)
{
    // Every section of that name goes, and the later sections move down. The index is rebuilt
    // because the indexes it held are no longer right.
    FSections.erase(std::remove_if(FSections.begin(), FSections.end(),
                                   [section](const Section& s) { return SameTextAscii(s.Name, section); }),
                    FSections.end());
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        FSectionIndex.emplace(LowerAscii(FSections[i].Name), i);
}

TMemIniFile::Section& TMemIniFile::SectionToWrite(std::string_view name)
{
    Section* target = FindSection(name);
    return target != nullptr ? *target : AddSection(name);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section& target = SectionToWrite(section);
    std::string line(key);
    line += '=';
    line += value;
    const auto it = std::find_if(target.Lines.begin(), target.Lines.end(),
                                 [key](const std::string& stored) { return HasKey(stored, key); });
    if (it != target.Lines.end()) {
        *it = std::move(line);
        // LineNumbers runs parallel to Lines; 0 marks the replaced line as written since reading.
        target.LineNumbers[static_cast<std::size_t>(it - target.Lines.begin())] = 0;
    } else {
        AppendLine(section, std::move(line));
    }
}

void TMemIniFile::AppendLine(std::string_view section, std::string line)
{
    Section& target = SectionToWrite(section);
    target.Lines.push_back(std::move(line));
    // Pushing in step with Lines keeps the two vectors the same length.
    target.LineNumbers.push_back(0);
}

void TMemIniFile::UpdateFile() const
{
    TStringList lines;
    AppendFileLines(FSections, lines);
    lines.SaveToFile(FFileName);
}

std::string TMemIniFile::ToText() const
{
    TStringList lines;
    AppendFileLines(FSections, lines);
    return lines.Text();
}

void TMemIniFile::SetText(std::string_view text)
{
    TStringList lines;
    lines.SetText(text);
    FSections.clear();
    FSectionIndex.clear();
    Section* current = nullptr;
    int lineNo = 0;
    for (const std::string& raw : lines.Lines()) {
        // lineNo counts every line, skipped ones too, so stored numbers match the file's lines
        // from 1.
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';')
            continue;
        // "[]" gives a section with an empty name; a lone "[" is too short to be a header and is
        // kept as an ordinary line.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            // A repeated header continues the first section of that name.
            current = &SectionToWrite(name);
            continue;
        }
        // Lines before the first header have no section and are dropped.
        if (current == nullptr)
            continue;
        current->LineNumbers.push_back(lineNo);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            current->Lines.emplace_back(line);
        } else {
            // For example, "  Key = a b  " is stored as "Key=a b".
            std::string stored(Trim(line.substr(0, eq)));
            stored += '=';
            stored += Trim(line.substr(eq + 1));
            current->Lines.push_back(std::move(stored));
        }
    }
}

} // namespace Lexigraf
