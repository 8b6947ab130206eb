// ParagraphScan.h - the whole-text scan of one paragraph in one pass, for an extended highlighter whose chain
// and lists are simple enough: start keys, their stops and the keywords are found left to right, and the runs
// go into the paragraph in offset order, the same runs the start-stop scan and the keyword pass would leave.
//
// It takes a paragraph that begins outside every stretch and where no stretch can hold another: each start
// key then opens a stretch of the plain text, which its stop closes again within the paragraph, at the
// paragraph end, or not at all. A stretch that would carry on into a successor entry, or one that other start
// keys may nest in, makes it decline the paragraph before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/RunArena.h"
#include "editor/TextLines.h"
#include "highlight/KeywordMatcher.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class KeywordPassCache;
class RunPool;
struct StartKeyIndex;
class TCustomExtHighlighter;
class TParagraph;
class TReriRizi;
class WordKeywords;

class ParagraphScan {
public:
    explicit ParagraphScan(TCustomExtHighlighter& owner) noexcept : FOwner(owner) {}
    // Deleted so scans can not be copied: they belong to one highlighter.
    ParagraphScan(const ParagraphScan&) = delete;
    ParagraphScan& operator=(const ParagraphScan&) = delete;

    // Whether the chain and the lists are within this pass, with the data derived from them brought up to
    // date for editor's scan.
    [[nodiscard]] bool Prepare(TReriRizi& editor);
    // A block of lines, as TPlusHighlighter::ScanLinesFast promises, after Prepare said yes in the same scan;
    // false for a block with a line beyond this pass.
    bool ScanLines(TReriRizi& editor, const TextLines& lines, std::uint32_t startId, KeptLine* kept,
                   std::vector<RunSlot>& runs, std::uint32_t& endState);

    // Paragraphs of lists that qualify: scanned here, and handed back to the general path.
    [[nodiscard]] std::uint64_t Taken() const noexcept { return FTaken; }
    [[nodiscard]] std::uint64_t Declined() const noexcept { return FDeclined; }

private:
    // What a start-stop entry does in the plain text.
    struct Entry {
        bool Plain = false;    // its start key opens a stretch in the plain text
        bool Declines = false; // its stretch may hold other stretches, or carries on into a successor
        bool MatchCase = false;
        bool ParEnd = false;
        bool Delimiter = false;
        bool ContinueAtEscape = false;
        unsigned char Escape = 0; // the entry's EscapeChar
        bool SepStartBegin = false;
        bool SepStartEnd = false;
        bool SepStopBegin = false;
        bool SepStopEnd = false;
        int KeyLen = 0;
        int StopKeyLen = 0;
        int Reach = 0;             // how far past the key's start the stop search stays away
        const char* Key = nullptr; // the match forms, held by the list
        const char* StopKey = nullptr;
        // Its run while no stop closed it, and once one did; 0 until pooled (such a run has attributes, the
        // pool's run 0 none).
        std::uint32_t OpenId = 0;
        std::uint32_t ClosedId = 0;
        std::uint32_t KeywordKinds = 0;
        std::int16_t Enclosing = 0; // priority and context its run gives the keyword acceptance rules
        std::int16_t Context = 0;
    };
    // A start-stop run of the paragraph: Entry -1 for the plain text.
    struct StretchRun {
        std::int32_t Offset = 0;
        std::uint32_t Id = 0;
        int Entry = -1;
    };
    struct PreparedRun {
        std::uint32_t CurId = 0;
        std::int32_t Index = -1;
        std::uint32_t RunId = 0;
    };

    [[nodiscard]] bool ChainQualifies() const;
    [[nodiscard]] bool Derive();
    [[nodiscard]] bool PlainStart(const RunPool& pool, std::uint32_t startId);
    [[nodiscard]] std::uint32_t OpenRun(RunPool& pool, int index);
    [[nodiscard]] std::uint32_t ClosedRun(RunPool& pool, int index);
    [[nodiscard]] std::uint32_t ClosingRun(RunPool& pool);
    [[nodiscard]] bool KeywordAllowed(int index, std::int16_t enclosing, std::int16_t context) const;
    [[nodiscard]] std::uint32_t KindsUnder(std::int16_t enclosing, std::int16_t context) const;
    [[nodiscard]] bool DeriveNeedles();
    // Steps of one paragraph.
    template <int Count>
    [[nodiscard]] unsigned CandidateMask(const unsigned char* block) const noexcept;
    template <int Count>
    [[nodiscard]] int NextCandidateOf(const unsigned char* text, int len, int from) const noexcept;
    [[nodiscard]] int NextCandidateByRows(const unsigned char* text, int len, int from) const noexcept;
    [[nodiscard]] int NextCandidate(const unsigned char* text, int len, int from) const noexcept;
    [[nodiscard]] int NextStart(const unsigned char* text, int len, int from, int& entry) const;
    [[nodiscard]] bool StartKeyAt(int index, const unsigned char* text, int len, int at) const;
    [[nodiscard]] int FindStop(int index, const unsigned char* text, int len, int open) const;
    [[nodiscard]] bool FindStretches(RunPool& pool, const unsigned char* text, int len);
    // The keyword pass over the start-stop runs: writes the paragraph's runs to runs from base on (growing
    // it when it lacks room), returns their count.
    [[nodiscard]] std::size_t ApplyWords(TReriRizi& editor, const char* text, int len, bool lastPar,
                                         std::vector<RunSlot>& runs, std::size_t base);
    // ApplyWords for a paragraph with words to look for.
    [[nodiscard]] std::size_t SearchWords(TReriRizi& editor, const char* text, int len, bool lastPar,
                                          std::vector<RunSlot>& runs, std::size_t base);
    // By value: a hit whose address escapes would live in memory throughout the search.
    [[nodiscard]] std::uint32_t KeywordRun(TReriRizi& editor, KeywordHit hit, std::uint32_t curId);

    TCustomExtHighlighter& FOwner;

    // What the derived data below was made from: the editor's run pool, the data of the other two passes
    // (counted by their renewals), and the number of the editor's own entries.
    struct Source {
        const RunPool* Pool = nullptr;
        std::uint64_t Epoch = ~std::uint64_t{0};
        std::uint64_t KeywordRenewals = 0;
        std::uint64_t StartRenewals = 0;
        int KeywordBase = -1;
        int StopBase = -1;
        friend bool operator==(const Source&, const Source&) = default;
    };
    Source FSource;
    bool FUsable = false;
    KeywordPassCache* FWordCache = nullptr;
    const WordKeywords* FWordTable = nullptr; // the one-pass search's tables, when the list has entries
    const StartKeyIndex* FIndex = nullptr;

    std::vector<Entry> FEntries;
    std::array<bool, 256> FStartByte{};
    // The plain start keys' first byte, or first two, as patterns to look for sixteen bytes at a time: a
    // byte b fits value v with fold f when (b | f) == v, so one pattern serves both cases of a letter. A
    // superset of the places a key can begin; none when the keys need too many patterns.
    struct Needle {
        alignas(16) std::array<unsigned char, 16> Value0{};
        alignas(16) std::array<unsigned char, 16> Fold0{};
        alignas(16) std::array<unsigned char, 16> Value1{};
        alignas(16) std::array<unsigned char, 16> Fold1{};
    };
    static constexpr int MostNeedles = 12;
    std::array<Needle, MostNeedles> FNeedles{};
    int FNeedleCount = 0;
    // Up to eight needles as two lookups per byte, by its low and its high four bits: bit k of
    // rows[0][b & 15] & rows[1][b >> 4] says whether b fits needle k's first byte, rows 2 and 3 the same for
    // the byte after it. Exact, as each needle's bytes are one or two values that differ in bit 5 only.
    alignas(16) std::array<std::array<unsigned char, 16>, 4> FNeedleRows{};
    // The processor looks rows up and the needles fit in them.
    bool FNeedleRowsUsable = false;
    bool FWords = false; // the keyword pass has anything to do
    std::uint32_t FPlainKinds = 0;
    // The plain start state last seen and the run a stop puts back after a stretch opened under it.
    std::uint32_t FPlainId = 0;
    std::uint32_t FClosingId = 0;
    bool FPlainKnown = false;
    bool FClosingKnown = false;

    std::vector<StretchRun> FStretches;
    std::array<PreparedRun, 512> FPrepared{};
    // Keyword runs over the plain start state FPlainId, by entry; valid where Serial is FPlainSerial.
    struct PlainRun {
        std::uint32_t Serial = 0;
        std::uint32_t RunId = 0;
    };
    std::vector<PlainRun> FPlainRuns;
    std::uint32_t FPlainSerial = 0;

    std::uint64_t FTaken = 0;
    std::uint64_t FDeclined = 0;
};

} // namespace Lexigraf
