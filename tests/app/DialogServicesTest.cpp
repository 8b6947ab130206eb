// DialogServicesTest.cpp - filter conversion and the switch that installs canned services.
#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "app/DialogServices.h"
#include "app/HelpWindow.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

struct FilterRow {
    const char* name;
    const char* filter;
    const char* qtFilter;
};
// Each row pairs a "description|patterns" filter with its expected Qt form. Patterns are added in
// parentheses when the description lacks them, patterns already in the description are replaced by
// the space-separated pattern list, and several filters are joined by ";;". A parenthesised word
// that is not a pattern, as in "(old)", stays in the description.
constexpr FilterRow FilterRows[] = {
    {"patterns in the description", "All File(*.*)|*.*", "All File (*.*)"},
    {"description without patterns", "Text lists|*.txt", "Text lists (*.txt)"},
    {"several patterns", "Lists (*.txt, *.lst)|*.txt; *.lst", "Lists (*.txt *.lst)"},
    {"several filters", "Text (*.txt)|*.txt|Binary lists (*.kbn)|*.kbn", "Text (*.txt);;Binary lists (*.kbn)"},
    {"parentheses inside the description", "Lists (old) of keys|*.ini", "Lists (old) of keys (*.ini)"},
    {"empty", "", ""},
};

TEST(QtFileFilter, Rows)
{
    for (const FilterRow& row : FilterRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QtFileFilter(QString::fromLatin1(row.filter)), QString::fromLatin1(row.qtFilter));
    }
}

// Scopes nest like a stack: each one puts back what was installed when it was made, in reverse
// order.
TEST(DialogServicesScope, NestedScopesPutTheEarlierServicesBack)
{
    // The services current at the start are captured, so the test does not depend on which
    // services a test runner installed.
    DialogServices& before = Dialogs();
    CannedDialogs outer;
    CannedDialogs inner;
    {
        DialogServicesScope outerScope(outer);
        {
            DialogServicesScope innerScope(inner);
            EXPECT_EQ(&Dialogs(), &inner);
        }
        EXPECT_EQ(&Dialogs(), &outer);
    }
    EXPECT_EQ(&Dialogs(), &before);
}

} // namespace
} // namespace Lexigraf

namespace Lexigraf {
namespace {

TEST(HelpWindow, OpensWhollyOnTheScreenOverItsParentAndEscClosesIt)
{
    QWidget parent;
    // availableGeometry leaves out the screen's reserved areas such as task bars, so the window is
    // checked against the usable part only.
    const QRect available = parent.screen()->availableGeometry();
    // A parent in the screen's bottom right corner would centre the help window half off the screen.
    parent.setGeometry(available.right() - 200, available.bottom() - 150, 180, 120);
    parent.show();
    // QPointer becomes null if Escape deletes the window, so the wait below accepts either
    // deletion or hiding.
    QPointer<QWidget> help = ShowHelpWindow(&parent, QStringLiteral("Keywords editor"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(available.contains(help->geometry()))
        << "help at " << help->geometry().x() << "," << help->geometry().y() << " " << help->width() << "x"
        << help->height();
    help->activateWindow();
    (void)QTest::qWaitForWindowActive(help);
    QTest::keyClick(help, Qt::Key_Escape);
    // qWaitFor processes events while it polls for up to 2000 ms, so a deferred close or deletion
    // can take place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isNull() || !help->isVisible(); }, 2000));
}

} // namespace
} // namespace Lexigraf
