// DamagedInputTest.cpp - seeded random damage to list files: readers raise their own errors, never crash.
#include <gtest/gtest.h>

#include <random>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

using namespace Lexigraf;

namespace {

// Flips, overwrites, inserts or drops a few bytes; lengths and type bytes get hit often in small files.
std::string Damage(std::string bytes, std::mt19937& random)
{
    // One to four edits are made. Each edit picks a position over the current size and then either
    // flips one bit, replaces the byte, inserts a random byte, or erases one to eight bytes. The
    // loop stops early once the string is empty.
    std::uniform_int_distribution<int> byteValue(0, 255);
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 4) {
        case 0:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        case 1:
            bytes[at] = static_cast<char>(byteValue(random));
            break;
        case 2:
            bytes.insert(at, 1, static_cast<char>(byteValue(random)));
            break;
        default:
            // std::string::erase clamps the count at the end, so an erase near the end simply
            // truncates.
            bytes.erase(at, 1 + random() % 8);
            break;
        }
    }
    return bytes;
}

// Three thousand seeded rounds make every case reproducible, and a failure reports its seed and
// round. The library's own Exception is tolerated, while any other std::exception fails the test.
template <typename ReadFile>
void ReadDamagedCopies(const std::string& valid, ReadFile read, unsigned seed)
{
    std::mt19937 random(seed);
    for (int round = 0; round < 3000; ++round) {
        const std::string damaged = Damage(valid, random);
        TMemoryStream stream(damaged);
        try {
            read(stream);
        } catch (const Exception&) {
            // Each damage either reads as some list or raises the reader's own error.
        } catch (const std::exception& e) {
            // FAIL() returns from this function, so the remaining rounds are skipped after the
            // first stray exception.
            FAIL() << "seed " << seed << " round " << round << ": " << e.what();
        }
    }
}

TEST(DamagedListFile, KeywordReaderRaisesOnlyItsOwnErrors)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    // The long and high-byte values push the written lengths and bytes beyond what the default
    // keywords alone produce.
    list.AddExtKeyword(std::string(300, 'x'), 0, 0, 1, 0, 0, 0, 0, 0); // a long string value
    list.AddExtKeyword("caf\xE9", 0, 0, 1, 0, 0, 0, 0, 0);             // a UTF-8 string value
    TMemoryStream stream;
    WriteKeywordListFile(stream, list);
    ReadDamagedCopies(
        stream.Bytes(),
        [](TStream& s) {
            TExtKeywordList copy;
            ReadKeywordListFile(s, copy);
        },
        1);
}

TEST(DamagedListFile, StartStopReaderRaisesOnlyItsOwnErrors)
{
    TExtStartStopList list;
    LoadDefaultStartStopKeys(list);
    TMemoryStream stream;
    WriteStartStopListFile(stream, list);
    ReadDamagedCopies(
        stream.Bytes(),
        [](TStream& s) {
            TExtStartStopList copy;
            ReadStartStopListFile(s, copy);
        },
        2);
}

// Damaged keyword text is fed to both the keyword reader and the start-stop reader. Only
// EConvertError is tolerated, and every other exception fails EXPECT_NO_THROW.
TEST(DamagedListText, ReadersRaiseOnlyConversionErrors)
{
    TExtKeywordList keywords;
    LoadDefaultKeywords(keywords);
    TStringList lines;
    keywords.WriteToStrings(&lines);
    const std::string valid = lines.Text();
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        TStringList damaged;
        damaged.SetText(Damage(valid, random));
        TExtKeywordList keywordCopy;
        TExtStartStopList keyCopy;
        EXPECT_NO_THROW({
            try {
                keywordCopy.ReadFromStrings(damaged);
            } catch (const EConvertError&) {
            }
            try {
                keyCopy.ReadFromStrings(&damaged);
            } catch (const EConvertError&) {
            }
        }) << "round "
           << round;
        // The keyword reader must close its update bracket even when conversion fails.
        EXPECT_FALSE(keywordCopy.Updating());
    }
}

} // namespace
