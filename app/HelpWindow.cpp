// HelpWindow.cpp - one non-modal help window, so help can stay open beside a modal dialog.
#include "app/HelpWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <algorithm>

namespace Lexigraf {

QString HelpPageFor(const QString& keyword)
{
    if (keyword == QStringLiteral("Keywords editor"))
        return QStringLiteral(":/help/keywords-editor.html");
    return {};
}

namespace {

// Over the parent when there is one, and never past the screen's edges: a window half off the screen
// cannot be read or moved back by a keyboard user.
void PlaceOnScreen(QWidget* window, QWidget* parent)
{
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is not known before the window shows; leave room for a title bar and borders.
    constexpr int FrameAllowance = 40;
    const QSize size = window->size().boundedTo(available.size() - QSize(FrameAllowance, FrameAllowance));
    window->resize(size);
    QRect place(QPoint(0, 0), size);
    place.moveCenter(parent != nullptr ? parent->window()->frameGeometry().center() : available.center());
    place.moveLeft(std::clamp(place.left(), available.left(), available.right() - size.width() - FrameAllowance / 2));
    place.moveTop(std::clamp(place.top(), available.top(), available.bottom() - size.height() - FrameAllowance));
    window->move(place.topLeft());
}

} // namespace

QWidget* ShowHelpWindow(QWidget* parent, const QString& keyword)
{
    static QPointer<QTextBrowser> window;
    const bool opening = window == nullptr;
    if (opening) {
        window = new QTextBrowser(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(false);
        window->resize(640, 560);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr, Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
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
    if (opening)
        PlaceOnScreen(window, parent);
    window->show();
    window->raise();
    return window;
}

} // namespace Lexigraf
