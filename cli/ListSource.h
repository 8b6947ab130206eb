// ListSource.h - the list files the commands read: which form a name stands for, and reading it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "keywords/ListFiles.h"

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
};

struct ListSource {
    std::string FileName;
    FileForm Form = FileForm::Ini;
    std::optional<ListKind> Kind; // required for plain text; for INI only that section is read
    bool Base = false;            // the base list classes instead of the extended ones
};

// Takes "--base" and "--kind VALUE" into source; false when the scanner's argument is neither. Raises
// UsageError for a bad kind.
[[nodiscard]] bool TakeListSourceOption(ArgScanner& scan, ListSource& source);
// Takes the scanner's argument as the one FILE; raises UsageError for an option nobody took and for a
// second FILE.
void TakeListSourceFile(const ArgScanner& scan, ListSource& source);
// After the arguments: FILE given (raises UsageError), its form, and a kind for a plain text list (raises
// UsageError without one).
void FinishListSource(ListSource& source);

// Reads what the source provides into lists. Raises the core's error when the file cannot be opened;
// returns the message of a read error after that, the entries before it staying in lists.
[[nodiscard]] std::optional<std::string> ReadListSource(const ListSource& source, LoadedLists& lists);

} // namespace Lexigraf
