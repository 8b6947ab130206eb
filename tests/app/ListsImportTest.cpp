// ListsImportTest.cpp - other editors' language definitions in the window: chosen in "Load zynReriRizi INI"
// or named with --lists, imported on the fly and applied whole, with the report when not all came over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "app/Startup.h"
#include "interchange/Import.h"
#include "tests/app/CannedDialogs.h"
#include "tests/app/EditorRuns.h"

namespace Lexigraf {
namespace {

std::string Data(const char* name)
{
    return std::string(LEXIGRAF_TEST_DATA) + "/interchange/" + name;
}

// UDL colours are RRGGBB; the lists hold red in the lowest byte.
constexpr TColor Udl0000FF = 0xFF0000;
constexpr TColor UdlFF8000 = 0x0080FF;
constexpr TColor Udl808080 = 0x808080;

class ListsImportTest : public testing::Test {
protected:
    // The chooser answers fileName and the command runs as the button runs it.
    void Choose(const std::string& fileName)
    {
        FDialogs.FileNames = {QString::fromStdString(fileName)};
        FForm.Button1->click();
    }
    TReriRizi& Editor() { return FForm.Chain().ReriRizi1; }
    bool Start(TForm1& form, const std::vector<std::string>& args)
    {
        const StartOptions options = ParseStartOptions(args);
        EXPECT_EQ(options.Error, "");
        return OpenStartFiles(
            form, options, [](const std::exception& error) { ShowException(error); },
            [this](const std::string& warning) { FStartWarnings.push_back(warning); });
    }

    QTemporaryDir FDir;
    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
    TForm1 FForm;
    std::vector<std::string> FStartWarnings;
};

TEST_F(ListsImportTest, ChooserOffersDefinitionsAndAppliesAnExactOneWholeWithoutAMessage)
{
    FForm.OpenTextFile(Data("udl-containers.txt"));
    Choose(Data("udl-containers.xml"));

    ASSERT_EQ(FDialogs.Requests.size(), 1u);
    for (const char* kind : {"*.ini", "*.xml", "*.lang"})
        EXPECT_TRUE(FDialogs.Requests[0].Filter.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(FDialogs.Messages.isEmpty()) << FDialogs.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(FDialogs.Warnings.isEmpty()) << "every rule came over exactly";
    EXPECT_FALSE(FForm.ListsChanged());
    // The keyword, the number highlighter and a nesting delimiter: all three highlighters at work.
    EXPECT_EQ(RunAtText(Editor(), "TODO").Foreground, Udl0000FF);
    EXPECT_EQ(RunAtText(Editor(), "12").Foreground, UdlFF8000);
    EXPECT_EQ(RunAtText(Editor(), "\"a ").Foreground, Udl808080);
    EXPECT_EQ(RunAtText(Editor(), "todo\"").Foreground, Udl0000FF) << "the keyword nests in the delimiter";
    EXPECT_EQ(FForm.Keywords().IndexOf("setq"), -1) << "the default keywords are gone";
}

TEST_F(ListsImportTest, InexactImportShowsItsReportAndAnIniLoadedLaterTakesTheImportOut)
{
    FForm.OpenTextFile(Data("mini.txt"));
    const DynInfo plain = RunAtText(Editor(), "x do");
    Choose(Data("mini.lang"));
    ASSERT_EQ(FDialogs.Warnings.size(), 1);
    const QString report = FDialogs.Warnings[0];
    EXPECT_TRUE(report.contains(QStringLiteral("mini.lang was imported, but not all of it exactly")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("mini.lang:28: dropped: context 'heredoc'"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("rules: 6 exact, 0 approx, 2 dropped; keywords: 3 imported, 0 dropped")))
        << report.toStdString();

    // Containers are expressions and numbers the number highlighter: both came along with the keywords.
    const DynInfo keyword = RunAtText(Editor(), "while");
    const DynInfo string = RunAtText(Editor(), "\"a");
    EXPECT_NE(keyword.Foreground, plain.Foreground);
    EXPECT_NE(string.Foreground, plain.Foreground);
    EXPECT_EQ(RunAtText(Editor(), "b\"").Foreground, string.Foreground) << "the escaped quote keeps the string open";
    EXPECT_NE(RunAtText(Editor(), "42").Foreground, plain.Foreground);

    // An INI file holds two lists only: the import's expressions and numbers do not stay behind.
    const QString ini = QDir(FDir.path()).filePath(QStringLiteral("while.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Keywords]\nwhile=2,0,1,0,-1,65280,0,0,\n");
    file.close();
    Choose(QFile::encodeName(ini).toStdString());
    EXPECT_EQ(FDialogs.Warnings.size(), 1) << "no report for an INI file";
    EXPECT_EQ(RunAtText(Editor(), "while").Foreground, 65280);
    EXPECT_EQ(RunAtText(Editor(), "\"a").Foreground, plain.Foreground);
    EXPECT_EQ(RunAtText(Editor(), "42").Foreground, plain.Foreground);
    EXPECT_EQ(RunAtText(Editor(), "uint32").Foreground, plain.Foreground);
}

TEST_F(ListsImportTest, MalformedDefinitionIsShownWithItsLineAndKeepsTheLists)
{
    const int keywords = FForm.Keywords().GetCount();
    Choose(Data("malformed.xml"));
    ASSERT_EQ(FDialogs.Messages.size(), 1);
    EXPECT_TRUE(FDialogs.Messages[0].contains(QStringLiteral("malformed.xml:5:1: Premature end of data")))
        << FDialogs.Messages[0].toStdString();
    EXPECT_EQ(FForm.Keywords().GetCount(), keywords);
    EXPECT_TRUE(FDialogs.Warnings.isEmpty());
}

// --lists x.lang gives the looks the chooser gives, and so does the INI file lexigraf-cli import writes of it.
TEST_F(ListsImportTest, StartWithADefinitionOrItsImportedIniLooksAsTheChooserMakesIt)
{
    Choose(Data("mini.lang"));
    FForm.OpenTextFile(Data("mini.txt"));
    const std::string chosen = LooksOf(Editor());

    TForm1 started;
    EXPECT_TRUE(Start(started, {"--lists", Data("mini.lang"), Data("mini.txt")}));
    EXPECT_EQ(LooksOf(started.Chain().ReriRizi1), chosen);
    ASSERT_EQ(FStartWarnings.size(), 1u) << "the report goes to the start's warnings, not to a message box";
    EXPECT_NE(FStartWarnings[0].find("dropped: context 'nowhere:thing'"), std::string::npos) << FStartWarnings[0];
    EXPECT_EQ(FDialogs.Warnings.size(), 1) << "only the chooser's";

    ImportedLists lists;
    ImportReport report;
    ImportDefinition(Data("mini.lang"), ImportOptions(), lists, report);
    const std::string ini = QDir(FDir.path()).filePath(QStringLiteral("mini.ini")).toStdString();
    WriteImportedIni(lists, ini, report);
    TForm1 fromIni;
    EXPECT_TRUE(Start(fromIni, {"--lists", ini, Data("mini.txt")}));
    EXPECT_EQ(LooksOf(fromIni.Chain().ReriRizi1), chosen) << "the INI file is read whole at start";
    EXPECT_TRUE(FDialogs.Messages.isEmpty()) << FDialogs.Messages.join(u'\n').toStdString();
}

} // namespace
} // namespace Lexigraf
