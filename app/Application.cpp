// Application.cpp - the application object and the one way errors reach the user.
#include "app/Application.h"

#include "app/DialogServices.h"
#include "platform/CodePage.h"

namespace Lexigraf {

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
