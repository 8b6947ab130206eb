// KeywordListTest.cpp - keyword entries, derived match data and the update bracket.
#include <gtest/gtest.h>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "platform/Exceptions.h"
#include "platform/UpperCase.h"

using namespace Lexigraf;

namespace {

// One case of MatchKey derivation: a keyword, its options, the list's case mode and the expected
// match form.
struct MatchRow {
    const char* name;
    const char* keyword;
    std::uint8_t options;
    TpmUpperCase mode;
    const char* matchKey;
};

// "\xE0" is a-grave, "\xC0" A-grave, "\xDF" sharp s (no upper case in the code page).
constexpr MatchRow MatchRows[] = {
    {"case-insensitive", "abc", 0, pmuAscii, "ABC"},
    {"match case", "abc", MatchCase, pmuAscii, "abc"},
    {"empty", "", 0, pmuAscii, ""},
    {"ascii leaves others", "\xE0x", 0, pmuAscii, "\xE0X"},
    {"ansi converts others", "\xE0x", 0, pmuAnsi, "\xC0X"},
    {"ansi keeps sharp s", "\xDF", 0, pmuAnsi, "\xDF"},
    {"ansi with match case", "\xE0x", MatchCase, pmuAnsi, "\xE0x"},
};

// Each row uses a fresh list. MatchKey is upper-cased by the case mode unless MatchCase is set,
// while KeyLen is always the keyword's byte length.
TEST(KeywordList, MatchFormsFollowOptionsAndCaseMode)
{
    for (const auto& row : MatchRows) {
        SCOPED_TRACE(row.name);
        TKeywordList list;
        list.SetCaseMode(row.mode);
        list.AddKeyword(row.keyword, row.options, 0, 1, 0, clNone, clNone);
        EXPECT_EQ(list.Item(0).MatchKey, row.matchKey);
        EXPECT_EQ(list.Item(0).KeyLen, static_cast<std::int32_t>(std::string(row.keyword).size()));
    }
}

// SetCaseMode rebuilds every existing entry. The MatchCase entry stays as typed in both modes.
TEST(KeywordList, ChangingCaseModeRebuildsEveryMatchKey)
{
    TKeywordList list;
    list.AddKeyword("\xE0", 0, 0, 1, 0, clNone, clNone);
    list.AddKeyword("\xE0", MatchCase, 0, 1, 0, clNone, clNone);
    list.SetCaseMode(pmuAnsi);
    EXPECT_EQ(list.Item(0).MatchKey, "\xC0");
    EXPECT_EQ(list.Item(1).MatchKey, "\xE0");
    list.SetCaseMode(pmuAscii);
    EXPECT_EQ(list.Item(0).MatchKey, "\xE0");
}

// Without an installed routine the user-defined mode falls back to ASCII. The routine applies only
// when the list recomputes, and adding a second keyword recomputes entry 0 too. Removing the
// routine afterwards leaves the stored keys as the routine produced them.
TEST(KeywordList, UserDefinedCaseModeUsesInstalledRoutine)
{
    TKeywordList list;
    list.SetCaseMode(pmuUserDefined);
    list.AddKeyword("ab", 0, 0, 1, 0, clNone, clNone);
    EXPECT_EQ(list.Item(0).MatchKey, "AB"); // ASCII while none is installed
    SetUserUpperFunc([](char* text, std::size_t len) {
        for (std::size_t i = 0; i < len; ++i)
            text[i] = text[i] == 'a' ? 'Z' : text[i];
    });
    list.AddKeyword("ab", 0, 0, 1, 0, clNone, clNone); // recomputes every entry
    SetUserUpperFunc(nullptr);
    EXPECT_EQ(list.Item(0).MatchKey, "Zb");
    EXPECT_EQ(list.Item(1).MatchKey, "Zb");
}

struct SummaryRow {
    const char* name;
    std::vector<std::uint8_t> options;
    std::uint8_t summary;
};

// Bit 1 is set only when every entry has MatchCase, and positional bits are OR-ed over all
// entries. StartOfPar and WholeWords never appear in the summary.
const SummaryRow SummaryRows[] = {
    {"all match case", {MatchCase, MatchCase}, 1},
    {"one without match case", {MatchCase, 0}, 0},
    {"positional bits unite", {MatchCase | FirstWordOfPar, MatchCase | FirstNonBlank}, 1 | 4 | 8},
    {"start of paragraph not summarised", {StartOfPar | MatchCase}, 1},
    {"whole words not summarised", {WholeWords}, 0},
};

// The keywords are "k", "kk", "kkk" and so on, so MaxKeyLen equals the number of entries.
TEST(KeywordList, SummaryAndMaxKeyLen)
{
    for (const auto& row : SummaryRows) {
        SCOPED_TRACE(row.name);
        TKeywordList list;
        std::string keyword;
        for (std::uint8_t options : row.options) {
            keyword += 'k';
            list.AddKeyword(keyword, options, 0, 1, 0, clNone, clNone);
        }
        EXPECT_EQ(list.Summary(), row.summary);
        EXPECT_EQ(list.MaxKeyLen(), static_cast<std::int32_t>(row.options.size()));
    }
}

// A new list summarises to 0, but Clear leaves 1 and a MaxKeyLen of 0, with or without entries
// before it.
TEST(KeywordList, NewAndClearedLists)
{
    TKeywordList list;
    EXPECT_EQ(list.Summary(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    list.Clear();
    EXPECT_EQ(list.Summary(), 1);
    EXPECT_EQ(list.MaxKeyLen(), 0);
    list.AddKeyword("abcd", 0, 0, 1, 0, clNone, clNone);
    list.Clear();
    EXPECT_EQ(list.Summary(), 1);
    EXPECT_EQ(list.MaxKeyLen(), 0);
}

// The regular-expression highlighter marks entry 0's KeyLen with -1 and relies on any change removing it.
TEST(KeywordList, EveryChangeOutsideBracketRecomputesAllEntries)
{
    TKeywordList list;
    list.AddKeyword("a", 0, 0, 1, 0, clNone, clNone);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"AddKeyword", [&] { list.AddKeyword("b", 0, 0, 1, 0, clNone, clNone); }},
        {"Add", [&] { list.Add("c"); }},
        {"Delete", [&] { list.Delete(list.GetCount() - 1); }},
        {"SetCaseMode", [&] { list.SetCaseMode(pmuAnsi); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The marker is reset before each change, so each change is checked on its own.
        list.KeyList()[0]->KeyLen = -1;
        change();
        EXPECT_EQ(list.Item(0).KeyLen, 1);
    }
}

// With nested brackets the recompute waits for the outermost EndUpdate. Until then the new entry's
// MatchKey is empty and the old marker stays.
TEST(KeywordList, BracketDefersRecomputeToOutermostClose)
{
    TKeywordList list;
    list.AddKeyword("a", 0, 0, 1, 0, clNone, clNone);
    list.KeyList()[0]->KeyLen = -1;
    list.BeginUpdate();
    list.BeginUpdate();
    EXPECT_TRUE(list.Updating());
    list.AddKeyword("bb", 0, 0, 1, 0, clNone, clNone);
    EXPECT_EQ(list.Item(0).KeyLen, -1);
    EXPECT_EQ(list.Item(1).MatchKey, "");
    list.EndUpdate();
    EXPECT_EQ(list.Item(0).KeyLen, -1);
    list.EndUpdate();
    EXPECT_FALSE(list.Updating());
    EXPECT_EQ(list.Item(0).KeyLen, 1);
    EXPECT_EQ(list.Item(1).MatchKey, "BB");
    EXPECT_EQ(list.MaxKeyLen(), 2);
}

// Add and Put give default attributes (ContextNum 0, clNone colours) but still derive MatchKey.
// Exchange goes through Put, so "b" loses its fsItalic and context 6.
TEST(KeywordList, GenericAddAndReplaceGiveDefaultAttributes)
{
    TKeywordList list;
    list.AddKeyword("a", MatchCase, fsBold, 5, 3, 1, 2);
    list.AddKeyword("b", MatchCase, fsItalic, 6, 4, 7, 8);
    list.Add("c");
    const TKeyInfoLen& added = list.Item(2);
    EXPECT_EQ(added.ContextNum, 0);
    EXPECT_EQ(added.Background, clNone);
    EXPECT_EQ(added.Foreground, clNone);
    EXPECT_EQ(added.MatchKey, "C");

    list.Put(0, "x");
    EXPECT_EQ(list.Get(0), "x");
    EXPECT_EQ(list.Item(0).ContextNum, 0);

    list.Exchange(1, 2); // through Put: both lose their attributes
    EXPECT_EQ(list.Get(1), "c");
    EXPECT_EQ(list.Get(2), "b");
    EXPECT_EQ(list.Item(2).Style, 0);
    EXPECT_EQ(list.Item(2).ContextNum, 0);
}

// Indexes past the end and negative indexes both raise EListError without changing the count.
TEST(KeywordList, BadIndexRaisesAndLeavesListUnchanged)
{
    TExtKeywordList list;
    list.AddKeyword("a", 0, 0, 1, 0, clNone, clNone);
    KeyInfo info;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Get", [&] { (void)list.Get(1); }},
        {"Get negative", [&] { (void)list.Get(-1); }},
        {"Delete", [&] { list.Delete(1); }},
        {"SetScope", [&] { list.SetScope(1, 5); }},
        {"SetPriority", [&] { list.SetPriority(-1, 5); }},
        {"GetKeyInfo", [&] { list.GetKeyInfo(1, info); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), EListError);
        EXPECT_EQ(list.GetCount(), 1);
    }
}

// Entries are never merged: "Abc" and "abc" stay distinct, and an empty keyword is kept with
// KeyLen 0.
TEST(KeywordList, DuplicatesAndEmptyKeywordsStaySeparateEntries)
{
    TKeywordList list;
    list.AddKeyword("Abc", 0, 0, 1, 0, clNone, clNone);
    list.AddKeyword("abc", 0, 0, 2, 0, clNone, clNone);
    list.AddKeyword("", 0, 0, 3, 0, clNone, clNone);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Item(0).ContextNum, 1);
    EXPECT_EQ(list.Item(1).ContextNum, 2);
    EXPECT_EQ(list.Item(2).KeyLen, 0);
}

// Assign replaces "old" and copies KeyInfo, scope, priority and Reserved. MatchKey is rebuilt for
// the destination's pmuAnsi mode while the source keeps its own. A plain string list gives default
// attributes.
TEST(KeywordList, AssignCopiesEntriesAndRebuildsForOwnCaseMode)
{
    TExtKeywordList source;
    source.AddExtKeyword("\xE0", WholeWords, fsBold, 7, 3, 4, 2, 10, 20);
    source.KeyList()[0]->Reserved = 99;
    TKeywordList dest;
    dest.SetCaseMode(pmuAnsi);
    dest.Add("old");
    dest.Assign(source);
    ASSERT_EQ(dest.GetCount(), 1);
    const TKeyInfoLen& entry = dest.Item(0);
    EXPECT_EQ(static_cast<const KeyInfo&>(entry), static_cast<const KeyInfo&>(source.Item(0)));
    EXPECT_EQ(entry.Scope, 3);
    EXPECT_EQ(entry.Priority, 4);
    EXPECT_EQ(entry.Reserved, 99);
    EXPECT_EQ(entry.MatchKey, "\xC0");
    EXPECT_EQ(source.Item(0).MatchKey, "\xE0");

    TStringList plain;
    plain.Add("p");
    plain.Add("q");
    dest.Assign(plain);
    ASSERT_EQ(dest.GetCount(), 2);
    EXPECT_EQ(dest.Get(1), "q");
    EXPECT_EQ(dest.Item(1).ContextNum, 0);
}

// The 16-bit arguments keep their sign when widened, so -2 stays -2 and -1 stays -1 rather than
// becoming positive.
TEST(ExtKeywordList, SixteenBitValuesWidenWithSign)
{
    TExtKeywordList list;
    const int index = list.AddExtKeyword("k", 0, 0, -2, -3, 0x7FFF, -1, clDefault, 255);
    const TKeyInfoLen& entry = list.Item(index);
    EXPECT_EQ(entry.ContextNum, -2);
    EXPECT_EQ(entry.Scope, -3);
    EXPECT_EQ(entry.Priority, 0x7FFF);
    EXPECT_EQ(entry.Cursor, -1);
    list.KeyList()[0]->KeyLen = -1;
    // SetScope stores the full value 70000 without reducing it, and leaves the KeyLen marker
    // untouched.
    list.SetScope(0, 70000); // no recompute: scope takes no part in the derived data
    EXPECT_EQ(list.Item(0).Scope, 70000);
    EXPECT_EQ(list.Item(0).KeyLen, -1);
}

// The default keyword set is pinned by its count, its first and last entries, and the attributes
// of two sample entries.
TEST(DefaultLists, KeywordsHaveTheirAttributes)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    ASSERT_EQ(list.GetCount(), 316);
    EXPECT_EQ(list.Get(0), ")");
    EXPECT_EQ(list.Get(1), "(");
    EXPECT_EQ(list.Get(315), "<=");
    EXPECT_EQ(list.Item(1).Style, fsBold);
    EXPECT_EQ(list.Item(1).Foreground, 255);
    EXPECT_EQ(list.Item(1).Options, 0);
    const TKeyInfoLen& setq = list.Item(list.IndexOf("setq"));
    EXPECT_EQ(setq.Options, WholeWords);
    EXPECT_EQ(setq.Foreground, 16711680);
    EXPECT_EQ(setq.Background, -1);
    EXPECT_EQ(setq.ContextNum, 1);
    EXPECT_EQ(list.MaxKeyLen(), 16); // "net-receive-from"
}

} // namespace
