// RunArrayTest.cpp - pooled run records: sharing, write-through and bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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


// The array keeps a gap where it last changed; every operation must see the runs as one ordered list,
// wherever the gap stands, and hand out a gapless copy.
TEST(DynInfoArray, AgreesWithAPlainVectorWhereverItChanges)
{
    RunPool pool;
    TDynInfoArray runs(pool);
    std::vector<RunSlot> model;
    std::mt19937 random(7);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 4000; ++step) {
        const int count = static_cast<int>(model.size());
        const int first = pick(count + 1);
        switch (pick(5)) {
        case 0:
        case 1: { // replace a few runs by a few, keeping the offsets ordered
            const int removed = std::min(pick(3), count - first);
            const int low = first > 0 ? model[first - 1].Offset : 0;
            const int high = first + removed < count ? model[first + removed].Offset : low + 20;
            std::vector<RunSlot> with;
            for (int k = pick(3); k > 0; --k)
                with.push_back({low + pick(high - low + 1), static_cast<std::uint32_t>(step)});
            std::sort(with.begin(), with.end(), [](RunSlot a, RunSlot b) { return a.Offset < b.Offset; });
            runs.Replace(first, removed, with.data(), static_cast<int>(with.size()));
            model.erase(model.begin() + first, model.begin() + first + removed);
            model.insert(model.begin() + first, with.begin(), with.end());
            break;
        }
        case 2:
            if (first < count) {
                runs.Delete(first);
                model.erase(model.begin() + first);
            }
            break;
        case 3:
            runs.ShiftOffsets(first, 3);
            for (int i = first; i < count; ++i)
                model[i].Offset += 3;
            break;
        default:
            if (pick(8) == 0) { // what the scan does with a finished paragraph
                const std::span<const RunSlot> slots = runs.Slots();
                ASSERT_EQ(slots.size(), model.size()) << step;
                TDynInfoArray copy(pool);
                copy.AssignSlots(slots.data(), static_cast<int>(slots.size()));
                runs.SwapSlots(copy);
            } else if (pick(8) == 0) { // scanned again into the storage it has, which may be roomier
                const std::size_t storage = runs.Capacity();
                runs.Clear();
                ASSERT_EQ(runs.Count(), 0) << step;
                runs.AssignSlots(model.data(), static_cast<int>(model.size()));
                ASSERT_EQ(runs.Capacity(), std::max(storage, model.size())) << step;
            } else if (pick(4) == 0) { // lent to another array and taken back, gap and all
                TDynInfoArray other(pool);
                other.Swap(runs);
                ASSERT_EQ(runs.Count(), 0) << step;
                ASSERT_EQ(other.Count(), count) << step;
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(other.OffsetAt(i), model[i].Offset) << step << " lent, at " << i;
                runs.Swap(other);
            } else if (first < count) { // a run rewritten where it stands, as a stop writes its length
                DynInfo r;
                r.Offset = model[first].Offset;
                r.StopLen = static_cast<std::int16_t>(step);
                runs.Set(first, r);
                model[first].Attr = pool.Intern(r);
                ASSERT_EQ(runs.Get(first).Offset, r.Offset) << step;
            }
            break;
        }
        ASSERT_EQ(runs.Count(), static_cast<int>(model.size())) << step;
        for (int i = 0; i < runs.Count(); ++i) {
            ASSERT_EQ(runs.OffsetAt(i), model[i].Offset) << step << " at " << i;
            ASSERT_EQ(runs.IdAt(i), model[i].Attr) << step << " at " << i;
        }
        const int probe = pick(model.empty() ? 20 : model.back().Offset + 2);
        const auto below = [](const RunSlot& r, int o) { return r.Offset < o; };
        const auto above = [](int o, const RunSlot& r) { return o < r.Offset; };
        ASSERT_EQ(runs.LowerBound(probe), std::lower_bound(model.begin(), model.end(), probe, below) - model.begin());
        ASSERT_EQ(runs.UpperBound(probe), std::upper_bound(model.begin(), model.end(), probe, above) - model.begin());
    }
    EXPECT_THROW(runs.Replace(runs.Count(), 1, nullptr, 0), EListError);
    EXPECT_THROW(runs.DeleteRange(-1, 1), EListError);
}

// Runs inserted left to right, pass after pass, as a keyword pass does entry by entry: each pass moves
// every run once at most, however many it inserts.
TEST(DynInfoArray, InsertingLeftToRightCostsTheLengthPerPass)
{
    RunPool pool;
    TDynInfoArray runs(pool);
    constexpr int Width = 20000;
    constexpr int Passes = 3;
    for (int pass = Passes - 1; pass >= 0; --pass) {
        int at = 0;
        for (int i = 0; i < Width; ++i) {
            const std::int32_t offset = i * Passes + pass;
            at = runs.UpperBound(offset);
            runs.InsertId(at, offset, 1);
        }
    }
    ASSERT_EQ(runs.Count(), Width * Passes);
    for (int i = 0; i < runs.Count(); ++i)
        ASSERT_EQ(runs.OffsetAt(i), i);
    // A vector would move about Width * Width * (Passes - 1) slots here.
    EXPECT_LT(pool.MovedSlots(), std::uint64_t{4} * Width * Passes * Passes);
}

} // namespace
} // namespace Lexigraf
