// Startup.cpp - the files named on the command line, and the screenshot of the window.
#include "app/Startup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "app/KeysEditorDialog.h"
#include "app/MainWindow.h"
#include "platform/Exceptions.h"
#include "platform/SafeSave.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

template <typename Step>
bool Attempt(Step&& step, const std::function<void(const std::exception&)>& report)
{
    try {
        step();
        return true;
    } catch (const Exception& error) {
        report(error);
        return false;
    }
}

} // namespace

bool OpenStartFiles(TForm1& form, const StartOptions& options, const std::function<void(const std::exception&)>& report,
                    const std::function<void(const std::string&)>& warn)
{
    bool opened = true;
    if (options.UpperCase)
        form.Chain().SetUpperCase(*options.UpperCase);
    if (options.Lists)
        opened = Attempt(
            [&] {
                const ImportReport imported = form.LoadListsFile(*options.Lists, IniReading::Whole);
                if (!imported.AllExact())
                    warn(ImportedWithDifferences(*options.Lists, imported));
            },
            report);
    // A list file previews its list on the sample; anything else is the text to show.
    const bool listFile = options.File && options.File->size() >= 4 &&
                          SameTextAscii(std::string_view(*options.File).substr(options.File->size() - 4), ".kbn");
    if (listFile)
        opened = Attempt([&] { form.OpenListFile(*options.File); }, report) && opened;
    else if (options.File)
        opened = Attempt([&] { form.OpenTextFile(*options.File, options.Encoding); }, report) && opened;
    return opened;
}

namespace {

// The first paint measures and lays out; the second shows what it found.
QPixmap Settled(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    (void)widget.grab();
    QCoreApplication::processEvents();
    return widget.grab();
}

} // namespace

void WriteScreenshot(TForm1& form, const std::string& fileName, ScreenshotDialog dialog)
{
    QPixmap shot = Settled(form);
    if (dialog != ScreenshotDialog::None) {
        // The dialog runs without its modal loop and is painted over the middle of the window.
        const auto previous = TDlgExtKeysEditor::SetRunHook([&shot](TDlgExtKeysEditor& editor) {
            const QPixmap picture = Settled(editor);
            QPixmap canvas(std::max(shot.width(), picture.width()), std::max(shot.height(), picture.height()));
            canvas.fill(Qt::darkGray);
            QPainter painter(&canvas);
            painter.drawPixmap(0, 0, shot);
            painter.drawPixmap((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2,
                               picture);
            painter.end();
            shot = canvas;
            return static_cast<int>(QDialog::Rejected);
        });
        if (dialog == ScreenshotDialog::Keywords)
            form.Button2Click();
        else
            form.Button3Click();
        TDlgExtKeysEditor::SetRunHook(previous);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    // Through the safe save, so a full disk leaves the old picture whole.
    SaveFileAtomically(fileName, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

} // namespace Lexigraf
