// Startup.cpp - the files named on the command line, and the screenshot of the window.
#include "app/Startup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>

#include "app/MainWindow.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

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

bool OpenStartFiles(TForm1& form, const StartOptions& options,
                    const std::function<void(const std::exception&)>& report)
{
    bool opened = true;
    if (options.Lists)
        opened = Attempt([&] { form.Chain().LoadLists(*options.Lists); }, report);
    if (options.File)
        opened = Attempt([&] { form.OpenTextFile(*options.File); }, report) && opened;
    return opened;
}

void WriteScreenshot(TForm1& form, const std::string& fileName)
{
    form.show();
    // The first paint measures the lines and sets the scroll ranges afterwards; the second shows them.
    QCoreApplication::processEvents();
    (void)form.grab();
    QCoreApplication::processEvents();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    form.grab().save(&buffer, "PNG");
    TFileStream file(fileName, TFileStream::fmCreate);
    file.WriteBuffer(png.constData(), static_cast<std::size_t>(png.size()));
}

} // namespace Lexigraf
