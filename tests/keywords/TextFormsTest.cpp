// TextFormsTest.cpp - the name=fields line forms: field reader, line grammar, readers and writers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "keywords/TextForms.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "tests/keywords/EntryCompare.h"

using namespace Lexigraf;
using namespace Lexigraf::TestSupport;

namespace {

// Builds a string list from literals in the given order, so a row's line or lines can be handed to
// a reader in one expression; keyword lists take it by reference, start-stop lists by address.
struct Lines : TStringList {
    Lines(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            Add(line);
    }
};

// The list class whose reader a row exercises: the extended one or the base one.
std::unique_ptr<TKeywordList> NewKeywordList(bool extended)
{
    // Returned through the base pointer so one test body drives either reader; the conversion from
    // the extended type requires TExtKeywordList to derive from TKeywordList.
    return extended ? std::make_unique<TExtKeywordList>() : std::make_unique<TKeywordList>();
}

// Same choice for start-stop lists; the extended list converts to the base pointer the same way.
std::unique_ptr<TStartStopKeyList> NewStartStopList(bool extended)
{
    return extended ? std::make_unique<TExtStartStopList>() : std::make_unique<TStartStopKeyList>();
}

// A present value means the read must succeed, returning it and leaving the cursor at rest; an
// absent one means EConvertError, and rest is then unused.
struct IntFieldRow {
    const char* name;
    const char* line;
    std::optional<int> value;
    const char* rest;
};

// The reader consumes a field and the comma after it: "42,7" returns 42 and leaves "7", "5,"
// leaves the empty string, and "-7" with no comma reads to the line end. An empty field, the line
// end itself, 2147483648 (one past the largest int), trailing letters and a leading blank all
// fail.
constexpr IntFieldRow IntFieldRows[] = {
    {"plain", "42,7", 42, "7"},
    {"signed", "-7", -7, ""},
    {"last field with comma", "5,", 5, ""},
    {"empty", ",1", std::nullopt, nullptr},
    {"end of line", "", std::nullopt, nullptr},
    {"too big", "2147483648", std::nullopt, nullptr},
    {"letters", "1a,2", std::nullopt, nullptr},
    {"blank", " 1,", std::nullopt, nullptr},
};

TEST(ReadIntField, Rows)
{
    for (const auto& row : IntFieldRows) {
        SCOPED_TRACE(row.name);
        // A fresh copy of the row's pointer, passed by reference so ReadIntField can move it;
        // comparing it with rest afterwards shows how far it moved.
        const char* cursor = row.line;
        if (row.value) {
            EXPECT_EQ(ReadIntField(cursor), *row.value);
            EXPECT_STREQ(cursor, row.rest);
        } else {
            EXPECT_THROW((void)ReadIntField(cursor), EConvertError);
        }
    }
}

TEST(ReadIntField, MessageNamesTheField)
{
    const char* cursor = "abc,1";
    try {
        (void)ReadIntField(cursor);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes only the field up to its comma, "abc", not the rest of the line.
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

// Expected values after the reader has narrowed each field to the record's width; Scope and
// Priority stay 0 wherever the line's reader does not read them.
struct KeywordLineRow {
    const char* name;
    const char* line;
    bool extended;
    const char* keyword; // nullptr: the line is skipped
    std::uint8_t options;
    std::int32_t contextNum;
    std::int16_t cursor;
    std::int32_t scope;
    std::int32_t priority;
};

// Fields after the name are Options, Style, ContextNum, Cursor, Background, Foreground, then Scope
// and Priority for the extended reader. Narrowing: Options 300 becomes 44 (300 - 256), Cursor
// 65535 becomes -1, and the extended reader stores ContextNum 70000 as 4464 (70000 - 65536) and
// Scope 65535, Priority 32768 as -1 and -32768. The name ends at the first '=' whose fields all
// convert: in "a=b=0,..." the split after "a" fails on 'b', so the name is "a=b"; a split leaving
// an empty name is never taken.
constexpr KeywordLineRow KeywordLineRows[] = {
    {"base fields", "if=2,0,1,0,-1,16711680,", false, "if", 2, 1, 0, 0, 0},
    {"base reader drops scope", "if=2,0,1,0,-1,255,4,5,", false, "if", 2, 1, 0, 0, 0},
    {"extended reads scope", "if=2,0,1,0,-1,255,4,5,", true, "if", 2, 1, 0, 4, 5},
    {"extended, six fields", "if=2,0,1,0,-1,255", true, "if", 2, 1, 0, 0, 0},
    {"extended, comma after six", "if=2,0,1,0,-1,255,", true, "if", 2, 1, 0, 0, 0},
    {"options cut to 8 bits", "k=300,0,1,0,-1,255,", false, "k", 44, 1, 0, 0, 0},
    {"cursor cut to 16 bits", "k=0,0,1,65535,-1,255,", false, "k", 0, 1, -1, 0, 0},
    {"base keeps wide context", "k=0,0,70000,0,-1,255,", false, "k", 0, 70000, 0, 0, 0},
    {"extended cuts context", "k=0,0,70000,0,-1,255,", true, "k", 0, 4464, 0, 0, 0},
    {"extended cuts scope", "k=0,0,1,0,-1,255,65535,32768,", true, "k", 0, 1, 0, -1, -32768},
    {"name starting with =", "==0,0,1,0,-1,255,", true, "=", 0, 1, 0, 0, 0},
    {"name holding =", "<==0,0,1,0,-1,255,0,0,", true, "<=", 0, 1, 0, 0, 0},
    {"value holding = after a good split", "a=b=0,0,1,0,-1,255,", false, "a=b", 0, 1, 0, 0, 0},
    {"later split that looks numeric but overflows is passed over", "a=b=9999999999,0,1,0,-1,255,=0,0,1,0,-1,255,",
     false, "a=b=9999999999,0,1,0,-1,255,", 0, 1, 0, 0, 0},
    {"later split whose extra fields fail is passed over", "a=b=0,0,1,0,-1,255,x=7,0,1,0,-1,255,", true,
     "a=b=0,0,1,0,-1,255,x", 7, 1, 0, 0, 0},
    {"later split with its last field at the line end", "a=b=0,0,1,0,-1,255", false, "a=b", 0, 1, 0, 0, 0},
    {"no =", "just text", true, nullptr, 0, 0, 0, 0, 0},
    {"only a leading =", "=0,0,1,0,-1,255,", true, nullptr, 0, 0, 0, 0, 0},
};

// Each row reads its one line into a fresh list of the row's class; a line with no usable split,
// such as one without '=' or with only a leading one, is skipped without an error and leaves the
// list empty.
TEST(KeywordListText, LineRows)
{
    for (const auto& row : KeywordLineRows) {
        SCOPED_TRACE(row.name);
        const auto owned = NewKeywordList(row.extended);
        TKeywordList& list = *owned;
        list.ReadFromStrings(Lines({row.line}));
        if (row.keyword == nullptr) {
            EXPECT_EQ(list.GetCount(), 0);
            continue;
        }
        ASSERT_EQ(list.GetCount(), 1);
        const TKeyInfoLen& entry = list.Item(0);
        EXPECT_EQ(entry.Keyword, row.keyword);
        EXPECT_EQ(entry.Options, row.options);
        EXPECT_EQ(entry.ContextNum, row.contextNum);
        EXPECT_EQ(entry.Cursor, row.cursor);
        EXPECT_EQ(entry.Scope, row.scope);
        EXPECT_EQ(entry.Priority, row.priority);
    }
}

struct BadLineRow {
    const char* name;
    const char* line;
    bool extended;
    const char* message;
};

// "k=0,0,1,0,-1" runs out of fields, so the sixth is read as empty and quoted as ''; the extended
// reader, once it sees a seventh field, needs the eighth too. In "k=x,=y" both splits fail, on 'x'
// and on 'y', and the first split's message is the one thrown.
constexpr BadLineRow BadKeywordLines[] = {
    {"letters", "k=0,x,1,0,-1,255,", false, "'x' is not a valid integer value"},
    {"too few fields", "k=0,0,1,0,-1", false, "'' is not a valid integer value"},
    {"one extra field", "k=0,0,1,0,-1,255,7", true, "'' is not a valid integer value"},
    {"first split's error when none converts", "k=x,=y", false, "'x' is not a valid integer value"},
};

// Reading first empties the list ("old" is gone), keeps the entry read before the bad line and
// never reaches the one after it; the update bracket is closed and the kept entry has its match
// key even though the read ended by throwing.
TEST(KeywordListText, BadLineKeepsEarlierEntriesAndClosesBracket)
{
    for (const auto& row : BadKeywordLines) {
        SCOPED_TRACE(row.name);
        const auto owned = NewKeywordList(row.extended);
        TKeywordList& list = *owned;
        list.Add("old");
        try {
            list.ReadFromStrings(Lines({"a=0,0,1,0,-1,255,", row.line, "b=0,0,1,0,-1,255,"}));
            FAIL() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.Get(0), "a");
        EXPECT_FALSE(list.Updating());
        EXPECT_EQ(list.Item(0).MatchKey, "A");
    }
}

TEST(ListText, LineOfAMillionEqualsSignsFailsWithTheFirstSplitsError)
{
    // Every '=' is a split to try; each must not cost the rest of the line again.
    const std::string line = "k" + std::string(1'000'000, '=');
    // The first split lies after "k"; its fields are the 999,999 '=' that follow, a single field
    // with no comma, and that whole field is what the message quotes.
    const std::string message = "'" + line.substr(2) + "' is not a valid integer value";
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        TStringList lines;
        lines.Add(line);
        try {
            NewKeywordList(extended)->ReadFromStrings(lines);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), message);
        }
        // The start-stop reader must also throw on this line; only the exception type is checked.
        EXPECT_THROW(NewStartStopList(extended)->ReadFromStrings(&lines), EConvertError);
    }
}

// The second start key has 40000 characters, above the 32767 its length field allows, so reading
// stops with EListError: "a" stays, "c" is never read, and the longest start length still counts
// only "a".
TEST(StartStopListText, KeyTooLongForItsLengthFieldStopsTheReading)
{
    TExtStartStopList list;
    TStringList lines;
    lines.Add("a|=0,0,1,0,-1,255,1,");
    lines.Add(std::string(40000, 'k') + "|=0,0,1,0,-1,255,1,");
    lines.Add("c|=0,0,1,0,-1,255,1,");
    try {
        list.ReadFromStrings(&lines);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Start key of 40000 characters is too long; a key may have at most 32767");
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.MaxStartLen(), 1);
}

// Line i holds entry i, so "stale" does not stay in front of them; the extended writer ends every
// one of the eight fields with a comma and writes Scope -3 signed and Priority 0x7FFF as 32767.
TEST(KeywordListText, WriterLineForm)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    list.SetScope(2, -3);
    list.SetPriority(2, 0x7FFF);
    TStringList lines;
    lines.Add("stale");
    list.WriteToStrings(&lines);
    ASSERT_EQ(lines.GetCount(), 316);
    EXPECT_EQ(lines.Get(1), "(=0,1,1,0,-1,255,0,0,");
    EXPECT_EQ(lines.Get(2), "MessageBoxA=2,0,1,0,-1,16711680,-3,32767,");
    list.WriteToStrings(nullptr); // absent destination: nothing happens
}

// Writing and reading back with the extended class keeps every entry as the TextForm comparison
// checks it, and the reader rebuilds each match key, "ABORT" at index 4.
TEST(KeywordListText, DefaultListRoundTripsThroughExtendedReader)
{
    TExtKeywordList original;
    LoadDefaultKeywords(original);
    original.SetScope(5, 12);
    original.SetPriority(5, -4);
    TStringList lines;
    original.WriteToStrings(&lines);
    TExtKeywordList copy;
    copy.ReadFromStrings(lines);
    ExpectSameEntries(original, copy, Carried::TextForm); // "<=" included
    EXPECT_EQ(copy.Item(4).MatchKey, "ABORT");
}

TEST(KeywordListText, EmptySourceEmptiesList)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    // An empty source removes the loaded defaults rather than leaving the list as it was.
    list.ReadFromStrings(TStringList());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Summary(), 1);
}

// Fields after the start|stop name are Options, Style, ContextNum, Cursor, Background, Foreground,
// Flags, Scope, Priority and an optional escape character; escape defaults to 0 so rows without
// one can leave it out.
struct StartStopLineRow {
    const char* name;
    const char* line;
    bool extended;
    const char* startKey;
    const char* stopKey;
    std::uint8_t flags;
    std::int32_t scope;
    std::int32_t contextNum;
    std::uint8_t escape = 0;
};

// Extended flags keep every bit (3 stays 3); the base reader keeps only ParEnd, so 2 becomes 0 and
// 9 becomes ParEnd, while an extended line of seven fields takes any nonzero flags value as
// ParEnd. The start key ends at the first '|', later bars stay in the stop key, and an escape of
// 348 is stored as 92 (348 - 256).
constexpr StartStopLineRow StartStopLineRows[] = {
    {"extended, nine fields", "a|b=0,0,1,0,-1,255,3,4,5,", true, "a", "b", 3, 4, 1},
    {"base keeps only par end", "a|b=0,0,1,0,-1,255,3,4,5,", false, "a", "b", ParEnd, 0, 1},
    {"extended seven fields: nonzero is par end", "a|b=0,0,1,0,-1,255,2,", true, "a", "b", ParEnd, 0, 1},
    {"base: bit 0 only", "a|b=0,0,1,0,-1,255,2,", false, "a", "b", 0, 0, 1},
    {"no bar: whole start key", "abc=0,0,1,0,-1,255,1,", true, "abc", "", ParEnd, 0, 1},
    {"further bars belong to the stop key", "a|b|c=0,0,1,0,-1,255,0,", true, "a", "b|c", 0, 0, 1},
    {"empty start key accepted", "|b=0,0,1,0,-1,255,0,", true, "", "b", 0, 0, 1},
    {"extended cuts context", "a|=0,0,70000,0,-1,255,0,0,0,", true, "a", "", 0, 0, 4464},
    {"base keeps wide context", "a|=0,0,70000,0,-1,255,0,", false, "a", "", 0, 0, 70000},
    {"key holding =", "<=|=>=0,0,1,0,-1,255,0,0,0,", true, "<=", "=>", 0, 0, 1},
    {"tenth field: escape, flag in the flags", "\"|\"=0,0,1,0,-1,255,9,4,0,92,", true, "\"", "\"", 9, 4, 1, '\\'},
    {"escape cut to 8 bits", "\"|\"=0,0,1,0,-1,255,1,0,0,348,", true, "\"", "\"", ParEnd, 0, 1, '\\'},
    {"base drops escape and flag", "\"|\"=0,0,1,0,-1,255,9,4,0,92,", false, "\"", "\"", ParEnd, 0, 1, 0},
    {"key holding = with escape", "<=|=>=0,0,1,0,-1,255,0,0,0,167,", true, "<=", "=>", 0, 0, 1, 167},
};

TEST(StartStopListText, LineRows)
{
    for (const auto& row : StartStopLineRows) {
        SCOPED_TRACE(row.name);
        const auto owned = NewStartStopList(row.extended);
        TStartStopKeyList& list = *owned;
        const Lines lines{row.line};
        list.ReadFromStrings(&lines);
        ASSERT_EQ(list.Count(), 1);
        const StartStopInfo& rec = *list.ItemPtr(0);
        EXPECT_EQ(rec.StartKey, row.startKey);
        EXPECT_EQ(rec.StopKey, row.stopKey);
        EXPECT_EQ(rec.Flags, row.flags);
        EXPECT_EQ(rec.Scope, row.scope);
        EXPECT_EQ(rec.ContextNum, row.contextNum);
        EXPECT_EQ(rec.EscapeChar, row.escape);
    }
}

// ParEnd | ContinueAtEscape is written as 9 and ContinueAtEscape alone as 8; the tenth field
// appears only for a nonzero escape, '\' as 92 and 0xA7 as 167. The third line shows the arguments
// 2 and 3 landing in the Scope and Priority fields.
TEST(StartStopListText, EscapeIsWrittenOnlyWhenThereIsOne)
{
    TExtStartStopList original;
    original.AddExtKey("\"", "\"", 0, 0, 1, 0, 0, 0, -1, 255, ParEnd | ContinueAtEscape, '\\');
    original.AddExtKey("'", "'", 0, 0, 1, 0, 0, 0, -1, 255, ContinueAtEscape);
    original.AddExtKey("/*", "*/", 0, 0, 1, 2, 3, 0, -1, 255, 0, 0xA7);
    TStringList lines;
    original.WriteToStrings(&lines);
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.Get(0), "\"|\"=0,0,1,0,-1,255,9,0,0,92,");
    EXPECT_EQ(lines.Get(1), "'|'=0,0,1,0,-1,255,8,0,0,");
    EXPECT_EQ(lines.Get(2), "/*|*/=0,0,1,0,-1,255,0,2,3,167,");
    TExtStartStopList copy;
    copy.ReadFromStrings(&lines);
    ExpectSameEntries(original, copy, Carried::TextForm);
}

// Six default entries written in order; the base reader keeps from each flags value only the
// ParEnd bit, the extended reader all of it.
TEST(StartStopListText, DefaultListRoundTrips)
{
    TExtStartStopList original;
    LoadDefaultStartStopKeys(original);
    TStringList lines;
    original.WriteToStrings(&lines);
    ASSERT_EQ(lines.GetCount(), 6);
    EXPECT_EQ(lines.Get(5), "Test1|Test2=0,0,1,0,-1,8388863,0,0,0,");
    EXPECT_EQ(lines.Get(0), ";|=0,0,1,0,-1,8421440,1,0,0,");

    TExtStartStopList ext;
    ext.ReadFromStrings(&lines);
    TStartStopKeyList base;
    base.ReadFromStrings(&lines);
    ExpectSameEntries(original, ext, Carried::TextForm);
    ASSERT_EQ(base.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(base.ItemPtr(i)->Flags, original.ItemPtr(i)->Flags & ParEnd);
    }
}

// "b" has a Scope field but no Priority, which fails the whole read; "a" before it stays and "c"
// is never read.
TEST(StartStopListText, BadLineKeepsEarlierEntries)
{
    TExtStartStopList list;
    const Lines lines{"a|=0,0,1,0,-1,255,1,", "b|=0,0,1,0,-1,255,1,7,", "c|=0,0,1,0,-1,255,1,"};
    EXPECT_THROW(list.ReadFromStrings(&lines), EConvertError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemPtr(0)->StartKey, "a");
    // A tenth field that is there must be a number.
    const Lines badEscape{"a|=0,0,1,0,-1,255,1,0,0,", "b|=0,0,1,0,-1,255,1,0,0,x,"};
    // This second read empties the list again, so the one entry left is the new "a", the line
    // before the bad escape.
    EXPECT_THROW(list.ReadFromStrings(&badEscape), EConvertError);
    ASSERT_EQ(list.Count(), 1);
}

// A null destination leaves the list alone, and a null source empties it as an empty list does.
TEST(StartStopListText, AbsentSourceEmptiesAndAbsentDestIsIgnored)
{
    TExtStartStopList list;
    LoadDefaultStartStopKeys(list);
    list.WriteToStrings(nullptr);
    list.ReadFromStrings(nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Summary(), 1);
}

} // namespace
