// StartStopKeyList.cpp - start-stop entries and the links between keys that share a beginning.
#include "keywords/StartStopKeyList.h"

#include <string_view>

namespace Lexigraf {

int TStartStopKeyList::AddKey(const std::string& startKey, const std::string& stopKey, std::uint8_t options,
                              std::uint8_t style, std::int32_t contextNum, std::int16_t cursor, TColor background,
                              TColor foreground, bool parEnd)
{
    const auto startLen = static_cast<std::int16_t>(startKey.size());
    const auto stopLen = static_cast<std::int16_t>(stopKey.size());
    if (startLen > FMaxStartLen)
        FMaxStartLen = startLen;
    if (stopLen > FMaxStopLen)
        FMaxStopLen = stopLen;
    if (parEnd && FMaxStopLen < 2)
        FMaxStopLen = 2;

    StartStopInfo rec;
    rec.Options = options;
    rec.Style = style;
    rec.ContextNum = contextNum;
    rec.Cursor = cursor;
    rec.Background = background;
    rec.Foreground = foreground;
    rec.StartMatch = startKey;
    rec.StopMatch = stopKey;
    rec.StartLen = startLen;
    rec.StopLen = stopLen;
    rec.LongestStartLen = startLen;
    rec.Flags = parEnd ? ParEnd : 0;

    FSummary |= options & (FirstWordOfPar | FirstNonBlank);
    if ((options & MatchCase) == 0) {
        const TUpperFunc upper = GetUpperFunc(FCaseMode);
        upper(rec.StartMatch.data(), rec.StartMatch.size());
        upper(rec.StopMatch.data(), rec.StopMatch.size());
        FSummary &= ~MatchCase;
    }

    // Only earlier entries count: a list is always rebuilt by adding its entries in order.
    rec.FirstSameStart = -1;
    const std::string_view start(rec.StartMatch);
    for (int i = 0; i < Count(); ++i) {
        const StartStopInfo& other = *ItemPtr(i);
        if (rec.FirstSameStart < 0 && other.Options == options && other.StartMatch == start)
            rec.FirstSameStart = static_cast<std::int16_t>(i);
        if (other.StartLen > rec.LongestStartLen && std::string_view(other.StartMatch).starts_with(start))
            rec.LongestStartLen = other.StartLen;
    }

    rec.StartKey = startKey;
    rec.StopKey = stopKey;
    const int index = Add(rec);
    FPrepared = false;
    ++FGeneration;
    return index;
}

void TStartStopKeyList::Clear()
{
    ResetStorage();
    FSummary = MatchCase;
    ++FGeneration;
}

void TStartStopKeyList::SetCaseMode(TpmUpperCase mode)
{
    if (mode == FCaseMode)
        return;
    const TUpperFunc upper = GetUpperFunc(mode);
    FCaseMode = mode;
    ++FGeneration;
    for (int i = 0; i < Count(); ++i) {
        StartStopInfo& rec = *ItemPtr(i);
        rec.StartMatch = rec.StartKey;
        rec.StopMatch = rec.StopKey;
        if ((rec.Options & MatchCase) == 0) {
            upper(rec.StartMatch.data(), rec.StartMatch.size());
            upper(rec.StopMatch.data(), rec.StopMatch.size());
        }
    }
}

int TExtStartStopList::AddExtKey(const std::string& startKey, const std::string& stopKey, std::uint8_t options,
                                 std::uint8_t style, std::int16_t contextNum, std::int16_t scope, std::int16_t priority,
                                 std::int16_t cursor, TColor background, TColor foreground, std::uint8_t flags)
{
    const int index =
        AddKey(startKey, stopKey, options, style, contextNum, cursor, background, foreground, (flags & ParEnd) != 0);
    StartStopInfo& rec = *ItemPtr(index);
    rec.Scope = scope;
    rec.Priority = priority;
    rec.Flags = flags;
    return index;
}

} // namespace Lexigraf
