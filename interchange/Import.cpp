// Import.cpp - chooses the importer by the file's root element.
#include "interchange/Import.h"

#include <algorithm>
#include <filesystem>

#include "highlight/MainChain.h"
#include "interchange/LangImport.h"
#include "interchange/UdlImport.h"
#include "interchange/XmlDocument.h"
#include "keywords/ListFiles.h"
#include "platform/Strings.h"

namespace Lexigraf {

std::vector<std::string> SystemLanguageDirs()
{
    std::vector<std::string> dirs;
    std::error_code error;
    // The error_code overloads turn a missing or unreadable folder into an end iterator, so the
    // result is an empty list rather than an exception.
    for (const auto& folder : std::filesystem::directory_iterator(GtkSourceViewData, error)) {
        if (!folder.is_directory(error))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path(), error)) {
            if (file.path().extension() == ".lang") {
                dirs.push_back(folder.path().string());
                // The first ".lang" file is enough, so each folder is listed once.
                break;
            }
        }
    }
    // Sorting makes the order independent of the order in which the directory is read.
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

DefinitionFormat DefinitionFormatOf(const std::string& fileName)
{
    // Example: "c.XML" gives Udl; a name with no extension gives an empty extension and so None.
    const std::string extension = std::filesystem::path(fileName).extension().string();
    if (SameTextAscii(extension, ".xml"))
        return DefinitionFormat::Udl;
    if (SameTextAscii(extension, ".lang"))
        return DefinitionFormat::Lang;
    return DefinitionFormat::None;
}

void ImportDefinition(const std::string& fileName, const ImportOptions& options, ImportedLists& lists,
                      ImportReport& report)
{
    // The file is parsed whole first. A parse failure surfaces here as the header's EXmlError,
    // before either list enters an update scope.
    const XmlDocument doc(fileName);
    const std::string root = NameOf(doc.Root());
    // The keyword lists derive their lookup once, when the import is done, not after every entry.
    const TStrings::UpdateScope keywords(lists.Keywords);
    const TStrings::UpdateScope regexKeywords(lists.RegExKeywords);
    if (root == "NotepadPlus")
        ImportUdl(doc, options, lists, report);
    else if (root == "language")
        ImportLang(doc, options, lists, report);
    else
        throw EImportError(fileName + ": <" + root +
                           "> is neither a Notepad++ user language (<NotepadPlus>) nor a GtkSourceView language "
                           "(<language>)");
}

namespace {

// The chain's parts that only an import sets, as MainChain makes them.
void ClearImportedParts(MainChain& chain)
{
    // Resets each part an import sets back to what MainChain starts with; the number colours,
    // style and hex setting are taken from a default ChainSettings.
    chain.RegExHighlighter1.Keywords().Clear();
    chain.RegExHighlighter1.StartStopKeys().Clear();
    chain.RegExHighlighter1.SetRegExStartStop(false);
    chain.RegExHighlighter1.SetSubHighlighter(nullptr);
    chain.ExtHighlighter1.SetSeparators(MainSeparators);
    chain.RegExHighlighter1.SetSeparators(RegExSeparators);
    chain.NumberHighlighter1.SetSeparators(MainSeparators);
    const ChainSettings defaults;
    chain.NumberHighlighter1.SetCTypeHex(defaults.CTypeHex);
    chain.NumberHighlighter1.SetForeground(defaults.NumberForeground);
    chain.NumberHighlighter1.SetBackground(defaults.NumberBackground);
    chain.NumberHighlighter1.SetStyle(defaults.NumberStyle);
}

} // namespace

int LoadListsFile(const std::string& fileName, IniReading reading, const ImportOptions& options, MainChain& chain,
                  ImportReport& report)
{
    // Definition formats are checked first, so a ".xml" or ".lang" file is never read as INI. The
    // import fills fresh lists and applies them only after it returns, so a throw leaves the chain
    // untouched.
    if (DefinitionFormatOf(fileName) != DefinitionFormat::None) {
        ImportedLists lists;
        ImportDefinition(fileName, options, lists, report);
        ApplyImportedLists(lists, chain);
        return 0;
    }
    if (reading == IniReading::Whole)
        return LoadWholeIni(fileName, chain);
    const int nulLine =
        LoadListsFromIni(fileName, chain.ExtHighlighter1.Keywords(), chain.ExtHighlighter1.StartStopKeys());
    // This runs after the INI lists are in, so a throw while reading leaves the imported parts in
    // place. ReapplyLists then comes last, so it sees both the new lists and the reset parts.
    ClearImportedParts(chain);
    chain.ReriRizi1.ReapplyLists();
    return nulLine;
}

} // namespace Lexigraf
