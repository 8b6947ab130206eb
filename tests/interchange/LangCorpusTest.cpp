// LangCorpusTest.cpp - every GtkSourceView language Debian installs imports, and its lists load into the main
// chain and colour a text without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "highlight/MainChain.h"
#include "interchange/Import.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::TempDir;

TEST(LangCorpus, EveryInstalledLanguageImportsAndColours)
{
    // scripts/install-deps.sh installs the language files.
    const std::vector<std::string> languageDirs = SystemLanguageDirs();
    ASSERT_EQ(languageDirs.size(), 1u);
    TempDir dir;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(languageDirs.front())) {
        if (item.path().extension() != ".lang")
            continue;
        ++files;
        SCOPED_TRACE(item.path().string());
        ImportedLists lists;
        ImportReport report;
        ASSERT_NO_THROW(ImportDefinition(item.path().string(), {}, lists, report));
        const std::string ini = dir.File(item.path().stem().string() + ".ini");
        WriteImportedIni(lists, ini, report);
        MainChain chain;
        ASSERT_NO_THROW(LoadWholeIni(ini, chain));
        // The language file's own first lines as the text: every expression runs on real bytes.
        chain.ReriRizi1.SetText(ReadTextFile(item.path().string()).substr(0, 4000));
        ASSERT_NO_THROW(chain.ReriRizi1.ScanAll());
    }
    EXPECT_GT(files, 100);
}

} // namespace
} // namespace Lexigraf
