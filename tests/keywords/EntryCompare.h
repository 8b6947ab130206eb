// EntryCompare.h - compares lists entry by entry, so a failure names the entry and the field.
#pragma once

#include <gtest/gtest.h>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"

namespace Lexigraf::TestSupport {

// What a form carries besides the entry texts and the attribute head.
enum class Carried {
    TextForm,  // scope, priority, flags, escape character
    StreamForm // the same and Reserved
};

// Compares the keyword text, the KeyInfo base through its own equality, scope and priority.
// Derived MatchKey and KeyLen are not compared, and Reserved is compared only for the stream form.
inline void ExpectSameEntry(const TKeyInfoLen& expected, const TKeyInfoLen& actual, Carried carried)
{
    EXPECT_EQ(actual.Keyword, expected.Keyword);
    EXPECT_EQ(static_cast<const KeyInfo&>(actual), static_cast<const KeyInfo&>(expected));
    EXPECT_EQ(actual.Scope, expected.Scope);
    EXPECT_EQ(actual.Priority, expected.Priority);
    if (carried == Carried::StreamForm) {
        EXPECT_EQ(actual.Reserved, expected.Reserved);
    }
}

// Start-stop entries also carry both keys, Flags and EscapeChar. These are compared for both
// forms.
inline void ExpectSameEntry(const StartStopInfo& expected, const StartStopInfo& actual, Carried carried)
{
    EXPECT_EQ(actual.StartKey, expected.StartKey);
    EXPECT_EQ(actual.StopKey, expected.StopKey);
    EXPECT_EQ(static_cast<const KeyInfo&>(actual), static_cast<const KeyInfo&>(expected));
    EXPECT_EQ(actual.Flags, expected.Flags);
    EXPECT_EQ(actual.EscapeChar, expected.EscapeChar);
    EXPECT_EQ(actual.Scope, expected.Scope);
    EXPECT_EQ(actual.Priority, expected.Priority);
    if (carried == Carried::StreamForm) {
        EXPECT_EQ(actual.Reserved, expected.Reserved);
    }
}

inline void ExpectSameEntries(const TKeywordList& expected, const TKeywordList& actual, Carried carried)
{
    // ASSERT returns on a count mismatch, so the loop below always indexes both lists within
    // range.
    ASSERT_EQ(actual.GetCount(), expected.GetCount());
    for (int i = 0; i < actual.GetCount(); ++i) {
        // The trace names the failing entry by its index and its expected keyword.
        SCOPED_TRACE(testing::Message() << "entry " << i << " '" << expected.Get(i) << "'");
        ExpectSameEntry(expected.Item(i), actual.Item(i), carried);
    }
}

inline void ExpectSameEntries(const TStartStopKeyList& expected, const TStartStopKeyList& actual, Carried carried)
{
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < actual.Count(); ++i) {
        // Start-stop entries are named by their start key.
        SCOPED_TRACE(testing::Message() << "entry " << i << " '" << expected.ItemPtr(i)->StartKey << "'");
        ExpectSameEntry(*expected.ItemPtr(i), *actual.ItemPtr(i), carried);
    }
}

} // namespace Lexigraf::TestSupport
