// MainWindow.h - the main window: the sample text in the editor, its gutter and the three command buttons.
#pragma once

#include <QWidget>
#include <string>

#include "highlight/MainChain.h"
#include "interchange/Import.h"
#include "platform/TextDecoder.h"

class QPushButton;

namespace Lexigraf {

class TPlusGutter;
class TReriRiziView;

// The message that shows the report of an import that was not exact.
[[nodiscard]] std::string ImportedWithDifferences(const std::string& fileName, const ImportReport& report);

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's components; the window owns them. ReriRizi1 shows Chain().ReriRizi1.
    TReriRiziView* const ReriRizi1;
    TPlusGutter* const PlusGutter1;
    QPushButton* const Button1;
    QPushButton* const Button2;
    QPushButton* const Button3;

    // "Load zynReriRizi INI": when the dialog changed the lists, first asks whether to save them; then both
    // lists from the chosen INI file, or the chosen ".xml" or ".lang" definition imported whole (its report in
    // a message box when not all of it came over exactly), and the editor is re-applied. A cancelled question
    // or chooser changes nothing. On a bad line raises EConvertError naming the file, the section and the
    // line; both lists stay as they were.
    void Button1Click();
    // A lists file of any kind the chooser offers, read as the core's LoadListsFile reads it; returns the
    // import's report (nothing in it for an INI file). Raises as that function.
    ImportReport LoadListsFile(const std::string& fileName, IniReading reading);
    // "KeyWordListEdit" and "StartStopKeysEdit": the keyword editor on one list; the editor is re-applied when
    // the dialog changed the list.
    void Button2Click();
    void Button3Click();

    // The editor shows the file's text, read in encoding, in place of its text, with a new undo history;
    // characters the code page has no byte for are "?" for matching and shown as they are. Raises EFileError
    // when the file cannot be read and Exception when it is not valid in a named encoding; the editor keeps
    // its text.
    void OpenTextFile(const std::string& fileName, const TextEncoding& encoding = {});
    // A binary ".kbn" list file replaces the list of its kind, and the text is coloured again. The file is read
    // whole first: a damaged one raises its reader's error and leaves the lists as they were.
    void OpenListFile(const std::string& fileName);

    // The lists were changed by the keyword editor since they were last loaded or saved.
    [[nodiscard]] bool ListsChanged() const noexcept { return FListsChanged; }
    // Before the changed lists would be lost: asks "Save the changed lists?"; Save writes both lists to an INI
    // file the user chooses. True when the caller may go on (nothing changed, saved, or discarded).
    bool ConfirmListsSaved();

    [[nodiscard]] MainChain& Chain() noexcept { return FChain; }
    [[nodiscard]] TExtHighlighter& ExtHighlighter1() noexcept { return FChain.ExtHighlighter1; }
    [[nodiscard]] TExtKeywordList& Keywords() noexcept { return FChain.ExtHighlighter1.Keywords(); }
    [[nodiscard]] TExtStartStopList& StartStopKeys() noexcept { return FChain.ExtHighlighter1.StartStopKeys(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetUpEditor();
    void SetUpButtons();
    void FitGutter();

    MainChain FChain;
    bool FListsChanged = false;
};

} // namespace Lexigraf
