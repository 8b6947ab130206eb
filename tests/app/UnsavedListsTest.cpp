// UnsavedListsTest.cpp - lists changed in the keyword editor are not lost: closing the window or loading
// other lists asks first, and a load that fails keeps them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/KeysEditorDialog.h"
#include "app/MainWindow.h"
#include "keywords/KeyInfo.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "tests/app/CannedDialogs.h"
#include "tests/app/DialogDriver.h"

namespace Lexigraf {
namespace {

class UnsavedListsTest : public testing::Test {
protected:
    // Makes the first keyword italic through the dialog, as a user would, and presses OK.
    void ChangeKeywordsInTheEditor()
    {
        DriveKeysEditor(
            [this] { FForm.Button2->click(); },
            [](TDlgExtKeysEditor& dialog) {
                (void)dialog.grab(); // the list paints, the panel shows the first entry, selected on opening
                dialog.CheckBoxes[obItalic]->click();
                dialog.OKBtn->click();
                return dialog.result();
            });
        ASSERT_TRUE(FForm.ListsChanged());
        ASSERT_NE(FForm.Keywords().Item(0).Style & fsItalic, 0);
    }

    QString File(const char* name, const char* text = nullptr)
    {
        const QString path = QDir(FDir.path()).filePath(QString::fromLatin1(name));
        if (text != nullptr) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        return path;
    }

    QTemporaryDir FDir;
    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
    TForm1 FForm;
};

TEST_F(UnsavedListsTest, CloseAsksOnlyAfterAChangeAndCancelKeepsTheWindow)
{
    FForm.show();
    EXPECT_TRUE(FForm.close()) << "nothing changed: no question";
    EXPECT_TRUE(FDialogs.SaveQuestions.isEmpty());

    FForm.show();
    ChangeKeywordsInTheEditor();
    FDialogs.SaveAnswers = {SaveAnswer::Cancel};
    EXPECT_FALSE(FForm.close());
    EXPECT_TRUE(FForm.isVisible());
    EXPECT_EQ(FDialogs.SaveQuestions, QStringList{QStringLiteral("Save the changed lists?")});

    // Save: both lists go to the chosen INI file, which reads back as the window's lists.
    const QString saved = File("saved.ini");
    FDialogs.SaveAnswers = {SaveAnswer::Save};
    FDialogs.FileNames = {saved};
    EXPECT_TRUE(FForm.close());
    EXPECT_FALSE(FForm.ListsChanged());
    TExtKeywordList keywords;
    TExtStartStopList keys;
    LoadListsFromIni(QFile::encodeName(saved).toStdString(), keywords, keys);
    EXPECT_EQ(keywords.GetCount(), FForm.Keywords().GetCount());
    EXPECT_NE(keywords.Item(0).Style & fsItalic, 0);
    // The default start keys that begin with a blank cannot be kept by the INI form: the save says so.
    EXPECT_LT(keys.Count(), FForm.StartStopKeys().Count());
    ASSERT_EQ(FDialogs.Warnings.size(), 1);
    EXPECT_TRUE(FDialogs.Warnings.front().contains(QStringLiteral("will not read back as saved")));

    // Saved, nothing changed since: closing asks nothing.
    FForm.show();
    EXPECT_TRUE(FForm.close());
    EXPECT_EQ(FDialogs.SaveQuestions.size(), 2);
}

TEST_F(UnsavedListsTest, LoadAsksFirstAndCancelledSaveChooserLoadsNothing)
{
    ChangeKeywordsInTheEditor();
    const QString other = File("other.ini", "[Keywords]\nlet=2,0,1,0,-1,255,\n");
    FDialogs.SaveAnswers = {SaveAnswer::Save};
    FDialogs.FileNames = {std::nullopt}; // the save chooser is cancelled
    FForm.Button1->click();
    EXPECT_EQ(FDialogs.Requests.size(), 1u) << "no open chooser after a cancelled save";
    EXPECT_NE(FForm.Keywords().IndexOf("setq"), -1);
    EXPECT_TRUE(FForm.ListsChanged());

    FDialogs.SaveAnswers = {SaveAnswer::Discard};
    FDialogs.FileNames = {other};
    FForm.Button1->click();
    EXPECT_EQ(FForm.Keywords().GetCount(), 1);
    EXPECT_FALSE(FForm.ListsChanged()) << "just loaded";
}

TEST_F(UnsavedListsTest, BadLineKeepsChangedListsAndNamesTheLine)
{
    ChangeKeywordsInTheEditor();
    const int keywordCount = FForm.Keywords().GetCount();
    const int keyCount = FForm.StartStopKeys().Count();
    const QString bad = File("stdlists.ini", "[Keywords]\nlet=2,0,1,0,-1,255,\n\n; comment\nset=0,0,x,0,-1,255,\n"
                                             "[Sections]\n{|}=0,0,1,0,-1,1,1,\n");
    FDialogs.SaveAnswers = {SaveAnswer::Discard};
    FDialogs.FileNames = {bad};
    FForm.Button1->click();
    ASSERT_EQ(FDialogs.Messages.size(), 1);
    EXPECT_EQ(FDialogs.Messages.front().toStdString(),
              QFile::encodeName(bad).toStdString() + ": [Keywords] line 5: 'x' is not a valid integer value");
    EXPECT_EQ(FForm.Keywords().GetCount(), keywordCount);
    EXPECT_NE(FForm.Keywords().Item(0).Style & fsItalic, 0) << "the change made in the editor is still there";
    EXPECT_EQ(FForm.StartStopKeys().Count(), keyCount);
    EXPECT_TRUE(FForm.ListsChanged());
}

} // namespace
} // namespace Lexigraf
