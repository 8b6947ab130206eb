// MainWindow.h - the main window: the sample text in the editor, its gutter and the three command buttons.
#pragma once

#include <QWidget>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"

class QPlainTextEdit;
class QPushButton;

namespace Lexigraf {

class TPlusGutter;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The window's components; the window owns them.
    QPlainTextEdit* const ReriRizi1;
    TPlusGutter* const PlusGutter1;
    QPushButton* const Button1;
    QPushButton* const Button2;
    QPushButton* const Button3;

    // "Load zynReriRizi INI". On a bad line raises EConvertError; the lists stay as LoadListsFromIni left them.
    void Button1Click();

    [[nodiscard]] TExtKeywordList& Keywords() noexcept { return FKeywords; }
    [[nodiscard]] const TExtKeywordList& Keywords() const noexcept { return FKeywords; }
    [[nodiscard]] TExtStartStopList& StartStopKeys() noexcept { return FStartStopKeys; }
    [[nodiscard]] const TExtStartStopList& StartStopKeys() const noexcept { return FStartStopKeys; }

private:
    void SetUpEditor();
    void SetUpButtons();

    TExtKeywordList FKeywords;
    TExtStartStopList FStartStopKeys;
};

} // namespace Lexigraf
