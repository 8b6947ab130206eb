// ListSource.h - the list files the commands read: which form a name stands for, and reading it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keywords/ListFiles.h"
#include "platform/ListText.h"

namespace Lexigraf {

class ArgScanner;
class TKeywordList;
class TStartStopKeyList;

enum class FileForm { Binary, PlainText, Ini };

// By extension, without regard to case: ".kbn" binary, ".txt" plain text, anything else INI.
[[nodiscard]] FileForm FormOf(const std::string& fileName);
// "keywords" or "startstop"; raises UsageError otherwise.
[[nodiscard]] ListKind ParseKind(const std::string& value);

// The lists a file provided. A list exists from the moment its reading begins, so after a read error it
// holds the entries before the error, and a list never begun stays absent.
struct LoadedLists {
    std::unique_ptr<TKeywordList> Keywords;
    std::unique_ptr<TStartStopKeyList> StartStopKeys;
    std::size_t ReplacedChars = 0;
    int NulLine = 0; // where a NUL byte ended a text file's reading
    TextEncoding Encoding{TextForm::CodePageBytes}; // what a text file was read as
    std::vector<LostChar> Lost;                     // a text file's characters the code page has no byte for
};

struct ListSource {
    std::string FileName;
    FileForm Form = FileForm::Ini;
    std::optional<ListKind> Kind; // required for plain text; for INI only that section is read
    bool Base = false;            // the base list classes instead of the extended ones
};

// Scans a list command's arguments: "--kind" (and "--base" when allowed) into source, options of the
// command's own through other (true when it took the current argument), and exactly one operand per name,
// returned in order. Raises UsageError naming what is wrong or missing.
[[nodiscard]] std::vector<std::string> ScanListArgs(const std::vector<std::string>& args, ListSource& source,
                                                    bool allowBase, const std::vector<const char*>& operandNames,
                                                    const std::function<bool(ArgScanner&)>& other = {});
// A plain text line carries no hint of the list it belongs to: such a source needs a kind.
void RequireKindForPlainText(const ListSource& source);

// Reads what the source provides into lists. Raises the core's error when the file cannot be opened;
// returns the message of a read error after that, the entries before it staying in lists. With iniRead, the
// reading of an INI file carries on past a bad section, and iniRead gets the bad lines and where each entry
// came from instead.
[[nodiscard]] std::optional<std::string> ReadListSource(const ListSource& source, LoadedLists& lists,
                                                        IniListsRead* iniRead = nullptr);

} // namespace Lexigraf
