// StartStopKeyList.cpp - start-stop entries and the links between keys that share a beginning.
#include "keywords/StartStopKeyList.h"

#include <string_view>

#include "platform/Exceptions.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

int TStartStopKeyList::AddKey(const std::string& startKey, const std::string& stopKey, std::uint8_t options,
                              std::uint8_t style, std::int32_t contextNum, std::int16_t cursor, TColor background,
                              TColor foreground, bool parEnd)
{
    // The lengths live in 16-bit fields, and the scanners trust them.
    CheckKeyLength("Start", startKey);
    // Both checks run before any state changes, so an oversized key leaves the list untouched;
    // after them the casts to 16 bits cannot overflow.
    CheckKeyLength("Stop", stopKey);
    const auto startLen = static_cast<std::int16_t>(startKey.size());
    const auto stopLen = static_cast<std::int16_t>(stopKey.size());
    if (startLen > FMaxStartLen)
        FMaxStartLen = startLen;
    if (stopLen > FMaxStopLen)
        FMaxStopLen = stopLen;
    // A parEnd entry raises the stop-length maximum to at least 2, even with a shorter stop key.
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
    rec.Flags = parEnd ? ParEnd : 0;

    // Summary collects the position options of all entries and loses MatchCase once any entry
    // ignores case.
    FSummary |= options & (FirstWordOfPar | FirstNonBlank);
    if ((options & MatchCase) == 0) {
        const TUpperFunc upper = GetUpperFunc(FCaseMode);
        // Only the match forms are upper-cased, in place, with the case mode's function; StartKey
        // and StopKey keep the text as given.
        upper(rec.StartMatch.data(), rec.StartMatch.size());
        upper(rec.StopMatch.data(), rec.StopMatch.size());
        FSummary &= ~MatchCase;
    }

    // Only earlier entries count: a list is always rebuilt by adding its entries in order.
    SyncStartKeyTree();
    // Count() before Add is this entry's index, and the synced tree holds exactly the earlier
    // entries.
    const StartKeyTree::Links links = FStartKeys.Add(rec.StartMatch, options, Count());
    rec.FirstSameStart = links.FirstSameStart;
    rec.LongestStartLen = links.LongestStartLen;

    rec.StartKey = startKey;
    rec.StopKey = stopKey;
    const int index = Add(rec);
    // Keeping FIndexedCount in step with the tree spares the next AddKey a rebuild. FPrepared
    // drops because the new entry's separator bytes are unfilled.
    ++FIndexedCount;
    FPrepared = false;
    ++FGeneration;
    return index;
}

void TStartStopKeyList::CheckKeyLength(const char* which, const std::string& key)
{
    if (key.size() > static_cast<std::size_t>(MaxKeyLength))
        throw EListError(FormatMsg(Msg::KeyTooLong, {which, std::to_string(key.size()), std::to_string(MaxKeyLength)}));
}

void TStartStopKeyList::SyncStartKeyTree()
{
    // The index follows the entries' match forms; a case mode change rewrote them.
    if (FIndexedCount == Count())
        return;
    // The tree is rebuilt in entry order, so each key is recorded under its own index; the links
    // already stored in the entries are not rewritten.
    FStartKeys.Clear();
    for (int i = 0; i < Count(); ++i) {
        const StartStopInfo& rec = *ItemPtr(i);
        (void)FStartKeys.Add(rec.StartMatch, rec.Options, i);
    }
    FIndexedCount = Count();
}

void TStartStopKeyList::Clear()
{
    ResetStorage();
    FStartKeys.Clear();
    FIndexedCount = 0;
    // MatchCase is the summary of an empty list, so the first case-insensitive entry can clear it.
    FSummary = MatchCase;
    ++FGeneration;
}

void TStartStopKeyList::SetCaseMode(TpmUpperCase mode)
{
    // The same mode changes nothing, and Generation stays.
    if (mode == FCaseMode)
        return;
    const TUpperFunc upper = GetUpperFunc(mode);
    FCaseMode = mode;
    ++FGeneration;
    // -1 never equals a count, which forces the next AddKey to rebuild the tree from the new match
    // forms.
    FIndexedCount = -1;
    for (int i = 0; i < Count(); ++i) {
        StartStopInfo& rec = *ItemPtr(i);
        // Match forms restart from the keys as given, so switching back to an earlier mode gives
        // the same forms again.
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
                                 std::int16_t cursor, TColor background, TColor foreground, std::uint8_t flags,
                                 std::uint8_t escapeChar)
{
    const int index =
        AddKey(startKey, stopKey, options, style, contextNum, cursor, background, foreground, (flags & ParEnd) != 0);
    // AddKey has set Flags to ParEnd or 0; the whole flags byte and the extended fields now
    // overwrite the record in place. If AddKey raised, none of this runs.
    StartStopInfo& rec = *ItemPtr(index);
    rec.Scope = scope;
    rec.Priority = priority;
    rec.Flags = flags;
    rec.EscapeChar = escapeChar;
    return index;
}

} // namespace Lexigraf
