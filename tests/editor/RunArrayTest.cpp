// RunArrayTest.cpp - pooled run records: sharing, write-through and bounds.
#include <gtest/gtest.h>

#include "editor/RunArray.h"
#include "platform/Exceptions.h"

namespace Lexigraf {
namespace {

DynInfo ContextRun(int level, std::int16_t id)
{
    DynInfo r;
    r.Style = StyleContextBits | fsBold;
    r.Level = static_cast<std::int8_t>(level);
    r.Contexts[level] = id;
    r.Foreground = 255;
    return r;
}

TEST(RunPool, EqualRunsShareOneRecordWhateverTheirOffsetOrStaleContexts)
{
    RunPool pool;
    DynInfo a = ContextRun(0, 5);
    a.Offset = 3;
    DynInfo b = a;
    b.Offset = 40;
    b.Contexts[4] = 99; // beyond Level: never read, must not split records
    const std::uint32_t id = pool.Intern(a);
    EXPECT_EQ(pool.Intern(b), id);
    EXPECT_EQ(pool.At(id).Offset, 0);
    EXPECT_EQ(pool.At(id).Contexts[4], 0);
    DynInfo c = a;
    c.StopLen = 1;
    EXPECT_NE(pool.Intern(c), id);
    EXPECT_EQ(pool.Intern(DynInfo{}), 0u);
}

TEST(RunPool, SurvivesGrowthWithManyDistinctRecords)
{
    RunPool pool;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 5000; ++i) {
        DynInfo r = ContextRun(i % 16, static_cast<std::int16_t>(i));
        ids.push_back(pool.Intern(r));
    }
    for (int i = 0; i < 5000; ++i) {
        DynInfo r = ContextRun(i % 16, static_cast<std::int16_t>(i));
        ASSERT_EQ(pool.Intern(r), ids[i]) << i;
        ASSERT_EQ(pool.At(ids[i]).Contexts[i % 16], i);
    }
}

TEST(DynInfoArray, WritesGoThroughAndOffsetsStayOrdered)
{
    RunPool pool;
    TDynInfoArray runs(pool);
    DynInfo r = ContextRun(0, 1);
    r.Offset = 2;
    runs.Insert(0, r);
    r.Offset = 8;
    runs.Insert(1, r);
    r.Offset = 8;
    runs.Insert(2, DynInfo{});
    DynInfo changed = runs.Get(0);
    changed.StopLen = 4;
    runs.Set(0, changed);
    EXPECT_EQ(runs.Get(0).StopLen, 4);
    EXPECT_EQ(runs.Get(1).StopLen, 0);
    EXPECT_EQ(runs.LowerBound(8), 1);
    EXPECT_EQ(runs.UpperBound(8), 3);
    EXPECT_EQ(runs.LowerBound(0), 0);
    EXPECT_EQ(runs.UpperBound(9), 3);
    EXPECT_THROW((void)runs.Get(3), EListError);
    EXPECT_THROW(runs.Delete(-1), EListError);
    EXPECT_THROW(runs.Insert(5, r), EListError);
}

} // namespace
} // namespace Lexigraf
