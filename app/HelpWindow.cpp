// HelpWindow.cpp - one non-modal help window, so help can stay open beside a modal dialog.
#include "app/HelpWindow.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>

namespace Lexigraf {

QString HelpPageFor(const QString& keyword)
{
    if (keyword == QStringLiteral("Keywords editor"))
        return QStringLiteral(":/help/keywords-editor.html");
    return {};
}

void ShowHelpWindow(QWidget* parent, const QString& keyword)
{
    static QPointer<QTextBrowser> window;
    if (window == nullptr) {
        window = new QTextBrowser(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(false);
        window->resize(640, 560);
    }
    window->setWindowTitle(QStringLiteral("Lexigraf help - ") + keyword);
    const QString page = HelpPageFor(keyword);
    if (page.isEmpty())
        window->setHtml(QStringLiteral("<p>No help is installed for \"%1\".</p>").arg(keyword.toHtmlEscaped()));
    else
        window->setSource(QUrl(QStringLiteral("qrc") + page));
    // Beside a modal dialog the window must take input too.
    window->setWindowModality(Qt::NonModal);
    if (parent != nullptr && parent->window()->isModal())
        window->setParent(parent->window(), Qt::Window);
    window->show();
    window->raise();
}

} // namespace Lexigraf
