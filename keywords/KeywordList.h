// KeywordList.h - the keyword list: entries with attributes and the match data derived from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "keywords/KeyInfo.h"
#include "platform/Strings.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class TFiler;
class TReader;
class TWriter;

struct TKeyInfoLen : KeyInfo {
    std::string Keyword;
    std::string MatchKey;    // derived: Keyword, upper-cased with the list's conversion unless MatchCase
    std::int32_t KeyLen = 0; // derived: length of Keyword; the regular-expression highlighter marks entry 0 with -1
    std::int32_t Scope = 0;
    std::int32_t Priority = 0;
    std::int32_t Reserved = 0; // carried by the stream form only
};

using TKeyInfoList = std::vector<std::unique_ptr<TKeyInfoLen>>;

// The keywords are the list's strings: generic string-list code sees them, and a string added through
// the generic interface becomes an entry with default attributes (ContextNum 0, no colours).
// Outside an update bracket every entry's MatchKey and KeyLen, Summary and MaxKeyLen agree with the entries.
class TKeywordList : public TStrings {
public:
    TKeywordList() = default;

    // A new, empty list of this list's class, so that the class's own text and stream forms apply to it.
    [[nodiscard]] virtual std::unique_ptr<TKeywordList> NewEmpty() const { return std::make_unique<TKeywordList>(); }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(FKeyList.size()); }
    [[nodiscard]] std::string Get(int index) const override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    // From a keyword list: exact copies of its entries, match forms rebuilt for this list's CaseMode.
    void Assign(const TStrings& source) override;

    // Appends an entry with Scope, Priority and Reserved 0; checks nothing. Returns its index.
    int AddKeyword(const std::string& keyword, std::uint8_t options, std::uint8_t style, std::int32_t contextNum,
                   std::int16_t cursor, TColor background, TColor foreground);
    // Copies Options to Foreground of the entry; raises EListError for a bad index.
    void GetKeyInfo(int index, KeyInfo& info) const;

    [[nodiscard]] TKeyInfoList& KeyList() noexcept { return FKeyList; }
    [[nodiscard]] const TKeyInfoList& KeyList() const noexcept { return FKeyList; }
    // Raises EListError for a bad index.
    [[nodiscard]] const TKeyInfoLen& Item(int index) const;

    [[nodiscard]] TpmUpperCase CaseMode() const noexcept { return FCaseMode; }
    void SetCaseMode(TpmUpperCase mode);
    // Bit 0: every entry has MatchCase (also for no entries); bits 2 and 3: union of the entries' bits 2 and 3.
    [[nodiscard]] std::uint8_t Summary() const noexcept { return FSummary; }
    [[nodiscard]] std::int32_t MaxKeyLen() const noexcept { return FMaxKeyLen; }
    [[nodiscard]] bool Updating() const noexcept { return FUpdating; }
    // Changes at every recompute of the derived data: matchers built from the list compare it.
    [[nodiscard]] std::uint64_t Generation() const noexcept { return FGeneration; }

    // Text form: replaces the entries by one per "keyword=fields" line. On a bad field raises
    // EConvertError; the entries of earlier lines stay and the update bracket is closed.
    virtual void ReadFromStrings(const TStrings& source);
    // Replaces dest's lines by one line per entry; nothing when dest is absent.
    virtual void WriteToStrings(TStrings* dest) const;

    // Stream form: the stored property "Strings", present only when the list has entries.
    virtual void DefineProperties(TFiler& filer);
    // Reads list begin .. list end. On an error the entries read whole stay.
    void ReadStrings(TReader& reader);
    void WriteStrings(TWriter& writer) const;

protected:
    void SetUpdateState(bool updating) override;
    // Appends an entry without recomputing outside the caller's control; returns its index.
    int AppendEntry(std::unique_ptr<TKeyInfoLen> entry);
    void CheckIndex(int index) const;
    // For a field written without a recompute that derived data elsewhere may still depend on.
    void NewGeneration() noexcept { ++FGeneration; }

private:
    void Recompute();

    TKeyInfoList FKeyList;
    std::uint8_t FSummary = 0;
    bool FUpdating = false;
    TpmUpperCase FCaseMode = pmuAscii;
    std::int32_t FMaxKeyLen = 0;
    std::uint64_t FGeneration = 0;
};

// The class of the extended highlighters: extended text form, scope and priority.
class TExtKeywordList : public TKeywordList {
public:
    [[nodiscard]] std::unique_ptr<TKeywordList> NewEmpty() const override
    {
        return std::make_unique<TExtKeywordList>();
    }
    // ContextNum, Scope and Priority are 16-bit signed values, widened with their sign.
    int AddExtKeyword(const std::string& keyword, std::uint8_t options, std::uint8_t style, std::int16_t contextNum,
                      std::int16_t scope, std::int16_t priority, std::int16_t cursor, TColor background,
                      TColor foreground);
    // Write the field directly, without recomputing, under a new generation; raise EListError for a bad index.
    void SetScope(int index, std::int32_t value);
    void SetPriority(int index, std::int32_t value);

    void ReadFromStrings(const TStrings& source) override;
};

} // namespace Lexigraf
