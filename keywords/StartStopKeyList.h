// StartStopKeyList.h - the start-stop key list: delimiter pairs with attributes and derived match data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "keywords/KeyInfo.h"
#include "keywords/StartKeyTree.h"
#include "platform/DynArray2.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

namespace Msg {
// Formatted with "Start" or "Stop", the key's length and the limit.
inline constexpr const char* KeyTooLong = "%s key of %s characters is too long; a key may have at most %s";
} // namespace Msg

// Key lengths are kept in 16-bit fields.
inline constexpr int MaxKeyLength = 32767;

class TFiler;
class TReader;
class TStrings;
class TWriter;

struct StartStopInfo : KeyInfo {
    // Match forms, upper-cased with the list's conversion unless MatchCase; c_str() is the NUL-terminated buffer.
    std::string StartMatch;
    std::string StopMatch;
    std::int16_t StartLen = 0;
    std::int16_t StopLen = 0;
    // The greatest StartLen among this entry and the earlier entries whose StartMatch begins with this one's.
    std::int16_t LongestStartLen = 0;
    std::string StartKey;
    std::string StopKey;
    std::int32_t Scope = 0;
    std::int32_t Priority = 0;
    std::int32_t Reserved = 0; // carried by the stream form only
    // Index of the first earlier entry with equal Options and identical StartMatch; -1 when none.
    // 32 bits, so lists of more than 32767 entries keep their links.
    std::int32_t FirstSameStart = 0;
    std::uint8_t Flags = 0; // ParEnd, EndAtDelimiter, Collapsible, ContinueAtEscape
    // Inside a stretch this byte takes the next character with it, so that character neither begins the
    // stop key nor is the delimiter; 0 for none. Compared with the text as typed, whatever MatchCase says.
    std::uint8_t EscapeChar = 0;
    // Filled by the highlighter from its separators (see Prepared): 1 when a separator must follow or
    // precede the key.
    std::uint8_t StartEndSep = 0;
    std::uint8_t StartBeginSep = 0;
    std::uint8_t StopEndSep = 0;
    std::uint8_t StopBeginSep = 0;
};

// Records stay at their addresses while the list grows; entries are only ever appended.
class TStartStopKeyList : public TDynArray2<StartStopInfo> {
public:
    TStartStopKeyList() = default;
    virtual ~TStartStopKeyList() = default;

    // A new, empty list of this list's class, so that the class's own text and stream forms apply to it.
    [[nodiscard]] virtual std::unique_ptr<TStartStopKeyList> NewEmpty() const
    {
        return std::make_unique<TStartStopKeyList>();
    }

    // Appends one entry with its derived data and returns its index. A key longer than MaxKeyLength
    // raises EListError (KeyTooLong) and adds nothing; nothing else is checked.
    int AddKey(const std::string& startKey, const std::string& stopKey, std::uint8_t options, std::uint8_t style,
               std::int32_t contextNum, std::int16_t cursor, TColor background, TColor foreground, bool parEnd);
    // Drops every entry; Summary becomes 1; CaseMode, MaxStartLen, MaxStopLen and Prepared stay.
    void Clear();

    [[nodiscard]] TpmUpperCase CaseMode() const noexcept { return FCaseMode; }
    // Rebuilds the match forms of the entries without MatchCase; other derived fields stay.
    void SetCaseMode(TpmUpperCase mode);
    [[nodiscard]] std::uint8_t Summary() const noexcept { return FSummary; }
    // Longest keys added since the list was created; never decrease, not even by Clear.
    [[nodiscard]] std::int16_t MaxStartLen() const noexcept { return FMaxStartLen; }
    [[nodiscard]] std::int16_t MaxStopLen() const noexcept { return FMaxStopLen; }
    // True once a highlighter has filled every entry's separator bytes; every add clears it.
    [[nodiscard]] bool Prepared() const noexcept { return FPrepared; }
    void SetPrepared(bool prepared) noexcept { FPrepared = prepared; }
    // Changes whenever entries are added, cleared or their match forms rebuilt.
    [[nodiscard]] std::uint64_t Generation() const noexcept { return FGeneration; }

    // Text form: replaces the entries by one per "start|stop=fields" line; an absent source counts as empty.
    // On a bad field raises EConvertError; the entries of earlier lines stay.
    virtual void ReadFromStrings(const TStrings* source);
    // Replaces dest's lines by one line per entry; nothing when dest is absent.
    virtual void WriteToStrings(TStrings* dest) const;

    // Stream form: the stored property "Keys", present only when the list has entries.
    virtual void DefineProperties(TFiler& filer);
    // Reads list begin .. list end. On an error the entries read whole stay.
    void ReadKeys(TReader& reader);
    void WriteKeys(TWriter& writer) const;

    // Raises EListError KeyTooLong for a key longer than MaxKeyLength; which is "Start" or "Stop".
    static void CheckKeyLength(const char* which, const std::string& key);

private:
    void SyncStartKeyTree();

    StartKeyTree FStartKeys;
    // How many entries FStartKeys holds; -1 after the match forms changed.
    int FIndexedCount = 0;
    TpmUpperCase FCaseMode = pmuAscii;
    std::uint8_t FSummary = 0;
    std::int16_t FMaxStartLen = 0;
    std::int16_t FMaxStopLen = 0;
    bool FPrepared = false;
    std::uint64_t FGeneration = 0;
};

// The class of the extended highlighters: extended text form and the whole Flags byte.
class TExtStartStopList : public TStartStopKeyList {
public:
    [[nodiscard]] std::unique_ptr<TStartStopKeyList> NewEmpty() const override
    {
        return std::make_unique<TExtStartStopList>();
    }
    // ContextNum, Scope and Priority are 16-bit signed values, widened with their sign; ParEnd is bit 0 of flags.
    int AddExtKey(const std::string& startKey, const std::string& stopKey, std::uint8_t options, std::uint8_t style,
                  std::int16_t contextNum, std::int16_t scope, std::int16_t priority, std::int16_t cursor,
                  TColor background, TColor foreground, std::uint8_t flags, std::uint8_t escapeChar = 0);

    void ReadFromStrings(const TStrings* source) override;
};

} // namespace Lexigraf
