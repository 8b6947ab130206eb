// Application.cpp - the application object and the one way errors reach the user.
#include "app/Application.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include "app/DialogServices.h"
#include "platform/CodePage.h"

namespace Lexigraf {

bool LooksMonospaced(const QFont& font)
{
    // What the user sees, not what fontconfig says: some monospaced fonts are not marked so, and a missing
    // family may be replaced by a proportional one.
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('i'));
    return width > 0 && metrics.horizontalAdvance(QLatin1Char('W')) == width &&
           metrics.horizontalAdvance(QLatin1Char('.')) == width;
}

QFont MonospaceFont(const char* family, int pixelSize)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (LooksMonospaced(font))
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(pixelSize);
    return LooksMonospaced(fixed) ? fixed : font;
}

void ShowException(const std::exception& error)
{
    const std::string utf8 = CodePage::Active().ToUtf8(error.what());
    const QString message = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    Dialogs().ShowError(QApplication::activeWindow(), message);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Lexigraf"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

} // namespace Lexigraf
