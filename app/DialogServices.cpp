// DialogServices.cpp - the Qt file choosers and message boxes, the keyword editor's questions asked through them, and
// the switch tests use to replace them.
#include "app/DialogServices.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "app/HelpWindow.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// The title of every message box shown below.
constexpr const char* Caption = "Lexigraf";

// Set only by SetDialogs and not owned; nullptr means Dialogs() hands out the Qt services.
DialogServices* Installed = nullptr;

std::optional<QString> RunFileDialog(QFileDialog& dialog)
{
    // A dialog that is accepted with no file still gives nothing, and only the first selected name
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Only a trailing group in parentheses is removed, counted from the last '('. "All File(*.*)"
// gives "All File", "Text" stays "Text", and "A (b) c" stays whole because it does not end in ')'.
QString DescriptionWithoutPatterns(const QString& description)
{
    const QString trimmed = description.trimmed();
    const qsizetype open = trimmed.lastIndexOf(u'(');
    if (open < 0 || !trimmed.endsWith(u')'))
        return trimmed;
    return trimmed.left(open).trimmed();
}

} // namespace

std::optional<QString> QtDialogServices::OpenFileName(QWidget* parent, const QString& filter, bool mustExist)
{
    // The filter is turned into Qt's form first; no caption or starting directory is given, so
    // Qt's defaults apply.
    QFileDialog dialog(parent, QString(), QString(), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog accept only names of files that exist; AnyFile lets a new name
    // through.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return RunFileDialog(dialog);
}

std::optional<QString> QtDialogServices::SaveFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return RunFileDialog(dialog);
}

void QtDialogServices::ShowError(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QString::fromLatin1(Caption), message, QMessageBox::Ok);
}

void QtDialogServices::ShowWarning(QWidget* parent, const QString& message)
{
    QMessageBox::warning(parent, QString::fromLatin1(Caption), message, QMessageBox::Ok);
}

SaveAnswer QtDialogServices::AskSave(QWidget* parent, const QString& question)
{
    // Save is the default button. Every result other than Save or Discard, closing the box
    // included, maps to Cancel.
    switch (QMessageBox::question(parent, QString::fromLatin1(Caption), question,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

bool QtDialogServices::InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    // The box opens holding value, and value is written only when ok is true, so a cancel leaves
    // it as it was.
    const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}

std::optional<QColor> QtDialogServices::ChooseColor(QWidget* parent, const QColor& initial)
{
    // A cancelled colour dialog returns an invalid QColor, which is what tells cancel apart from a
    // chosen colour.
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void QtDialogServices::ShowHelp(QWidget* parent, const QString& keyword)
{
    ShowHelpWindow(parent, keyword);
}

DialogServices& Dialogs()
{
    // Built on first use and kept until exit; installed services take its place without destroying
    // it.
    static QtDialogServices qtServices;
    return Installed ? *Installed : qtServices;
}

DialogServices* SetDialogs(DialogServices* services) noexcept
{
    // Returning the previous pointer lets DialogServicesScope nest and put each earlier set back
    // in reverse order.
    DialogServices* previous = Installed;
    Installed = services;
    return previous;
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts are taken in description and pattern pairs, so a trailing description with no pattern
    // part is dropped. "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Blank patterns, such as the one after a trailing ';', are skipped, and the others are
        // trimmed.
        for (const QString& pattern : parts[i + 1].split(u';'))
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        entries.append(DescriptionWithoutPatterns(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFromCodePage(std::string_view text)
{
    return QString::fromStdU16String(CodePage::Active().ToUtf16(text));
}

std::string CodePageFromQt(const QString& text)
{
    return CodePage::Active().FromUtf16(text.toStdU16String());
}

QColor ColorFromValue(TColor value)
{
    // clDefault and clNone both give an invalid QColor, which callers read as no colour.
    if (value == clDefault || value == clNone)
        return {};
    // Red sits in the lowest byte and anything above the third byte is ignored. For example,
    // 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor ValueFromColor(const QColor& color)
{
    // Alpha is dropped and the top byte stays zero, so this reverses ColorFromValue for plain
    // colour values.
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

std::optional<std::string> TQtEditorPrompts::OpenFileName(std::string_view filter)
{
    // The view is copied into a std::string because c_str needs a terminator that a string_view
    // may lack; the filter text is read as Latin-1.
    const auto name = Dialogs().OpenFileName(FParent, QString::fromLatin1(std::string(filter).c_str()), true);
    if (!name)
        return std::nullopt;
    // encodeName turns the Qt name into the local 8-bit file-name encoding the editor's file code
    // expects.
    return QFile::encodeName(*name).toStdString();
}

std::optional<std::string> TQtEditorPrompts::SaveFileName(std::string_view filter)
{
    const auto name = Dialogs().SaveFileName(FParent, QString::fromLatin1(std::string(filter).c_str()));
    if (!name)
        return std::nullopt;
    return QFile::encodeName(*name).toStdString();
}

bool TQtEditorPrompts::InputQuery(std::string_view caption, std::string_view prompt, std::string& value)
{
    QString text = QtFromCodePage(value);
    if (!Dialogs().InputQuery(FParent, QtFromCodePage(caption), QtFromCodePage(prompt), text))
        return false;
    value = CodePageFromQt(text);
    return true;
}

std::optional<TColor> TQtEditorPrompts::ChooseColor(TColor initial)
{
    const QColor start = ColorFromValue(initial);
    // A value with no colour, clDefault or clNone, opens the chooser on black.
    const auto chosen = Dialogs().ChooseColor(FParent, start.isValid() ? start : QColor(Qt::black));
    if (!chosen)
        return std::nullopt;
    return ValueFromColor(*chosen);
}

void TQtEditorPrompts::ShowError(std::string_view message)
{
    Dialogs().ShowError(FParent, QtFromCodePage(message));
}

void TQtEditorPrompts::ShowWarning(std::string_view message)
{
    Dialogs().ShowWarning(FParent, QtFromCodePage(message));
}

} // namespace Lexigraf
