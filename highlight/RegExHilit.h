// RegExHilit.h - the regular-expression highlighter: an extended highlighter whose keywords, and with
// RegExStartStop its start and stop keys, are regular expressions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "highlight/ExtHilit.h"
#include "platform/RegExpr.h"

namespace Lexigraf {

class KeywordPass;
class TParagraph;

struct TRegExKeyPair {
    std::unique_ptr<TRegExpr> StartExpr;
    std::unique_ptr<TRegExpr> StopExpr;
};

// Engine errors (ERegExpr) are not caught: they leave the scan with the runs applied so far in place and
// come back at every scan until the entry is corrected.
class TRegExHighlighter : public TExtHighlighter {
public:
    TRegExHighlighter();
    ~TRegExHighlighter() override;

    // Every accepted match of every expression in the whole paragraphs of the stretch.
    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase) override;
    // Widens the re-scan to whole paragraphs.
    bool AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase, int startStopBase) override;

    [[nodiscard]] bool ExtendedSyntax() const noexcept { return FExtendedSyntax; }
    void SetExtendedSyntax(bool value);
    [[nodiscard]] bool GreedyStyle() const noexcept { return FGreedyStyle; }
    void SetGreedyStyle(bool value);
    [[nodiscard]] bool RussianAlphaChars() const noexcept { return FRussianAlphaChars; }
    void SetRussianAlphaChars(bool value);
    [[nodiscard]] bool RegExStartStop() const noexcept { return FRegExStartStop; }
    void SetRegExStartStop(bool value);

    // Compiles done by the engine objects now held; a scan without a change of list or modifier adds none.
    [[nodiscard]] std::uint64_t CompileCount() const noexcept;
    // Searches made by them; the tests read it to see that a scan's work follows the text.
    [[nodiscard]] std::uint64_t SearchCount() const noexcept;

protected:
    // With RegExStartStop the keys are expressions; otherwise the literal searches.
    bool FindOwnStart(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase) override;
    bool FindOwnStop(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase, int k, const DynInfo& cur,
                     int level) override;

private:
    void CompileKeywords();
    void CompileStartStopKeys();
    void PrepareRegExpr(TRegExpr& expr, const std::string& text, bool matchCase) const;
    void ExpressionsChanged();
    // The setters of the three modifier properties.
    void SetModifierProperty(bool& field, bool value);
    // A stretch can outlive a change of the list: the pairs are brought in step before any use.
    void EnsureStartStopCompiled();
    void ScanParagraph(KeywordPass& pass, const TParagraph& par, int parIndex);
    template <typename Count>
    [[nodiscard]] std::uint64_t SumOverEngines(Count count) const noexcept;
    using ByteSet = std::array<std::uint64_t, 4>;
    [[nodiscard]] StartKeyMatch FirstStartMatch(std::size_t k, const TParagraph& par, int from);
    [[nodiscard]] bool MayOccurFrom(const TParagraph& par, const ByteSet& bytes, int from);

    std::vector<std::unique_ptr<TRegExpr>> FKeyRegExprs;
    std::vector<TRegExKeyPair> FKeyPairs;
    // The list generations the expressions were compiled from.
    static constexpr std::uint64_t NotCompiled = ~std::uint64_t{0};
    std::uint64_t FKeysGeneration = NotCompiled;
    std::uint64_t FPairsGeneration = NotCompiled;
    bool FExtendedSyntax = false;
    bool FGreedyStyle = true;
    bool FRussianAlphaChars = false;
    bool FRegExStartStop = false;
    std::vector<StartKeyMatch> FFirstMatches; // kept to spare an allocation per start search
    // Per start-stop entry: the first match of its start expression from offset From of the text with
    // serial Serial, under the code page with serial PageSerial.
    struct StartMemo {
        std::uint64_t Serial = 0;
        std::uint32_t PageSerial = 0;
        int From = 0;
        StartKeyMatch Match;
        int Begin = 0; // where the attempt that found Match began (before its start with \K)
    };
    std::vector<StartMemo> FStartMemos;
    std::array<int, 256> FLastOffset{};
    std::uint64_t FLastOffsetSerial = 0;
    // The bytes each keyword expression can begin with, taken after every compile and code page change.
    std::vector<std::array<std::uint64_t, 4>> FStartBytes;
    std::uint32_t FStartBytesSerial = 0;
};

} // namespace Lexigraf
