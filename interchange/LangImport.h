// LangImport.h - GtkSourceView 2.0 language files into the lists.
#pragma once

namespace Lexigraf {

class ImportReport;
class XmlDocument;
struct ImportOptions;
struct ImportedLists;

// References to other languages are followed into the file's folder and options.LanguageDirs; one that
// cannot be found is reported and dropped.
void ImportLang(const XmlDocument& doc, const ImportOptions& options, ImportedLists& lists, ImportReport& report);

} // namespace Lexigraf
