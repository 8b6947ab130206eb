// NavigatorTest.cpp - positions, run indexes and run walking across paragraphs.
#include <gtest/gtest.h>

#include "editor/Messages.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "platform/Exceptions.h"

namespace Lexigraf {
namespace {

DynInfo Marked(std::int32_t contextNum)
{
    DynInfo r;
    r.Style = StyleHasAttributes;
    r.ContextNum = contextNum;
    return r;
}

// "abc" / "" / "defg": positions 0-3, 4, 5-9.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override { Editor.SetText("abc\n\ndefg"); }
    TReriRizi Editor;
};

TEST_F(NavigatorTest, PositionsResolveToParagraphAndOffset)
{
    struct Row {
        std::int64_t Position;
        int Par;
        int Offset;
    };
    constexpr Row Rows[] = {{0, 0, 0}, {3, 0, 3}, {4, 1, 0}, {5, 2, 0}, {9, 2, 4}, {12, 2, 4}};
    TPlusNavigator nav(&Editor);
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Position);
        nav.SetPosition(row.Position);
        EXPECT_EQ(nav.ParIndex(), row.Par);
        EXPECT_EQ(nav.ParOffset(), row.Offset);
        EXPECT_EQ(nav.Position(), row.Position);
    }
    nav.SetToParagraph(2);
    nav.SetParOffset(99);
    EXPECT_EQ(nav.ParOffset(), 4);
    EXPECT_EQ(nav.Position(), 9);
}

TEST_F(NavigatorTest, RunIndexSkipAndCurrentRun)
{
    TPlusNavigator nav(&Editor);
    nav.SetToParagraph(2);
    nav.SetParOffset(1);
    nav.InsertRun(Marked(1));
    nav.InsertRun(Marked(2));
    nav.SetParOffset(3);
    nav.InsertRun(Marked(3));

    nav.SetParOffset(1);
    EXPECT_EQ(nav.RunIndex(), 0);
    EXPECT_EQ(nav.CurrentRun().ContextNum, 0); // the start state
    nav.SkipRunsHere();
    EXPECT_EQ(nav.RunIndex(), 2);
    EXPECT_EQ(nav.CurrentRun().ContextNum, 2); // the last run at an offset is the one in effect
    nav.SetPosition(Editor.ParStartPos(2) + 3); // same paragraph: the index advances
    EXPECT_EQ(nav.RunIndex(), 2);
    EXPECT_EQ(nav.CurrentRun().ContextNum, 2);

    nav.SetParOffset(2);
    EXPECT_THROW(nav.DeleteRun(), Exception); // the run at the index lies at 3, not here
    try {
        nav.DeleteRun();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), Msg::InternalReriRiziError);
    }
    nav.SetParOffset(3);
    nav.DeleteRun();
    EXPECT_EQ(nav.Paragraph()->RunCount(), 2);
}

TEST_F(NavigatorTest, PrevAndNextRunCrossParagraphsAndHonourTheLimit)
{
    TPlusNavigator nav(&Editor);
    nav.SetToParagraph(0);
    nav.SetParOffset(2);
    nav.InsertRun(Marked(10)); // position 2
    nav.SetToParagraph(2);
    nav.SetParOffset(3);
    nav.InsertRun(Marked(20)); // position 8

    TPlusNavigator walker(&Editor);
    walker.SetToParagraph(2);
    walker.SetParOffset(1);
    EXPECT_FALSE(walker.PrevRun(3)); // the run at 2 lies before the limit
    EXPECT_EQ(walker.Position(), 6);
    ASSERT_TRUE(walker.PrevRun(0));
    EXPECT_EQ(walker.ParIndex(), 0);
    EXPECT_EQ(walker.ParOffset(), 2);
    EXPECT_EQ(walker.RunIndex(), 0);
    EXPECT_FALSE(walker.PrevRun(0));

    ASSERT_TRUE(walker.NextRun(7)); // the run at its index, which it stands on
    EXPECT_EQ(walker.Position(), 2);
    EXPECT_FALSE(walker.NextRun(7));
    ASSERT_TRUE(walker.NextRun(100));
    EXPECT_EQ(walker.Position(), 8);
    EXPECT_EQ(walker.CurrentRun().ContextNum, 20);
    EXPECT_FALSE(walker.NextRun(100));
}

TEST_F(NavigatorTest, RegisteredNavigatorsFollowEditsAndInvalidation)
{
    TPlusNavigator before(&Editor);
    TPlusNavigator inside(&Editor);
    TPlusNavigator after(&Editor);
    TPlusNavigator loose; // not registered: keeps its position
    loose.SetEditor(&Editor);
    before.SetPosition(1);
    inside.SetPosition(6);
    after.SetPosition(9);
    loose.SetPosition(9);
    Editor.DeleteText(5, 2); // "de"
    EXPECT_EQ(before.Position(), 1);
    EXPECT_EQ(inside.Position(), 5);
    EXPECT_EQ(after.Position(), 7);
    EXPECT_EQ(loose.Position(), 9);
    EXPECT_EQ(after.ParOffset(), 2);
    Editor.InsertText(0, "xy\n");
    EXPECT_EQ(before.Position(), 4);
    EXPECT_EQ(before.ParIndex(), 1);
    EXPECT_EQ(Editor.Navigators().size(), 3u);
    // A CR LF pair is one paragraph end: the navigator stays on its character.
    Editor.InsertText(0, "ab\r\n");
    EXPECT_EQ(before.Position(), 7);
    EXPECT_EQ(before.ParIndex(), 2);
    EXPECT_EQ(before.ParOffset(), 1);
}

} // namespace
} // namespace Lexigraf
