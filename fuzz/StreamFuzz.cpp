// StreamFuzz.cpp - the component-stream readers ReadStrings and ReadKeys, and the ".kbn" list file load.
// A list read whole must write back to a stream that reads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

using namespace Lexigraf;

namespace {

void CheckKeywordsRoundTrip(const TKeywordList& list)
{
    TMemoryStream stream;
    TWriter writer(stream);
    list.WriteStrings(writer);
    stream.Seek(0);
    TReader reader(stream);
    TExtKeywordList again;
    again.ReadStrings(reader);
    Fuzz::Check(again.GetCount() == list.GetCount(), "keyword count after a round trip");
    for (int i = 0; i < list.GetCount(); ++i)
        Fuzz::Check(again.Get(i) == list.Get(i) || reader.ReplacedChars() > 0, "keyword text after a round trip");
}

void CheckKeysRoundTrip(const TStartStopKeyList& list)
{
    TMemoryStream stream;
    TWriter writer(stream);
    list.WriteKeys(writer);
    stream.Seek(0);
    TReader reader(stream);
    TExtStartStopList again;
    again.ReadKeys(reader);
    Fuzz::Check(again.Count() == list.Count(), "start-stop count after a round trip");
    for (int i = 0; i < list.Count(); ++i) {
        const StartStopInfo& a = *again.ItemPtr(i);
        const StartStopInfo& b = *list.ItemPtr(i);
        Fuzz::Check((a.StartKey == b.StartKey && a.StopKey == b.StopKey) || reader.ReplacedChars() > 0,
                    "start-stop keys after a round trip");
        Fuzz::Check(static_cast<std::size_t>(b.StartLen) == b.StartMatch.size() &&
                        static_cast<std::size_t>(b.StopLen) == b.StopMatch.size(),
                    "start-stop lengths agree with the keys");
        Fuzz::Check(a.StartLen == b.StartLen && a.LongestStartLen >= a.StartLen,
                    "start-stop lengths after a round trip");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader; the rest is the stream.
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    TReader reader(stream);
    TExtKeywordList keywords;
    TExtStartStopList keys;
    try {
        switch (data[0] % 3) {
        case 0:
            keywords.ReadStrings(reader);
            break;
        case 1:
            keys.ReadKeys(reader);
            break;
        default:
            if (ReadListFileKind(reader) == ListKind::Keywords)
                keywords.ReadStrings(reader);
            else
                keys.ReadKeys(reader);
            break;
        }
    } catch (const Exception&) {
        // Damaged input ends with the reader's own message; the entries read whole stay and must still
        // make a valid list.
    }
    if (reader.ReplacedChars() == 0) {
        CheckKeywordsRoundTrip(keywords);
        CheckKeysRoundTrip(keys);
    }
    return 0;
}
