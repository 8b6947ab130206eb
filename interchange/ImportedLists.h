// ImportedLists.h - everything an import makes: the lists of the extended and the regular-expression
// highlighters, the chain's settings, and the INI file that carries them all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"

namespace Lexigraf {

class ImportReport;
struct MainChain;

// The sections an imported INI file holds besides "Keywords" and "Sections".
inline constexpr const char* RegExKeywordsSection = "RegExKeywords";
inline constexpr const char* RegExSectionsSection = "RegExSections";
inline constexpr const char* ChainSection = "Chain";
// The stop expression of a stretch that only its line's end closes.
inline constexpr const char* NeverMatches = "(?!)";

struct ChainSettings {
    // The word separators of all three highlighters (characters 0 to 26 always are).
    std::optional<std::string> Separators;
    bool RegExStartStop = false;
    bool Numbers = false;
    bool CTypeHex = false;
    TColor NumberForeground = 255;
    TColor NumberBackground = clNone;
    std::uint8_t NumberStyle = 0;
};

// Where a list entry came from, for the report.
struct SourcePos {
    std::string File;
    int Line = 0;
};

// The attributes of an entry, as the importers gather them.
struct EntryLook {
    std::uint8_t Options = 0;
    std::uint8_t Style = 0;
    std::int16_t ContextNum = 1;
    TColor Background = clNone;
    TColor Foreground = clNone;
};

struct ImportedLists {
    TExtKeywordList Keywords;
    TExtStartStopList StartStopKeys;
    TExtKeywordList RegExKeywords;
    TExtStartStopList RegExStartStopKeys;
    ChainSettings Settings;

    // A literal keyword; one the INI form could not keep goes to the expressions, escaped.
    void AddKeyword(const std::string& text, const EntryLook& look, std::int16_t scope, std::int16_t priority,
                    const SourcePos& from);
    void AddRegExKeyword(const std::string& expression, const EntryLook& look, std::int16_t scope,
                         std::int16_t priority, const SourcePos& from);
    // Start-stop entries go to the extended highlighter, or, once RegExStartStop is set, to the
    // regular-expression highlighter (literal keys escaped).
    void AddStartStop(const std::string& startKey, const std::string& stopKey, const EntryLook& look,
                      std::uint8_t flags, std::int16_t scope, std::int16_t priority, const SourcePos& from,
                      std::uint8_t escapeChar = 0);
    void AddRegExStartStop(const std::string& startExpr, const std::string& stopExpr, const EntryLook& look,
                           std::uint8_t flags, std::int16_t scope, std::int16_t priority, const SourcePos& from,
                           std::uint8_t escapeChar = 0);
    // Moves the literal start-stop entries to the regular-expression highlighter, escaped, and sets
    // RegExStartStop, so that one highlighter searches all start keys in one order.
    void MoveStartStopToRegEx();

    std::vector<SourcePos> KeywordOrigins;
    std::vector<SourcePos> StartStopOrigins;
    std::vector<SourcePos> RegExKeywordOrigins;
    std::vector<SourcePos> RegExStartStopOrigins;
};

// The expression that matches text literally (every other byte than a letter or digit escaped, blanks
// written so that no INI reader trims them).
[[nodiscard]] std::string EscapeRegEx(const std::string& text);
// Whether a literal key survives a "name=fields" line in an INI file unchanged.
[[nodiscard]] bool IniKeepsKey(const std::string& key, bool startKey);

// Writes all four lists and the settings; entries the INI form still cannot keep are reported as dropped.
// Replaces the file whole or not at all.
void WriteImportedIni(const ImportedLists& lists, const std::string& fileName, ImportReport& report);

// Puts the lists and settings into the chain and re-applies them.
void ApplyImportedLists(const ImportedLists& lists, MainChain& chain);

// Reads all four lists and the settings of an INI file; the lists keep the entries before a bad line.
void ReadImportedIni(const std::string& fileName, ImportedLists& lists);

// Loads an INI file into the chain whole: "Keywords" and "Sections" as the window's command loads them,
// and, when present, the expressions' sections and the chain's settings. Raises as LoadListsFromIni; the
// lists stay as they were on a bad line. Returns the line where a NUL byte ended the reading, or 0.
int LoadWholeIni(const std::string& fileName, MainChain& chain);

// Copies the entries of one start-stop list to the end of another, all fields kept.
void AppendStartStopEntries(const TStartStopKeyList& from, TExtStartStopList& to);

} // namespace Lexigraf
