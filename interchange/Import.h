// Import.h - reads another editor's language definition into Lexigraf's lists, with a report of what did
// not come over exactly, and writes lists out as such a definition.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interchange/ImportReport.h"
#include "interchange/ImportedLists.h"
#include "platform/Exceptions.h"

namespace Lexigraf {

// A definition that can not be imported at all (not one of the known formats, no such language, ...).
class EImportError : public Exception {
    using Exception::Exception;
};

enum class DefinitionFormat { None, Udl, Lang };

// By the file's extension, without regard to case: ".xml" a Notepad++ user language, ".lang" a
// GtkSourceView language file; None otherwise.
[[nodiscard]] DefinitionFormat DefinitionFormatOf(const std::string& fileName);

// GtkSourceView's installed data: its language files lie in a folder below it, its style schemes in "styles".
inline constexpr const char* GtkSourceViewData = "/usr/share/gtksourceview-4";
// The folders right below GtkSourceView's data folder that hold ".lang" files; none when it is not installed.
[[nodiscard]] std::vector<std::string> SystemLanguageDirs();

struct ImportOptions {
    // Which language of a file that holds several.
    std::optional<std::string> Language;
    // A GtkSourceView style scheme; without one the system's "classic", else a table of our own.
    std::optional<std::string> Scheme;
    // Where referenced GtkSourceView languages are looked for after the folder of the file itself.
    std::vector<std::string> LanguageDirs = SystemLanguageDirs();
    std::vector<std::string> SchemeDirs = {std::string(GtkSourceViewData) + "/styles"};
};

// Reads the file by its root element (<NotepadPlus> or <language>). Raises EXmlError for an unreadable or
// malformed file and EImportError for a well-formed one that holds no importable language.
void ImportDefinition(const std::string& fileName, const ImportOptions& options, ImportedLists& lists,
                      ImportReport& report);

// How an INI lists file goes into the chain.
enum class IniReading {
    // "Keywords" and "Sections" only, as "Load zynReriRizi INI" reads them.
    ListsOnly,
    // All that an import writes, as LoadWholeIni reads it.
    Whole,
};

// A lists file into the chain: another editor's definition (by DefinitionFormatOf) is imported with options and
// applied whole, its report added to report; any other file is an INI file read as reading says. With ListsOnly,
// what an earlier import put into the chain besides the two lists (expressions, numbers, separators) goes back to
// the chain's own, so the lists in effect are the file's. Raises as ImportDefinition and MainChain::LoadLists, the
// chain then as they leave it. Returns the line where a NUL byte ended an INI file's reading, or 0.
int LoadListsFile(const std::string& fileName, IniReading reading, const ImportOptions& options, MainChain& chain,
                  ImportReport& report);

// The Notepad++ user language for the lists (format, colours and report below); the lists' file is named in
// the report lines.
[[nodiscard]] std::string ExportUdl(const ImportedLists& lists, const std::string& name, const std::string& listsFile,
                                    ImportReport& report);

} // namespace Lexigraf
