// KeyFileCommands.cpp - the editor's File menu: plain text lists, "list and attributes" INI sections and
// binary list files, loaded by appending and saved whole or not at all.
#include <string>
#include <unordered_map>
#include <vector>

#include "keyeditor/KeysEditor.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "keywords/TextForms.h"
#include "platform/IniFile.h"
#include "platform/IniSectionSave.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// One INI line of the section: the entry's own name as key, so a keyword such as "<=" keeps its '='
// in the key and never collides with "<".
struct SectionLine {
    std::string Name;
    std::string Value;
    // Zero-based, and reported to the user as Item + 1; for start-stop lists it can differ from
    // the entry index because entries with an empty start key are dropped.
    int Item; // the dialog item the entry came from
};

const char* SectionOf(TEditMode mode)
{
    return mode == TEditMode::Keywords ? KeywordsSection : SectionsSection;
}

// The open dialog offers only existing files; the INI component would take a missing one for empty.
void RequireReadable(const std::string& fileName)
{
    // The stream is only opened, never read: its construction is the check, made before
    // TMemIniFile sees the file.
    const TFileStream probe(fileName, TFileStream::fmOpenRead);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool ReadsBack(const TKeywordList& list, int entry, const std::string& line)
{
    // An empty outcome from IniReadBackOutcome is taken to mean the line reads back as the entry;
    // any text counts as a loss.
    return IniReadBackOutcome(list, entry, line).empty();
}

bool ReadsBack(const TStartStopKeyList& list, int entry, const std::string& line)
{
    return IniReadBackOutcome(list, entry, line).empty();
}

std::string NameOf(const TKeywordList& list, int entry)
{
    return list.KeyList()[static_cast<std::size_t>(entry)]->Keyword;
}

std::string NameOf(const TStartStopKeyList& list, int entry)
{
    const StartStopInfo& info = *list.ItemPtr(entry);
    // This name must be the prefix of the entry's line from WriteToStrings, because SaveSection
    // cuts the value after the name plus one separator character.
    return info.StartKey + "|" + info.StopKey;
}

int EntryCount(const TKeywordList& list)
{
    return list.GetCount();
}

int EntryCount(const TStartStopKeyList& list)
{
    return list.Count();
}

// Replaces the section of the INI file by the list's lines, keeping every other byte of the file; the
// section comes last. Keys equal without regard to case share one line (the later one's text, the earlier one's
// attributes), as the INI form requires. Returns what the file cannot give back, one line per entry.
template <typename List>
std::string SaveSection(const std::string& fileName, const char* section, const List& list,
                        const std::vector<int>& itemOfEntry)
{
    TStringList written;
    // WriteToStrings gives one line per entry in entry order; written.Get(entry) below relies on
    // that pairing.
    list.WriteToStrings(&written);

    std::vector<SectionLine> lines;
    std::vector<int> firstEntryOfLine;
    // The line of each key, by its ASCII-lower-cased form.
    std::unordered_map<std::string, std::size_t> lineOfKey;
    std::string report;
    for (int entry = 0; entry < EntryCount(list); ++entry) {
        const std::string name = NameOf(list, entry);
        const std::string text = written.Get(entry);
        // The line holds the name, one separator character, then the value: name "if" with text
        // "if=1,2" gives "1,2"; a text no longer than the name gives an empty value.
        const std::string value = text.size() > name.size() ? text.substr(name.size() + 1) : std::string();
        const int item = itemOfEntry[static_cast<std::size_t>(entry)];
        // try_emplace stores the index the new line will get; a later key equal after
        // lower-casing, such as "IF" after "if", finds that index instead and adds no line.
        const auto [found, added] = lineOfKey.try_emplace(LowerAscii(name), lines.size());
        if (!added) {
            SectionLine& shared = lines[found->second];
            report += "- entry " + std::to_string(item + 1) + " " + Quoted(name) + " shares one line with entry " +
                      std::to_string(shared.Item + 1) + " " + Quoted(shared.Name) +
                      ": their keys differ only in letter case; the file keeps the text " + Quoted(name) +
                      " with the attributes of entry " + std::to_string(shared.Item + 1) + "\n";
            // Only the name moves to the shared line: its Value and Item stay those of the first
            // entry, as the report says.
            shared.Name = name;
            // Skipping here keeps firstEntryOfLine parallel to lines, one element each.
            continue;
        }
        lines.push_back(SectionLine{name, value, item});
        firstEntryOfLine.push_back(entry);
    }

    std::vector<std::string> sectionLines;
    sectionLines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].Name + "=" + lines[i].Value;
        // The read-back check uses the entry that supplied the value, although the line may now
        // carry a later entry's name.
        if (!ReadsBack(list, firstEntryOfLine[i], line))
            report += "- entry " + std::to_string(lines[i].Item + 1) + " " + Quoted(lines[i].Name) +
                      " will not read back as saved (a key that is empty, starts with ';' or '[', has blanks at "
                      "its ends or holds a line break cannot be kept)\n";
        sectionLines.push_back(std::move(line));
    }
    // The section is written even when the report lists losses; the losses are reported, not
    // prevented.
    SaveIniSection(fileName, section, sectionLines);
    return report;
}

std::string SavedWithLossesWarning(const std::string& report)
{
    return "Saved, but the INI form cannot keep every entry (the binary form keeps them all):\n" + report;
}

} // namespace

void TKeysEditorModel::LoadListText()
{
    const auto fileName = FPrompts.OpenFileName(Msg::TextFileFilter);
    if (!fileName)
        return;
    TStringList lines;
    lines.LoadFromFile(*fileName);
    // Modified only when the file gave at least one line; an empty file leaves the session
    // unchanged.
    if (lines.GetCount() > 0)
        FModified = true;
    for (const std::string& line : lines.Lines()) {
        if (FMode == TEditMode::Keywords) {
            // Every line becomes a new entry with the defaults of NewKeyEditInfo, appended after
            // the existing ones.
            AppendEntry(NewKeyEditInfo(), TListItem{line, {}, {}, false});
        } else {
            TListItem item;
            // In start-stop mode the line is split into the start and stop keys.
            SplitStartStopName(line, item.Start, item.Stop);
            AppendEntry(NewKeyEditInfo(), std::move(item));
        }
    }
}

void TKeysEditorModel::LoadListDef(bool binary)
{
    const auto fileName = FPrompts.OpenFileName(binary ? Msg::BinaryFileFilter : Msg::TextFileFilter);
    if (!fileName)
        return;
    TStringList lines;
    if (!binary) {
        RequireReadable(*fileName);
        const TMemIniFile ini(*fileName);
        ini.ReadSectionValues(SectionOf(FMode), lines);
    }
    // Everything is read before anything is added: a damaged file adds no entry.
    if (FMode == TEditMode::Keywords) {
        // FKeywordListClass gives a fresh empty list of the edited list's class, so the file is
        // parsed by the same class the editor writes back to.
        const auto temp = FKeywordListClass();
        if (binary) {
            TMemoryStream stream(ReadListFileBytes(*fileName));
            ReadKeywordListFile(stream, *temp);
        } else {
            temp->ReadFromStrings(lines);
        }
        for (const auto& entry : temp->KeyList()) {
            // Set inside the loop so that a file that yields no entries leaves the session
            // unmodified.
            FModified = true;
            // Keyword entries take no flags and an escape character of 0; scope and priority come
            // from the entry.
            AppendEntry(KeyEditInfoOf(*entry, 0, entry->Scope, entry->Priority),
                        TListItem{entry->Keyword, {}, {}, false});
        }
    } else {
        const auto temp = FStartStopListClass();
        if (binary) {
            TMemoryStream stream(ReadListFileBytes(*fileName));
            ReadStartStopListFile(stream, *temp);
        } else {
            temp->ReadFromStrings(&lines);
        }
        for (int i = 0; i < temp->Count(); ++i) {
            const StartStopInfo& entry = *temp->ItemPtr(i);
            FModified = true;
            // Here the escape character read from the file is carried into the working copy.
            AppendEntry(KeyEditInfoOf(entry, entry.Flags, entry.Scope, entry.Priority, entry.EscapeChar),
                        TListItem{{}, entry.StartKey, entry.StopKey, false});
        }
    }
}

void TKeysEditorModel::SaveListText() const
{
    const auto fileName = FPrompts.SaveFileName(Msg::TextFileFilter);
    if (!fileName)
        return;
    TStringList lines;
    for (const TListItem& item : FItems)
        lines.Add(FMode == TEditMode::Keywords ? item.Caption : item.Start + "|" + item.Stop);
    lines.SaveToFile(*fileName);
}

void TKeysEditorModel::SaveListDef(bool binary) const
{
    // The binary branches below write through SaveFileAtomically and return at once, so they never
    // show a warning; only the INI form can report losses.
    const auto fileName = FPrompts.SaveFileName(binary ? Msg::BinaryFileFilter : Msg::TextFileFilter);
    if (!fileName)
        return;
    std::string report;
    if (FMode == TEditMode::Keywords) {
        const auto temp = FKeywordListClass();
        FillList(*temp);
        if (binary) {
            TMemoryStream stream;
            WriteKeywordListFile(stream, *temp);
            SaveFileAtomically(*fileName, stream.Bytes());
            return;
        }
        // Keyword FillList turns each item into one entry, so entry i is mapped to item i.
        std::vector<int> itemOfEntry(FItems.size());
        for (std::size_t i = 0; i < itemOfEntry.size(); ++i)
            itemOfEntry[i] = static_cast<int>(i);
        report = SaveSection(*fileName, SectionOf(FMode), *temp, itemOfEntry);
    } else {
        const auto temp = FStartStopListClass();
        // Start-stop FillList skips items without a start key and returns the item of each entry
        // it made, so the report numbers the entries as the dialog does.
        const std::vector<int> itemOfEntry = FillList(*temp);
        if (binary) {
            TMemoryStream stream;
            WriteStartStopListFile(stream, *temp);
            SaveFileAtomically(*fileName, stream.Bytes());
            return;
        }
        report = SaveSection(*fileName, SectionOf(FMode), *temp, itemOfEntry);
    }
    if (!report.empty())
        FPrompts.ShowWarning(SavedWithLossesWarning(report));
}

std::string SaveListsToIni(const std::string& fileName, const TKeywordList& keywords,
                           const TStartStopKeyList& startStopKeys)
{
    // Lists saved directly have no dialog items, so each entry is numbered as itself.
    const auto identity = [](int count) {
        std::vector<int> items(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            items[static_cast<std::size_t>(i)] = i;
        return items;
    };
    std::string report = SaveSection(fileName, KeywordsSection, keywords, identity(keywords.GetCount()));
    // Both sections go to the same file, the keyword section first; each call replaces only its
    // own section.
    report += SaveSection(fileName, SectionsSection, startStopKeys, identity(startStopKeys.Count()));
    // No losses give an empty string; otherwise both sections' lines come under one warning
    // heading.
    return report.empty() ? report : SavedWithLossesWarning(report);
}

} // namespace Lexigraf
