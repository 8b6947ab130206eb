// StartStopKeyListTest.cpp - start-stop entries, their links and the record store.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "keywords/DefaultLists.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"

using namespace Lexigraf;

namespace {

// Adds a key with fixed values for every other field and returns the index of the new entry, which
// the link tests pass to ItemPtr.
int Add(TStartStopKeyList& list, const std::string& start, std::uint8_t options = 0, const std::string& stop = "",
        bool parEnd = false)
{
    return list.AddKey(start, stop, options, 0, 1, 0, clNone, clNone, parEnd);
}

// The expected link values for each entry in the order added; -1 in firstSame means no earlier
// entry has the same start.
struct LinkRow {
    const char* name;
    std::vector<std::pair<const char*, std::uint8_t>> keys; // start key, options
    std::vector<std::int16_t> longest;
    std::vector<std::int16_t> firstSame;
};

// Links are set from earlier entries only, when a key is added: ";" added first keeps length 1
// after ";;" arrives, while ";" added after ";;" gets 2; equal starts all point at the first one
// (index 0), not the latest; and folded "AB" is a prefix of folded "ABC", giving 3.
const LinkRow LinkRows[] = {
    {"longer key added later leaves the first alone", {{";", 0}, {";;", 0}}, {1, 2}, {-1, -1}},
    {"shorter key added later sees the longer one", {{";;", 0}, {";", 0}}, {2, 2}, {-1, -1}},
    {"same start, same options", {{"ab", 0}, {"AB", 0}, {"ab", 0}}, {2, 2, 2}, {-1, 0, 0}},
    {"same start, other options", {{"ab", 0}, {"ab", WholeWords}}, {2, 2}, {-1, -1}},
    {"match case keeps case apart", {{"ab", MatchCase}, {"AB", MatchCase}}, {2, 2}, {-1, -1}},
    {"prefix compares match forms", {{"abc", 0}, {"AB", 0}, {"x", 0}}, {3, 3, 1}, {-1, -1, -1}},
};

TEST(StartStopKeyList, LinksBetweenKeysSharingABeginning)
{
    for (const auto& row : LinkRows) {
        SCOPED_TRACE(row.name);
        TStartStopKeyList list;
        for (const auto& [key, options] : row.keys)
            Add(list, key, options);
        for (int i = 0; i < list.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.ItemPtr(i)->LongestStartLen, row.longest[i]);
            EXPECT_EQ(list.ItemPtr(i)->FirstSameStart, row.firstSame[i]);
        }
    }
}

// Without MatchCase both match forms are upper case while StartKey keeps its spelling; with
// MatchCase the match form stays "ab".
TEST(StartStopKeyList, AddFillsMatchFormsAndLengths)
{
    TStartStopKeyList list;
    Add(list, "ab", 0, "cd");
    Add(list, "ab", MatchCase, "cd");
    Add(list, "x", 0, "", true);
    const StartStopInfo& folded = *list.ItemPtr(0);
    EXPECT_EQ(folded.StartMatch, "AB");
    EXPECT_EQ(folded.StopMatch, "CD");
    EXPECT_EQ(folded.StartKey, "ab");
    EXPECT_EQ(folded.StartLen, 2);
    EXPECT_EQ(folded.StopLen, 2);
    EXPECT_EQ(list.ItemPtr(1)->StartMatch, "ab");
    const StartStopInfo& parEnd = *list.ItemPtr(2);
    // A ParEnd entry has an empty stop, so its stop length is 0 even though it raises MaxStopLen
    // to 2.
    EXPECT_EQ(parEnd.StopLen, 0);
    EXPECT_EQ(parEnd.StopMatch, "");
    EXPECT_EQ(parEnd.Flags, ParEnd);
    EXPECT_EQ(parEnd.Scope, 0);
    EXPECT_EQ(parEnd.StartEndSep + parEnd.StartBeginSep + parEnd.StopEndSep + parEnd.StopBeginSep, 0);
}

TEST(StartStopKeyList, MaxLengthsNeverDecrease)
{
    TStartStopKeyList list;
    Add(list, "abc", 0, "d");
    EXPECT_EQ(list.MaxStartLen(), 3);
    EXPECT_EQ(list.MaxStopLen(), 1);
    Add(list, "x", 0, "", true); // a range ending at the paragraph end needs a stop look-ahead of 2
    EXPECT_EQ(list.MaxStopLen(), 2);
    // Clear empties the entries but keeps the maximum lengths, the prepared mark and the case
    // mode, and sets Summary to 1.
    list.SetPrepared(true);
    list.SetCaseMode(pmuAnsi);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.MaxStartLen(), 3);
    EXPECT_EQ(list.MaxStopLen(), 2);
    EXPECT_TRUE(list.Prepared());
    EXPECT_EQ(list.CaseMode(), pmuAnsi);
    EXPECT_EQ(list.Summary(), 1);
    Add(list, "y");
    // Any add marks the list as not prepared again.
    EXPECT_FALSE(list.Prepared());
}

// The MatchCase bit never shows in Summary; an entry without MatchCase clears bit 0, while bits
// such as FirstWordOfPar stay once an entry has set them.
TEST(StartStopKeyList, SummaryStartsAtZeroAndClearSetsOne)
{
    TStartStopKeyList list;
    EXPECT_EQ(list.Summary(), 0);
    Add(list, "a", MatchCase | FirstNonBlank);
    EXPECT_EQ(list.Summary(), FirstNonBlank); // bit 0 only comes from Clear
    list.Clear();
    Add(list, "a", MatchCase | FirstWordOfPar);
    EXPECT_EQ(list.Summary(), 1 | FirstWordOfPar);
    Add(list, "b", 0);
    EXPECT_EQ(list.Summary(), FirstWordOfPar);
}

TEST(StartStopKeyList, CaseModeConvertsOnlyEntriesWithoutMatchCase)
{
    TStartStopKeyList list;
    Add(list, "\xE0", 0, "\xFF");
    Add(list, "\xE0", MatchCase, "\xFF");
    // Only entries without MatchCase have their match forms rewritten: 0xE0 becomes 0xC0, while
    // the MatchCase entry keeps 0xE0 and 0xFF.
    list.SetCaseMode(pmuAnsi);
    EXPECT_EQ(list.ItemPtr(0)->StartMatch, "\xC0");
    EXPECT_EQ(list.ItemPtr(0)->StopMatch, "\x9F"); // y-diaeresis has its capital at 0x9F
    EXPECT_EQ(list.ItemPtr(1)->StartMatch, "\xE0");
    EXPECT_EQ(list.ItemPtr(1)->StopMatch, "\xFF");
}

TEST(StartStopKeyList, RecordsStayPutAndIndexesAreChecked)
{
    TStartStopKeyList list;
    Add(list, "first");
    const StartStopInfo* first = list.ItemPtr(0);
    for (int i = 0; i < 1000; ++i)
        Add(list, std::to_string(i));
    // After 1000 more adds the first record is still at the same address, so pointers from ItemPtr
    // stay valid as the list grows.
    EXPECT_EQ(list.ItemPtr(0), first);
    EXPECT_EQ(first->StartKey, "first");
    // Count() is one past the last index, so it is refused like -1, with EListError.
    try {
        (void)list.ItemPtr(list.Count());
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds");
    }
    EXPECT_THROW((void)list.ItemPtr(-1), EListError);
}

// The links of a key about to be added, by a walk over every earlier entry.
StartKeyTree::Links WalkLinks(const TStartStopKeyList& list, const std::string& match, std::uint8_t options)
{
    StartKeyTree::Links links;
    // Every key extends itself, so the longest length starts at the key's own length.
    links.LongestStartLen = static_cast<std::int16_t>(match.size());
    for (int i = 0; i < list.Count(); ++i) {
        const StartStopInfo& other = *list.ItemPtr(i);
        // Relies on Links starting with FirstSameStart negative; once set it is never moved, so
        // the first equal entry wins.
        if (links.FirstSameStart < 0 && other.Options == options && other.StartMatch == match)
            links.FirstSameStart = i;
        if (other.StartLen > links.LongestStartLen && other.StartMatch.starts_with(match))
            links.LongestStartLen = other.StartLen;
    }
    return links;
}

TEST(StartStopKeyList, LinksAgreeWithAWalkOverEveryEarlierEntry)
{
    // Short keys over few letters share beginnings often; e-acute and E-acute fold only under pmuAnsi, so
    // the case mode change halfway rewrites match forms that later keys are linked to.
    const std::string letters = "aA\xE9\xC9";
    const std::uint8_t optionValues[] = {0, MatchCase, WholeWords};
    // A fixed seed makes the 3000 keys the same on every run.
    std::mt19937 random(15);
    TStartStopKeyList list;
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500)
            list.SetCaseMode(pmuAnsi);
        std::string key;
        // Between 0 and 4 letters, so empty keys occur too.
        for (auto n = random() % 5; n > 0; --n)
            key += letters[random() % letters.size()];
        const std::uint8_t options = optionValues[random() % 3];
        std::string match = key;
        // The match form is built as the list builds it: upper case by the current case mode
        // unless MatchCase is set.
        if ((options & MatchCase) == 0)
            GetUpperFunc(list.CaseMode())(match.data(), match.size());
        // Computed before the add, so the walk never sees the new key itself.
        const StartKeyTree::Links expected = WalkLinks(list, match, options);
        const StartStopInfo& added = *list.ItemPtr(Add(list, key, options));
        // ASSERT stops at the first disagreement, with the key's number and text in the message.
        ASSERT_EQ(added.FirstSameStart, expected.FirstSameStart) << i << " '" << key << "'";
        ASSERT_EQ(added.LongestStartLen, expected.LongestStartLen) << i << " '" << key << "'";
    }
}

TEST(StartStopKeyList, LinksReachPastThe16BitIndexes)
{
    TStartStopKeyList list;
    // 40000 is past 32767, the largest 16-bit signed value, so these links only come out right if
    // the stored index is wider than 16 bits.
    for (int i = 0; i < 40000; ++i)
        Add(list, "(");
    Add(list, "[");
    Add(list, "[");
    EXPECT_EQ(list.ItemPtr(39999)->FirstSameStart, 0);
    EXPECT_EQ(list.ItemPtr(40001)->FirstSameStart, 40000);
}

TEST(StartStopKeyList, KeysLongerThanTheLengthFieldsAreRefused)
{
    TStartStopKeyList list;
    // A key of exactly MaxKeyLength is accepted and sets both maximum lengths to that value.
    const std::string longest(MaxKeyLength, 'k');
    Add(list, longest, 0, longest);
    EXPECT_EQ(list.MaxStartLen(), MaxKeyLength);
    EXPECT_EQ(list.ItemPtr(0)->LongestStartLen, MaxKeyLength);

    const std::string tooLong(40000, 'k');
    const struct {
        std::string start, stop, message;
    } rows[] = {
        {tooLong, "", "Start key of 40000 characters is too long; a key may have at most 32767"},
        {"(", tooLong, "Stop key of 40000 characters is too long; a key may have at most 32767"},
    };
    for (const auto& row : rows) {
        try {
            Add(list, row.start, 0, row.stop);
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.what(), row.message);
        }
    }
    // A refused add leaves no entry behind and does not raise the maximum lengths.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.MaxStartLen(), MaxKeyLength);
    EXPECT_EQ(list.MaxStopLen(), MaxKeyLength);
}

TEST(ExtStartStopList, AddExtKeyKeepsWholeFlagsByte)
{
    TExtStartStopList list;
    // The flags value is stored as given (here without ParEnd), negative context and scope values
    // stay, and the escape character left out is 0.
    const int index = list.AddExtKey("a", "b", 0, 0, -5, -6, 7, -1, clDefault, 99, EndAtDelimiter | Collapsible);
    const StartStopInfo& rec = *list.ItemPtr(index);
    EXPECT_EQ(rec.Flags, EndAtDelimiter | Collapsible);
    EXPECT_EQ(rec.ContextNum, -5);
    EXPECT_EQ(rec.Scope, -6);
    EXPECT_EQ(rec.Priority, 7);
    EXPECT_EQ(rec.Cursor, -1);
    EXPECT_EQ(rec.EscapeChar, 0);
    list.AddExtKey("c", "", 0, 0, 1, 0, 0, 0, clNone, clNone, ParEnd);
    // A ParEnd entry raises MaxStopLen to 2 even with an empty stop key.
    EXPECT_EQ(list.MaxStopLen(), 2);
    const StartStopInfo& escaped =
        *list.ItemPtr(list.AddExtKey("\"", "\"", 0, 0, 1, 0, 0, 0, clNone, clNone, ParEnd | ContinueAtEscape, '\\'));
    EXPECT_EQ(escaped.Flags, ParEnd | ContinueAtEscape);
    EXPECT_EQ(escaped.EscapeChar, '\\');
}

TEST(DefaultLists, StartStopKeys)
{
    TExtStartStopList list;
    LoadDefaultStartStopKeys(list);
    ASSERT_EQ(list.Count(), 6);
    const StartStopInfo& comment = *list.ItemPtr(0);
    EXPECT_EQ(comment.StartKey, ";");
    EXPECT_EQ(comment.Flags, ParEnd);
    EXPECT_EQ(comment.Foreground, 8421440);
    EXPECT_EQ(list.ItemPtr(1)->StartKey, "PEMLA");
    EXPECT_EQ(list.ItemPtr(1)->Flags, ParEnd | EndAtDelimiter);
    EXPECT_EQ(list.ItemPtr(1)->Options, MatchCase);
    EXPECT_EQ(list.ItemPtr(3)->LongestStartLen, 5); // "QUVR_" does not extend "_QUVR_"
    const StartStopInfo& test = *list.ItemPtr(5);
    EXPECT_EQ(test.StopKey, "Test2");
    // This entry lacks MatchCase, so its match form is the upper-case "TEST1".
    EXPECT_EQ(test.StartMatch, "TEST1");
    EXPECT_EQ(test.Flags, 0);
}

} // namespace
