// ListFiles.h - the files that carry lists: INI sections, binary list files and plain text lists.
#pragma once

#include <string>
#include <string_view>

namespace Lexigraf {

class TKeywordList;
class TMemIniFile;
class TReader;
class TStartStopKeyList;
class TStream;
class TStrings;

namespace Msg {
inline constexpr const char* KeywordSignature = "Extended keywords";
inline constexpr const char* StartStopSignature = "Extended start-stop keys";
inline constexpr const char* NotKeywordListFile = "File does not contain valid keyword list";
inline constexpr const char* NotStartStopListFile = "File does not contain valid start-stop list";
} // namespace Msg

inline constexpr const char* KeywordsSection = "Keywords";
inline constexpr const char* SectionsSection = "Sections";

enum class ListKind { Keywords, StartStop };

// Fills both lists from the INI file's "Keywords" and "Sections" sections with their ReadFromStrings.
// A missing file or section empties that list. A bad line raises EConvertError naming the file, the section
// and the file's line ("lists.ini: [Keywords] line 14: 'x' is not a valid integer value"), and leaves both
// lists exactly as they were.
// Returns the line where a NUL byte ended the file's reading (the lines after it are lost), or 0.
int LoadListsFromIni(const std::string& fileName, TKeywordList& keywords, TStartStopKeyList& startStopKeys);

// One section of an INI file into one list, with the same message on a bad line; the list keeps the
// entries before it. fileName is the name ini was read from.
template <typename List>
void ReadIniSection(const TMemIniFile& ini, const std::string& fileName, std::string_view section, List& list);
// A section's lines into the list by its own text form.
void ReadSectionLines(TKeywordList& list, const TStrings& lines);
void ReadSectionLines(TStartStopKeyList& list, const TStrings& lines);

// Binary list file: a signature string value, then the list's stream form. The signature may be any string
// type of the stream; a different text raises Exception with the kind's message.
void ReadKeywordListFile(TStream& stream, TKeywordList& list);
void ReadStartStopListFile(TStream& stream, TStartStopKeyList& list);
void WriteKeywordListFile(TStream& stream, const TKeywordList& list);
void WriteStartStopListFile(TStream& stream, const TStartStopKeyList& list);
// Reads the signature and tells which kind of list follows; raises Exception with the keyword message for
// a signature of neither kind.
[[nodiscard]] ListKind ReadListFileKind(TReader& reader);

// What an INI save and load do to entry index of list written as line (its name=value form): empty when the
// entry comes back whole through the INI component and a fresh list of the list's class, else what came back
// ("its line is dropped", "it reads back as ...", "its line no longer reads: ...").
[[nodiscard]] std::string IniReadBackOutcome(const TKeywordList& list, int index, const std::string& line);
[[nodiscard]] std::string IniReadBackOutcome(const TStartStopKeyList& list, int index, const std::string& line);

// Plain text list lines (one entry text each) appended to the lists with the defaults of a new entry:
// ContextNum 1, no colours, everything else 0. A start-stop line splits at its first '|'.
void AppendPlainTextLines(const TStrings& lines, TKeywordList& list);
void AppendPlainTextLines(const TStrings& lines, TStartStopKeyList& list);

} // namespace Lexigraf
