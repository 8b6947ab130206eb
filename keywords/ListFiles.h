// ListFiles.h - the files that carry lists: INI sections, binary list files and plain text lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// A line of an INI list file that does not read: its section, its line in the file (0 when not known) and the
// reader's message.
struct IniBadLine {
    std::string Section;
    int Line = 0;
    std::string Reason;
};
// "lists.ini: [Keywords] line 14: 'x' is not a valid integer value"
[[nodiscard]] std::string DescribeBadLine(const std::string& fileName, const IniBadLine& bad);

// What ReadIniLists found: the line in the file of every entry read, and the bad lines it carried on past.
struct IniListsRead {
    std::vector<int> KeywordLines;
    std::vector<int> StartStopLines;
    std::vector<IniBadLine> BadLines;
};

// The one reading of an INI list file: ini's "Keywords" section into keywords and its "Sections" section
// into startStopKeys, each by its list's own text form; a null list's section is not read, a missing section
// empties its list. A bad line raises EConvertError (DescribeBadLine with ini's file name), the list being read
// keeping the entries before it; with carryOn it ends only its own section's reading and goes into BadLines.
IniListsRead ReadIniLists(const TMemIniFile& ini, TKeywordList* keywords, TStartStopKeyList* startStopKeys,
                          bool carryOn = false);

// One section of an INI file into one list by its text form: the reading above for any section, without
// carrying on. fileName is the name ini was read from.
template <typename List>
void ReadIniSection(const TMemIniFile& ini, const std::string& fileName, std::string_view section, List& list);

// Fills both lists from the INI file. A missing file empties both lists. A bad line raises as ReadIniLists and
// leaves both lists exactly as they were.
// Returns the line where a NUL byte ended the file's reading (the lines after it are lost), or 0.
int LoadListsFromIni(const std::string& fileName, TKeywordList& keywords, TStartStopKeyList& startStopKeys);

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
