// DynArray2Test.cpp - the block-wise record array: stable addresses, counts and index checks.
#include "platform/DynArray2.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Exceptions.h"

namespace Lexigraf {
namespace {

// Two fields, so the zeroed value of a default record shows in both Value and Tag.
struct Rec {
    int Value = 0;
    char Tag = 0;
};

// Small blocks so a few hundred records cross many of them.
class Records : public TDynArray2<Rec, 4> {
public:
    using TDynArray2::ResetStorage;
};

TEST(TDynArray2, AddressesStayAcrossGrowth)
{
    Records records;
    std::vector<const Rec*> addresses;
    for (int i = 0; i < 300; ++i) {
        // Add returns the index of the new record, here equal to the count before the call.
        EXPECT_EQ(records.Add(Rec{i, 'r'}), i);
        addresses.push_back(records.ItemPtr(i));
    }
    records.SetCount(1000);
    ASSERT_EQ(records.Count(), 1000);
    for (int i = 0; i < 300; ++i) {
        // Pointers taken while 300 records filled many blocks of 4 must still point at the same
        // records after growth to 1000. Stored records never move.
        EXPECT_EQ(records.ItemPtr(i), addresses[static_cast<std::size_t>(i)]);
        EXPECT_EQ(records.ItemPtr(i)->Value, i);
    }
    EXPECT_EQ(records.ItemPtr(999)->Value, 0) << "grown records are value-initialised";
}

TEST(TDynArray2, SetCountShrinksAndResets)
{
    Records records;
    for (int i = 0; i < 6; ++i)
        records.Add(Rec{i + 1, 'x'});
    records.SetCount(2);
    EXPECT_EQ(records.Count(), 2);
    // Shrinking to 2 and growing back to 6 must not revive the old values 3..6.
    records.SetCount(6);
    EXPECT_EQ(records.ItemPtr(1)->Value, 2);
    EXPECT_EQ(records.ItemPtr(2)->Value, 0) << "a record cut off comes back empty";
    EXPECT_EQ(records.ItemPtr(5)->Tag, 0);
    // A negative count clamps to zero.
    records.SetCount(-1);
    EXPECT_EQ(records.Count(), 0);
    // ResetStorage is reachable through the using-declaration in Records; after it, Add starts
    // over at index 0.
    records.ResetStorage();
    EXPECT_EQ(records.Add(Rec{7, 'y'}), 0);
    EXPECT_EQ(records.ItemPtr(0)->Value, 7);
}

TEST(TDynArray2, IndexOutsideRaisesListError)
{
    Records records;
    records.Add(Rec{1, 'a'});
    records.Add(Rec{2, 'b'});
    const Records& view = records;
    // Indices -1, the count itself and far beyond must all throw EListError, from both the
    // non-const and the const ItemPtr.
    for (const int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        try {
            static_cast<void>(records.ItemPtr(index));
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds");
        }
        EXPECT_THROW(static_cast<void>(view.ItemPtr(index)), EListError);
    }
    EXPECT_EQ(view.ItemPtr(1)->Tag, 'b');
}

} // namespace
} // namespace Lexigraf
