// DialogServices.h - the modal windows the commands open, behind one interface that tests answer; the keyword
// editor's questions go through them.
#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "keyeditor/EditorPrompts.h"
#include "keywords/KeyInfo.h"

class QWidget;

namespace Lexigraf {

enum class SaveAnswer { Save, Discard, Cancel };

class DialogServices {
public:
    DialogServices() = default;
    virtual ~DialogServices() = default;
    // Deleted so services can not be copied.
    DialogServices(const DialogServices&) = delete;
    DialogServices& operator=(const DialogServices&) = delete;

    // Filters come as "Description|*.a;*.b|Description|*.c". Nothing when the user cancels.
    // With mustExist false the name may name a file that does not exist.
    [[nodiscard]] virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& filter,
                                                              bool mustExist) = 0;
    // Asks before replacing an existing file; adds no extension.
    [[nodiscard]] virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) = 0;
    // An error message with an OK button; returns once it is closed.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // A message about a command that did its work but not all of it; returns once it is closed.
    virtual void ShowWarning(QWidget* parent, const QString& message) = 0;
    // A question with Save, Discard and Cancel buttons; closing it is Cancel.
    [[nodiscard]] virtual SaveAnswer AskSave(QWidget* parent, const QString& question) = 0;
    // A one-line input box preset to value; false when cancelled, value then unchanged.
    [[nodiscard]] virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                          QString& value) = 0;
    // The colour chooser opened on initial; nothing when cancelled.
    [[nodiscard]] virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    // The application's help for a keyword.
    virtual void ShowHelp(QWidget* parent, const QString& keyword) = 0;
};

class QtDialogServices final : public DialogServices {
public:
    [[nodiscard]] std::optional<QString> OpenFileName(QWidget* parent, const QString& filter, bool mustExist) override;
    [[nodiscard]] std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowWarning(QWidget* parent, const QString& message) override;
    [[nodiscard]] SaveAnswer AskSave(QWidget* parent, const QString& question) override;
    [[nodiscard]] bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                  QString& value) override;
    [[nodiscard]] std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    void ShowHelp(QWidget* parent, const QString& keyword) override;
};

// The services the commands use: the Qt ones unless others are installed.
[[nodiscard]] DialogServices& Dialogs();
// Installs services, not owned (nullptr: the Qt ones); returns those installed before.
DialogServices* SetDialogs(DialogServices* services) noexcept;

// Installs services for the scope's lifetime and puts the earlier ones back.
class DialogServicesScope {
public:
    explicit DialogServicesScope(DialogServices& services) : FPrevious(SetDialogs(&services)) {}
    ~DialogServicesScope() { SetDialogs(FPrevious); }
    DialogServicesScope(const DialogServicesScope&) = delete;
    DialogServicesScope& operator=(const DialogServicesScope&) = delete;

private:
    DialogServices* FPrevious;
};

// The editor's questions asked with the application's dialog services (file choosers, input box, colour
// chooser, message boxes), texts converted between the code page and Qt.
class TQtEditorPrompts final : public TKeyEditorPrompts {
public:
    explicit TQtEditorPrompts(QWidget* parent = nullptr) : FParent(parent) {}
    void SetParent(QWidget* parent) noexcept { FParent = parent; }

    std::optional<std::string> OpenFileName(std::string_view filter) override;
    std::optional<std::string> SaveFileName(std::string_view filter) override;
    bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    void ShowError(std::string_view message) override;
    void ShowWarning(std::string_view message) override;

private:
    QWidget* FParent;
};

// Platform colour value (red in the lowest byte) and Qt colour.
[[nodiscard]] QColor ColorFromValue(TColor value);
[[nodiscard]] TColor ValueFromColor(const QColor& color);

// Code-page text as Qt text and back.
[[nodiscard]] QString QtFromCodePage(std::string_view text);
[[nodiscard]] std::string CodePageFromQt(const QString& text);

// "All File(*.*)|*.*" becomes "All File (*.*)": each description with its ';'-separated patterns becomes
// one "Description (patterns)" entry of Qt's ";;"-separated form; a parenthesised tail of the description
// gives way to the patterns, which are what Qt filters by.
[[nodiscard]] QString QtFileFilter(const QString& filter);

} // namespace Lexigraf
