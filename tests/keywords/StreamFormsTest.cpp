// StreamFormsTest.cpp - both lists as component-stream values: byte forms, older layouts, damaged streams.
#include <gtest/gtest.h>

#include <algorithm>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "tests/keywords/EntryCompare.h"

using namespace Lexigraf;
using namespace Lexigraf::TestSupport;

namespace {

// Each int becomes one byte, so values such as 0xFF stay a single char.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string result;
    for (int b : bytes)
        result += static_cast<char>(b);
    return result;
}

// Writes only the list's value, with no property name in front, and returns its bytes.
std::string WriteKeywords(const TKeywordList& list)
{
    TMemoryStream stream;
    TWriter writer(stream);
    list.WriteStrings(writer);
    return stream.Bytes();
}

std::string WriteKeys(const TStartStopKeyList& list)
{
    TMemoryStream stream;
    TWriter writer(stream);
    list.WriteKeys(writer);
    return stream.Bytes();
}

// Reads one list value from the bytes through a reader over a memory stream.
void ReadKeywords(const std::string& bytes, TKeywordList& list)
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    list.ReadStrings(reader);
}

void ReadKeys(const std::string& bytes, TStartStopKeyList& list)
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    list.ReadKeys(reader);
}

// A stream cut anywhere ends with the read error; the entries read whole before the cut stay.
// readCut reads a cut stream and returns how many entries the list kept.
template <typename ReadCut>
void ExpectCutsKeepWholeEntries(const std::string& bytes, const std::vector<std::size_t>& entryEnds, ReadCut readCut)
{
    // Every cut from 0 to size - 1 bytes, so no cut keeps the whole stream.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at byte " << cut);
        // An entry counts as whole if it ends at or before the cut; with ends {5, 9}, a cut at 7
        // expects one entry.
        const auto whole =
            std::count_if(entryEnds.begin(), entryEnds.end(), [&](std::size_t end) { return end <= cut; });
        EXPECT_EQ(readCut(bytes.substr(0, cut)), whole);
    }
}

// The default ")" entry, value by value.
const std::string CloseParenEntry = Bytes({0x06, 0x01, 0x29, 0x03, 0x80, 0x00, 0x02, 0x01, 0x02, 0x01, 0x02, 0x00,
                                           0x02, 0xFF, 0x03, 0xFF, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00});

TEST(KeywordListStream, DefaultEntryBytes)
{
    TExtKeywordList defaults;
    LoadDefaultKeywords(defaults);
    TKeywordList one;
    one.AddKeyword(")", 0, fsBold, 1, 0, clDefault, 255);
    // One entry is the list-begin byte 0x01, the entry's values and the closing zero.
    EXPECT_EQ(WriteKeywords(one), "\x01" + CloseParenEntry + '\0');

    TKeywordList read;
    ReadKeywords("\x01" + CloseParenEntry + '\0', read);
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.Item(0).Options, 0);
    EXPECT_EQ(read.Item(0).Style, fsBold);
    // Only the KeyInfo part is compared, so the read entry must equal the default ")" field by
    // field.
    EXPECT_EQ(static_cast<const KeyInfo&>(read.Item(0)), static_cast<const KeyInfo&>(defaults.Item(0)));
}

TEST(KeywordListStream, RoundTripKeepsEveryField)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    // Values well outside the defaults, negative and up to 0x123456, together with a non-ASCII
    // keyword, check that every field keeps its full range.
    list.AddExtKeyword("caf\xE9", MatchCase | FirstNonBlank, fsItalic | AltFont, -300, 70, 0x7FFF, -2, 0x123456,
                       clNone);
    list.KeyList().back()->Reserved = -77;
    const std::string bytes = WriteKeywords(list);
    TKeywordList copy;
    // The copy uses pmuAnsi, so its match keys come from its own case mode and not from the
    // stream.
    copy.SetCaseMode(pmuAnsi);
    ReadKeywords(bytes, copy);
    ExpectSameEntries(list, copy, Carried::StreamForm);
    EXPECT_EQ(copy.Item(1).MatchKey, "(");
    EXPECT_EQ(copy.Item(10).MatchKey, "AMB");
    // Reading ends with the copy no longer in an update.
    EXPECT_FALSE(copy.Updating());
}

TEST(KeywordListStream, NonAsciiKeywordIsWrittenAsUtf8)
{
    TKeywordList list;
    list.AddKeyword("\xE9", 0, 0, 1, 0, clNone, clNone);
    const std::string bytes = WriteKeywords(list);
    // The code-page byte 0xE9 goes out as a UTF-8 value: type 20, a 4-byte length of 2, then 0xC3
    // 0xA9.
    EXPECT_EQ(bytes.substr(0, 8), Bytes({0x01, 20, 2, 0, 0, 0, 0xC3, 0xA9}));
}

// An old layout: the keyword, then six integers with bit 7 of the options clear, then maybe scope and priority.
std::string OldKeywordStream(bool withScope)
{
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteListBegin();
    for (const char* keyword : {"abc", "def"}) {
        writer.WriteString(keyword);
        // Six integers per entry, with the options below bit 7, mark the older layout.
        for (int value : std::initializer_list<int>{MatchCase, fsBold, 3, 4, 5, 6})
            writer.WriteInteger(value);
        if (withScope) {
            writer.WriteInteger(7);
            writer.WriteInteger(8);
        }
    }
    writer.WriteListEnd();
    return stream.Bytes();
}

TEST(KeywordListStream, OlderLayouts)
{
    for (bool withScope : {false, true}) {
        SCOPED_TRACE(withScope ? "with scope" : "short");
        TKeywordList list;
        ReadKeywords(OldKeywordStream(withScope), list);
        ASSERT_EQ(list.GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const TKeyInfoLen& entry = list.Item(i);
            EXPECT_EQ(entry.Options, MatchCase);
            EXPECT_EQ(entry.ContextNum, 3);
            EXPECT_EQ(entry.Foreground, 6);
            // A layout without scope and priority reads them as 0, and Reserved, absent from both
            // old layouts, is 0 too.
            EXPECT_EQ(entry.Scope, withScope ? 7 : 0);
            EXPECT_EQ(entry.Priority, withScope ? 8 : 0);
            EXPECT_EQ(entry.Reserved, 0);
        }
    }
}

TEST(KeywordListStream, WideAndUtf8StringsReadAsCodePageText)
{
    // "é" as a wide string, then the euro sign as UTF-8 (0x80 in the code page).
    const std::string entryTail = Bytes({0x02, 0x00, 0x02, 0x00, 0x02, 0x01, 0x02, 0x00, 0x02, 0xFF, 0x02, 0xFF});
    // The wide string's length counts characters (1, two bytes follow), while the UTF-8 string's
    // length counts bytes (3).
    const std::string bytes = Bytes({0x01, 18, 1, 0, 0, 0, 0xE9, 0x00}) + entryTail +
                              Bytes({20, 3, 0, 0, 0, 0xE2, 0x82, 0xAC}) + entryTail + '\0';
    TKeywordList list;
    ReadKeywords(bytes, list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0), "\xE9");
    EXPECT_EQ(list.Get(1), "\x80");
}

TEST(KeywordListStream, CutAtEveryByteKeepsWholeEntries)
{
    TExtKeywordList source;
    std::vector<std::size_t> entryEnds; // offset just past each entry
    for (const char* keyword : {"a", "bb", "ccc"}) {
        // The values 1000 and 70000 need integers wider than one byte, so cuts also fall inside
        // multi-byte numbers.
        source.AddExtKeyword(keyword, 0, 0, 1, 2, 3, 0, 1000, 70000);
        // One less than the size leaves out the closing zero, giving the offset just past the
        // newest entry.
        entryEnds.push_back(WriteKeywords(source).size() - 1);
    }
    ExpectCutsKeepWholeEntries(WriteKeywords(source), entryEnds, [](const std::string& bytes) {
        TKeywordList list;
        // Every cut ends in EReadError and leaves the list out of its update state.
        EXPECT_THROW(ReadKeywords(bytes, list), EReadError);
        EXPECT_FALSE(list.Updating());
        return list.GetCount();
    });
}

TEST(KeywordListStream, WrongValueTypes)
{
    // Each row has the wrong value type at one place: a string before any list begin, an integer
    // for the keyword, a string for the options, a Boolean (0x09) for the style.
    const std::pair<const char*, std::string> rows[] = {
        {"no list begin", Bytes({0x06, 0x01, 0x29})},
        {"integer for the keyword", Bytes({0x01, 0x02, 0x05})},
        {"string for the options", Bytes({0x01, 0x06, 0x01, 0x29, 0x06, 0x00})},
        {"boolean for the style", Bytes({0x01, 0x06, 0x01, 0x29, 0x03, 0x80, 0x00, 0x09})},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        TKeywordList list;
        EXPECT_THROW(ReadKeywords(bytes, list), EInvalidValue);
    }
}

// The default ";" entry as written: an empty stop key is a short string of length 0.
const std::string CommentEntry =
    Bytes({0x06, 0x01, 0x3B, 0x06, 0x00, 0x03, 0x80, 0x00, 0x02, 0x00, 0x02, 0x01, 0x02, 0x00,
           0x02, 0xFF, 0x04, 0x40, 0x80, 0x80, 0x00, 0x09, 0x02, 0x00, 0x02, 0x00, 0x02, 0x01});

TEST(StartStopListStream, DefaultEntryBytes)
{
    TExtStartStopList defaults;
    LoadDefaultStartStopKeys(defaults);
    TStartStopKeyList one;
    one.AddKey(";", "", 0, 0, 1, 0, clDefault, 8421440, true);
    // The comment entry ends with flags 1 from the ParEnd argument.
    EXPECT_EQ(WriteKeys(one), "\x01" + CommentEntry + '\0');

    // As a stored design holds it: the empty stop key as a wide string of length 0.
    std::string stored = CommentEntry;
    // Bytes 3 and 4 are the empty short string 0x06 0x00; they become type 0x12 with a 4-byte zero
    // length.
    stored.replace(3, 2, Bytes({0x12, 0x00, 0x00, 0x00, 0x00}));
    TStartStopKeyList read;
    ReadKeys("\x01" + stored + '\0', read);
    ASSERT_EQ(read.Count(), 1);
    const StartStopInfo& rec = *read.ItemPtr(0);
    EXPECT_EQ(static_cast<const KeyInfo&>(rec), static_cast<const KeyInfo&>(*defaults.ItemPtr(0)));
    EXPECT_EQ(rec.StopKey, "");
    EXPECT_EQ(rec.Flags, ParEnd);
    // The ParEnd flag read back sets MaxStopLen to 2, as an add would.
    EXPECT_EQ(read.MaxStopLen(), 2);
}

TEST(StartStopListStream, RoundTripKeepsFlagsScopeAndReserved)
{
    TExtStartStopList list;
    LoadDefaultStartStopKeys(list);
    list.AddExtKey("/*", "*/", WholeWords, fsItalic, -4, 9, -10, 3, 1, 2, Collapsible | EndAtDelimiter);
    list.ItemPtr(list.Count() - 1)->Reserved = 12345;
    list.AddExtKey("\"", "\"", 0, 0, 1, 0, 0, 0, 1, 2, ParEnd | ContinueAtEscape, '\\');
    list.AddExtKey("'", "'", 0, 0, 1, 0, 0, 0, 1, 2, Collapsible, 0xA7);
    list.ItemPtr(list.Count() - 1)->Reserved = 3;
    std::string bytes = WriteKeys(list);
    // Three rounds of write and read must give the same entries each time, so the form is stable.
    for (int pass = 0; pass < 3; ++pass) {
        TStartStopKeyList copy;
        copy.SetPrepared(true);
        ReadKeys(bytes, copy);
        // Reading clears the prepared mark set before it.
        EXPECT_FALSE(copy.Prepared());
        ExpectSameEntries(list, copy, Carried::StreamForm);
        for (int i = 0; i < copy.Count(); ++i) {
            EXPECT_EQ(copy.ItemPtr(i)->StartMatch, list.ItemPtr(i)->StartMatch);
            EXPECT_EQ(copy.ItemPtr(i)->LongestStartLen, list.ItemPtr(i)->LongestStartLen);
        }
        bytes = WriteKeys(copy);
    }
}

TEST(StartStopListStream, EscapeIsOneIntegerAfterItsEntry)
{
    TExtStartStopList list;
    list.AddExtKey(";", "", 0, 0, 1, 0, 0, 0, clDefault, 8421440, ParEnd | ContinueAtEscape, '\\');
    list.AddExtKey(";", "", 0, 0, 1, 0, 0, 0, clDefault, 8421440, ParEnd, 0xA7);
    list.AddExtKey(";", "", 0, 0, 1, 0, 0, 0, clDefault, 8421440, ParEnd);
    std::string flagged = CommentEntry;
    // The last byte of an entry is its flags value, so only that byte changes.
    flagged.back() = ParEnd | ContinueAtEscape;
    // An escape follows its entry as one integer whenever the escape character is not 0, even
    // without ContinueAtEscape: '\\' fits in one byte (0x02 0x5C), 0xA7 takes two (0x03 0xA7
    // 0x00), and the third entry has none.
    const std::string bytes = "\x01" + flagged + Bytes({0x02, 0x5C}) + CommentEntry + Bytes({0x03, 0xA7, 0x00}) +
                              CommentEntry + '\0';
    EXPECT_EQ(WriteKeys(list), bytes);
    TStartStopKeyList read;
    ReadKeys(bytes, read);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.ItemPtr(0)->EscapeChar, '\\');
    EXPECT_EQ(read.ItemPtr(0)->Flags, ParEnd | ContinueAtEscape);
    EXPECT_EQ(read.ItemPtr(1)->EscapeChar, 0xA7);
    EXPECT_EQ(read.ItemPtr(2)->EscapeChar, 0);
}

// Old layouts: two strings, six integers with bit 7 of the options clear, maybe scope and priority, the Boolean.
std::string OldStartStopStream(bool withScope, bool parEnd)
{
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteListBegin();
    writer.WriteString("{");
    writer.WriteString("}");
    for (int value : std::initializer_list<int>{MatchCase, 0, 3, 0, -1, 255})
        writer.WriteInteger(value);
    if (withScope) {
        writer.WriteInteger(7);
        writer.WriteInteger(8);
    }
    // The old layouts keep ParEnd as a Boolean after the integers, which the reader turns into the
    // ParEnd flag.
    writer.WriteBoolean(parEnd);
    writer.WriteListEnd();
    return stream.Bytes();
}

TEST(StartStopListStream, OlderLayouts)
{
    for (bool withScope : {false, true}) {
        for (bool parEnd : {false, true}) {
            SCOPED_TRACE(std::string(withScope ? "with scope" : "short") + (parEnd ? ", par end" : ""));
            TStartStopKeyList list;
            ReadKeys(OldStartStopStream(withScope, parEnd), list);
            ASSERT_EQ(list.Count(), 1);
            const StartStopInfo& rec = *list.ItemPtr(0);
            EXPECT_EQ(rec.StopKey, "}");
            EXPECT_EQ(rec.Options, MatchCase);
            EXPECT_EQ(rec.Flags, parEnd ? ParEnd : 0);
            EXPECT_EQ(rec.Scope, withScope ? 7 : 0);
            EXPECT_EQ(rec.Priority, withScope ? 8 : 0);
            EXPECT_EQ(rec.Reserved, 0);
        }
    }
}

TEST(StartStopListStream, NonBooleanWhereBooleanBelongsIsRefused)
{
    // Six integers, then a string where the Boolean must stand.
    std::string bytes = OldStartStopStream(false, true);
    // The last byte is the list's closing zero, so the Boolean sits just before it; 0x09 is its
    // true form.
    const std::size_t boolean = bytes.size() - 2;
    ASSERT_EQ(bytes[boolean], 0x09);
    // An empty short string (0x06 0x00) takes the Boolean's place.
    bytes.replace(boolean, 1, Bytes({0x06, 0x00}));
    TStartStopKeyList list;
    EXPECT_THROW(ReadKeys(bytes, list), EInvalidValue);
    // The entry with the wrong value is not kept.
    EXPECT_EQ(list.Count(), 0);
}

TEST(StartStopListStream, CutAtEveryByteKeepsWholeEntries)
{
    TExtStartStopList source;
    std::vector<std::size_t> entryEnds;
    for (const char* key : {"a", "bb", "c"}) {
        const bool escape = *key != 'c';
        // Only "c" has no escape, so its end is worked out differently below.
        source.AddExtKey(key, "x", 0, 0, 1, 2, 3, 0, 1000, 70000, ParEnd, escape ? '\\' : 0);
        // An entry without an escape is whole once the type of the next value shows that none follows.
        entryEnds.push_back(WriteKeys(source).size() - (escape ? 1 : 0));
    }
    ExpectCutsKeepWholeEntries(WriteKeys(source), entryEnds, [](const std::string& bytes) {
        TStartStopKeyList list;
        EXPECT_THROW(ReadKeys(bytes, list), EReadError);
        return list.Count();
    });
}

// The lists' properties as a stored design holds them for the highlighter's two lists.
std::string WriteDesign(TKeywordList& keywords, TStartStopKeyList& keys)
{
    TMemoryStream stream;
    TWriter writer(stream);
    // Each list writes its properties under its own name prefix, the way a stored design names
    // them.
    TPropertyWriter keywordFiler(writer, "Keywords");
    keywords.DefineProperties(keywordFiler);
    TPropertyWriter keyFiler(writer, "StartStopKeys");
    keys.DefineProperties(keyFiler);
    return stream.Bytes();
}

TEST(ListProperties, WrittenOnlyWithEntriesAndReadBackByName)
{
    TExtKeywordList keywords;
    TExtStartStopList keys;
    // Empty lists write no property at all.
    EXPECT_EQ(WriteDesign(keywords, keys), "");
    LoadDefaultKeywords(keywords);
    LoadDefaultStartStopKeys(keys);
    TMemoryStream stream(WriteDesign(keywords, keys));
    // The first property name is a short string of length 0x10 (16), "Keywords.Strings".
    EXPECT_EQ(stream.Bytes().substr(0, 17), "\x10Keywords.Strings");

    TReader reader(stream);
    TExtKeywordList keywordsCopy;
    TExtStartStopList keysCopy;
    // Each name read is offered to both lists; exactly one of them must take it.
    for (int property = 0; property < 2; ++property) {
        const std::string name = reader.ReadPropName();
        TPropertyReader keywordReader(reader, "Keywords", name);
        keywordsCopy.DefineProperties(keywordReader);
        TPropertyReader keyReader(reader, "StartStopKeys", name);
        keysCopy.DefineProperties(keyReader);
        EXPECT_TRUE(keywordReader.Handled() != keyReader.Handled()) << name;
    }
    EXPECT_EQ(keywordsCopy.GetCount(), 316);
    EXPECT_EQ(keysCopy.Count(), 6);
    // The two properties use up the whole stream.
    EXPECT_EQ(stream.Position(), stream.Size());
}

} // namespace
