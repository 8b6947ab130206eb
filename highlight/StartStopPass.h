// StartStopPass.h - one start or stop search of an extended highlighter in one paragraph; shared by the
// literal searches and the regular-expression ones.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "highlight/DerivedFrom.h"
#include "highlight/ExtHilit.h"
#include "highlight/StretchEscape.h"
#include "platform/RegExpr.h"

namespace Lexigraf {

// The start search's data on a highlighter's start-stop list under an editor's upper-case conversion: the bytes,
// as typed, that a start key can begin with (its first byte alone for one-byte keys, else its first two), and
// the longest start key; with it the separator edges of every entry.
struct StartKeyIndex {
    DerivedKey Key;
    SeparatorSet FirstBytes{};
    SeparatorSet SingleBytes{};
    std::bitset<65536> FirstPairs;
    int Longest = 0;
    std::vector<std::uint8_t> Edges; // SeparatorEdge bits by entry
    // The entries a typed byte can begin, in list order: EntriesByFirstByte[FirstByteBegin[c] ..
    // FirstByteBegin[c + 1]); a start search tries only these.
    std::vector<std::int32_t> EntriesByFirstByte;
    std::array<std::uint32_t, 257> FirstByteBegin{};
    // The conversion as a table, and whether the text may be compared through it byte by byte.
    std::array<unsigned char, 256> UpperOf{};
    bool ByteWise = false;
};

// The SeparatorEdge bits of one entry under h's separators.
[[nodiscard]] std::uint8_t SeparatorEdges(const TCustomExtHighlighter& h, const StartStopInfo& ent) noexcept;

// Derives h's index again, after its key changed (TCustomExtHighlighter::StartIndex).
void RebuildStartKeyIndex(TCustomExtHighlighter& h, StartKeyIndex& index, TpmUpperCase caseType);

// The run a start key of entry index (numbered from base) opens where inEffect is the run in effect;
// startLen: how far the key reaches, for the stop search and the re-scan after an edit.
[[nodiscard]] DynInfo StartStopRun(const StartStopInfo& ent, int base, int index, const DynInfo& inEffect,
                                   std::int16_t startLen);

// The stop search's window in a paragraph of Len bytes, searching from From to To. RunBefore: a run stands
// before From in the paragraph, the one that opened the stretch or carried it on, reaching to Reach.
struct StopWindowInput {
    int StopLen = 0;
    bool SepBefore = false;
    bool SepAfter = false;
    int From = 0;
    int To = 0;
    int Len = 0;
    bool RunBefore = false;
    int Reach = 0;
};
// Width bytes from offset Start; Before: window position 0 serves only the separator test before a stop
// key; After: a stop key must be followed by a separator or the paragraph end; EndsAtParEnd: the window runs
// to the paragraph end instead of one byte past the last stop.
struct StopWindow {
    int Start = 0;
    int Width = 0;
    bool Before = false;
    bool After = false;
    bool EndsAtParEnd = false;
};
[[nodiscard]] StopWindow StopWindowOf(const StopWindowInput& in) noexcept;

// One start or stop search in one paragraph, one helper per step. Offsets are bytes within the
// paragraph; window positions count from the window's first byte.
class StartStopPass {
public:
    StartStopPass(TCustomExtHighlighter& owner, TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase)
        : FOwner(owner), FList(*owner.FStartStopKeys), FWork(owner.FWorkStart), FFromNav(fromNav), FToNav(toNav),
          FBase(startStopBase), FEditor(*fromNav.Editor()), FParIndex(fromNav.ParIndex()), FPar(*fromNav.Paragraph()),
          FText(FPar.Text()), FParStart(fromNav.Position() - fromNav.ParOffset()), FLen(FPar.ParLength()),
          FFrom(fromNav.ParOffset()), FIndex(*owner.FStartIndex)
    {
    }

    bool FindStart();
    bool FindStop(int k, const DynInfo& cur, int level);

    // The regular-expression searches. A start key is where the first match of its entry's start
    // expression, run on the rest of the paragraph from fromNav, begins (Offset -1: no match).
    bool FindRegexStart(const std::vector<StartKeyMatch>& firstMatches);
    bool FindRegexStop(int k, const DynInfo& cur, int level, TRegExpr& stopExpr);

private:
    // --- start search ---
    void SetStartWindow();
    [[nodiscard]] bool IsStartCandidate(const StartStopInfo& ent, int index, int pos, const DynInfo& cur, int encl,
                                        std::int32_t ctx);
    [[nodiscard]] bool KeyBeforeFromNavAllowed(int candOff) const;
    bool AcceptStart(int index, int candOff);
    [[nodiscard]] bool ClosesOwnStretch(const StartStopInfo& ent, int index, const DynInfo& cur) const;
    void TakeStart(const StartStopInfo& ent, int index, int candOff, int keyLen, std::int16_t startLen,
                   const DynInfo& cur);
    [[nodiscard]] DynInfo StartRun(const StartStopInfo& ent, int index, const DynInfo& inEffect,
                                   std::int16_t startLen) const;
    [[nodiscard]] bool RegexStartAt(int pos, int index, const StartKeyMatch& match, const DynInfo& cur, int encl,
                                    std::int32_t ctx);

    // --- stop search ---
    void SetStopWindow(const StartStopInfo& ent, int k, const DynInfo& cur);
    [[nodiscard]] int NextStop(const StartStopInfo& ent, int from, StretchEscape::Cursor& escaped);
    template <typename At>
    [[nodiscard]] int ScanStop(const StartStopInfo& ent, int from, int reach, At at,
                               StretchEscape::Cursor& escaped) const;
    // The escape rule of the stretch whose run cur is in effect at fromNav.
    [[nodiscard]] StretchEscape EscapeRule(const StartStopInfo& ent, const DynInfo& cur) const noexcept;
    void MoveToStop(int stopOff, int stopLen);
    bool AcceptStop(int k);
    // stopLen: written into the run in effect at fromNav, how far back a re-scan must reach for the stop.
    void CloseStretch(int k, const DynInfo& cur, int level, bool atParEnd, std::int16_t stopLen);
    [[nodiscard]] int Successor(int k) const;
    [[nodiscard]] DynInfo ClosingRun(int level) const;
    [[nodiscard]] DynInfo SuccessorRun(const DynInfo& cur, int j) const;

    // --- shared ---
    void PutWork(int off);
    void DeleteRunsAfter(int off, int endOff);
    void SetStopLenAtOrBefore(int off, std::int16_t stopLen);
    [[nodiscard]] bool HasEdge(int index, SeparatorEdge edge) const noexcept
    {
        return (FIndex.Edges[static_cast<std::size_t>(index)] & edge) != 0;
    }
    [[nodiscard]] bool IsSeparator(char c) const noexcept { return FOwner.IsSeparator(static_cast<unsigned char>(c)); }
    [[nodiscard]] bool MayStartKey(int off) const noexcept
    {
        const auto c0 = static_cast<unsigned char>(FText[off]);
        if (FIndex.SingleBytes[c0])
            return true;
        return off + 1 < FLen && FIndex.FirstPairs[static_cast<std::size_t>(c0 << 8 | static_cast<unsigned char>(FText[off + 1]))];
    }

    TCustomExtHighlighter& FOwner;
    TExtStartStopList& FList;
    TPlusNavigator& FWork;
    TPlusNavigator& FFromNav;
    TPlusNavigator& FToNav;
    const int FBase;
    TReriRizi& FEditor;
    const int FParIndex;
    TParagraph& FPar;
    const std::string_view FText;
    const std::int64_t FParStart;
    const int FLen;
    const int FFrom;
    const StartKeyIndex& FIndex;

    // The search window: Width bytes from offset Start, Back of them before fromNav, Ahead after toNav.
    int FStart = 0;
    int FWidth = 0;
    int FBack = 0;
    int FAhead = 0;
    // Stop search: window position 0 serves only the separator test before a stop key.
    bool FBefore = false;
    // Stop search: a whole-word stop key must be followed by a separator or the paragraph end.
    bool FAfter = false;
    // Stop search: the window runs to the paragraph end instead of one byte past the last stop.
    bool FEndsAtParEnd = false;
};

} // namespace Lexigraf
