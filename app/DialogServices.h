// DialogServices.h - the modal windows the commands open, behind one interface that tests answer.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace Lexigraf {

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
};

class QtDialogServices final : public DialogServices {
public:
    [[nodiscard]] std::optional<QString> OpenFileName(QWidget* parent, const QString& filter, bool mustExist) override;
    [[nodiscard]] std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) override;
    void ShowError(QWidget* parent, const QString& message) override;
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

// "All File(*.*)|*.*" becomes "All File (*.*)": each description with its ';'-separated patterns becomes
// one "Description (patterns)" entry of Qt's ";;"-separated form; a parenthesised tail of the description
// gives way to the patterns, which are what Qt filters by.
[[nodiscard]] QString QtFileFilter(const QString& filter);

} // namespace Lexigraf
