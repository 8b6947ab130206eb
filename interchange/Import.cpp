// Import.cpp - chooses the importer by the file's root element.
#include "interchange/Import.h"

#include <algorithm>
#include <filesystem>

#include "interchange/LangImport.h"
#include "interchange/UdlImport.h"
#include "interchange/XmlDocument.h"
#include "platform/Strings.h"

namespace Lexigraf {

std::vector<std::string> SystemLanguageDirs()
{
    std::vector<std::string> dirs;
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator(GtkSourceViewData, error)) {
        if (!folder.is_directory(error))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path(), error)) {
            if (file.path().extension() == ".lang") {
                dirs.push_back(folder.path().string());
                break;
            }
        }
    }
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

DefinitionFormat DefinitionFormatOf(const std::string& fileName)
{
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
    const XmlDocument doc(fileName);
    const std::string root = NameOf(doc.Root());
    if (root == "NotepadPlus")
        ImportUdl(doc, options, lists, report);
    else if (root == "language")
        ImportLang(doc, options, lists, report);
    else
        throw EImportError(fileName + ": <" + root +
                           "> is neither a Notepad++ user language (<NotepadPlus>) nor a GtkSourceView language "
                           "(<language>)");
}

} // namespace Lexigraf
