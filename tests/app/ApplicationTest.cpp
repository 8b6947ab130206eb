// ApplicationTest.cpp - an error leaving an event handler reaches the message box and the program goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <stdexcept>

#include "app/Application.h"
#include "platform/Exceptions.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

// Types from registerEventType are distinct from Qt's own types, so event() can tell the two test
// events apart from everything else the widget receives.
const QEvent::Type RaiseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type CountEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class RaisingWidget : public QWidget {
public:
    explicit RaisingWidget(std::function<void()> raise) : FRaise(std::move(raise)) {}
    [[nodiscard]] int Counted() const noexcept { return FCounted; }

protected:
    // RaiseEvent lets the thrown error leave event(). CountEvent is consumed and counted, so a
    // count of 1 proves the event queued after the throw was still delivered.
    bool event(QEvent* event) override
    {
        if (event->type() == RaiseEvent)
            FRaise();
        if (event->type() == CountEvent) {
            ++FCounted;
            return true;
        }
        return QWidget::event(event);
    }

private:
    std::function<void()> FRaise;
    int FCounted = 0;
};

struct RaiseRow {
    const char* name;
    std::function<void()> raise;
    QString shown;
};

TEST(ApplicationNotify, ShowsTheMessageOfAnErrorLeavingAHandlerAndGoesOn)
{
    // Each row holds what is thrown and the exact text the error box must show. The third row
    // expects the message bytes to be read through the code page, not as Latin-1.
    const RaiseRow rows[] = {
        {"core error", [] { throw EConvertError("'1x' is not a valid integer value"); },
         QStringLiteral("'1x' is not a valid integer value")},
        {"standard error", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1.
        {"code page text", [] { throw Exception("'\x80' is not a valid integer value"); },
         QStringLiteral("'\u20AC' is not a valid integer value")},
    };
    for (const RaiseRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh canned services for each row, so Messages holds only this row's box.
        CannedDialogs dialogs;
        DialogServicesScope scope(dialogs);
        RaisingWidget widget(row.raise);

        QCoreApplication::postEvent(&widget, new QEvent(RaiseEvent));
        QCoreApplication::postEvent(&widget, new QEvent(CountEvent));
        // Delivers both posted events to the widget in posting order within this call, so no event
        // loop has to run.
        QCoreApplication::sendPostedEvents(&widget);

        EXPECT_EQ(dialogs.Messages, QStringList{row.shown});
        EXPECT_EQ(widget.Counted(), 1);
    }
}

} // namespace
} // namespace Lexigraf
