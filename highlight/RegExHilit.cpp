// RegExHilit.cpp - the regular-expression highlighter: keyword expressions over whole paragraphs, and the
// first matches of the start expressions that its start search takes.
#include "highlight/RegExHilit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "highlight/KeywordAcceptance.h"
#include "highlight/KeywordPass.h"
#include "highlight/StartStopPass.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

using ByteSet = std::array<std::uint64_t, 4>;

ByteSet BytesOf(std::string_view text) noexcept
{
    ByteSet present{};
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        present[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
    return present;
}

bool Meet(const ByteSet& a, const ByteSet& b) noexcept
{
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The highlighter

TRegExHighlighter::TRegExHighlighter() = default;

TRegExHighlighter::~TRegExHighlighter() = default;

void TRegExHighlighter::PrepareRegExpr(TRegExpr& expr, const std::string& text, bool matchCase) const
{
    expr.SetModifierI(!matchCase);
    expr.SetModifierX(FExtendedSyntax);
    expr.SetModifierG(FGreedyStyle);
    expr.SetModifierR(FRussianAlphaChars);
    expr.SetExpression(text);
}

void TRegExHighlighter::CompileKeywords()
{
    TKeyInfoList& entries = FKeywords->KeyList();
    const std::size_t count = entries.size();
    FKeyRegExprs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!FKeyRegExprs[i])
            FKeyRegExprs[i] = std::make_unique<TRegExpr>();
        PrepareRegExpr(*FKeyRegExprs[i], entries[i]->Keyword, (entries[i]->Options & MatchCase) != 0);
    }
    FStartBytes.clear();
    FKeysGeneration = FKeywords->Generation();
}

void TRegExHighlighter::CompileStartStopKeys()
{
    TExtStartStopList& list = *FStartStopKeys;
    const auto count = static_cast<std::size_t>(list.Count());
    FKeyPairs.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const StartStopInfo& ent = *list.ItemPtr(static_cast<int>(k));
        const bool matchCase = (ent.Options & MatchCase) != 0;
        TRegExKeyPair& pair = FKeyPairs[k];
        if (!pair.StartExpr)
            pair.StartExpr = std::make_unique<TRegExpr>();
        PrepareRegExpr(*pair.StartExpr, ent.StartKey, matchCase);
        if (!pair.StopExpr)
            pair.StopExpr = std::make_unique<TRegExpr>();
        PrepareRegExpr(*pair.StopExpr, ent.StopKey, matchCase);
    }
    FPairsGeneration = list.Generation();
    FStartMemos.clear();
    list.SetPrepared(true);
}

void TRegExHighlighter::SetModifierProperty(bool& field, bool value)
{
    if (value == field)
        return;
    field = value;
    ExpressionsChanged();
}

void TRegExHighlighter::EnsureStartStopCompiled()
{
    if (FPairsGeneration != FStartStopKeys->Generation() ||
        FKeyPairs.size() != static_cast<std::size_t>(FStartStopKeys->Count()))
        CompileStartStopKeys();
}

void TRegExHighlighter::ExpressionsChanged()
{
    FKeysGeneration = NotCompiled;
    FPairsGeneration = NotCompiled;
    if (FRegExStartStop)
        FStartStopKeys->SetPrepared(false);
    ShowChange();
}

void TRegExHighlighter::SetExtendedSyntax(bool value)
{
    SetModifierProperty(FExtendedSyntax, value);
}

void TRegExHighlighter::SetGreedyStyle(bool value)
{
    SetModifierProperty(FGreedyStyle, value);
}

void TRegExHighlighter::SetRussianAlphaChars(bool value)
{
    SetModifierProperty(FRussianAlphaChars, value);
}

void TRegExHighlighter::SetRegExStartStop(bool value)
{
    if (value == FRegExStartStop)
        return;
    FRegExStartStop = value;
    // Prepared tells the list's readers that its prepared data fits the mode in force; each mode keeps its
    // own data, keyed by the list's generation.
    FStartStopKeys->SetPrepared(false);
    ShowChange();
}

// The sum of a counter over every engine object held.
template <typename Count>
std::uint64_t TRegExHighlighter::SumOverEngines(Count count) const noexcept
{
    std::uint64_t total = 0;
    const auto add = [&](const std::unique_ptr<TRegExpr>& expr) { total += expr ? count(*expr) : 0; };
    for (const auto& expr : FKeyRegExprs)
        add(expr);
    for (const TRegExKeyPair& pair : FKeyPairs) {
        add(pair.StartExpr);
        add(pair.StopExpr);
    }
    return total;
}

std::uint64_t TRegExHighlighter::CompileCount() const noexcept
{
    return SumOverEngines([](const TRegExpr& expr) { return expr.CompileCount(); });
}

std::uint64_t TRegExHighlighter::SearchCount() const noexcept
{
    return SumOverEngines([](const TRegExpr& expr) { return expr.SearchCount(); });
}

void TRegExHighlighter::ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase)
{
    const int count = FKeywords->GetCount();
    if (FActive && count > 0) {
        if (FKeysGeneration != FKeywords->Generation() || FKeyRegExprs.size() != static_cast<std::size_t>(count))
            CompileKeywords();
        if (FStartBytesSerial != CodePage::ActiveSerial() || FStartBytes.size() != FKeyRegExprs.size()) {
            // Compiles every expression that needs it: a bad one fails here, before any paragraph.
            // Filled entry by entry, so a failure leaves it short and the next scan tries again.
            FStartBytes.clear();
            for (const auto& expr : FKeyRegExprs)
                FStartBytes.push_back(expr->StartBytes());
            FStartBytesSerial = CodePage::ActiveSerial();
        }
        KeywordPass pass(*this, startNav, stopNav, keywordBase);
        for (int parIndex = pass.FirstPar(); parIndex <= pass.LastPar(); ++parIndex)
            ScanParagraph(pass, *pass.Editor().ItemPtr(parIndex), parIndex);
        pass.Finish();
    }
    // Handed on also while inactive, so the sub-highlighter keeps its identifiers.
    if (FSubHighlighter != nullptr)
        FSubHighlighter->ScanKeywords(startNav, stopNav, keywordBase + count);
}

// Matches are queued entry by entry, each from left to right, so a later match is tested against the
// runs of the earlier ones.
void TRegExHighlighter::ScanParagraph(KeywordPass& pass, const TParagraph& par, int parIndex)
{
    const std::string_view text = par.Text();
    if (text.empty())
        return;
    // Most expressions cannot begin on most paragraphs' bytes; a search skipped costs nothing.
    const ByteSet present = BytesOf(text);
    const TKeyInfoList& entries = FKeywords->KeyList();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        TRegExpr& expr = *FKeyRegExprs[static_cast<std::size_t>(i)];
        if (!Meet(present, FStartBytes[static_cast<std::size_t>(i)]))
            continue;
        const TKeyInfoLen& entry = *entries[static_cast<std::size_t>(i)];
        for (bool found = expr.Exec(text); found; found = expr.ExecNext()) {
            const int s = expr.MatchPos() - 1;
            const int n = expr.MatchLen();
            // A match of no length colours nothing.
            if (n == 0 || SearchVerdict(*this, entry, text, s, s + n, true) != KeywordVerdict::Accepted)
                continue;
            pass.Queue(parIndex, {i, s, n});
        }
    }
    pass.Flush(parIndex);
}

bool TRegExHighlighter::FindOwnStart(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase)
{
    if (!FRegExStartStop)
        return TExtHighlighter::FindOwnStart(fromNav, toNav, startStopBase);
    EnsureStartStopCompiled();
    const auto count = static_cast<std::size_t>(FStartStopKeys->Count());
    const TParagraph& par = *fromNav.Paragraph();
    const int from = fromNav.ParOffset();
    FFirstMatches.resize(count);
    FStartMemos.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        FFirstMatches[k] = FirstStartMatch(k, par, from);
    return StartStopPass(*this, fromNav, toNav, startStopBase).FindRegexStart(FFirstMatches);
}

// Each step of a scan asks for the first match of every start expression on the rest of the paragraph
// from where it stands; searching the rest each time made a paragraph cost its length per step. An
// attempt at offset p reads nothing before p - LookBehind, so the first match found from an earlier
// offset of the same text still is the first one when its attempt began at least LookBehind bytes ahead:
// only the attempts within those bytes are made again, in one search. Expressions that cannot say how
// far back they look are searched afresh, within a byte budget per paragraph.
StartKeyMatch TRegExHighlighter::FirstStartMatch(std::size_t k, const TParagraph& par, int from)
{
    TRegExpr& expr = *FKeyPairs[k].StartExpr;
    StartMemo& memo = FStartMemos[k];
    const std::string_view rest = std::string_view(par.Text()).substr(static_cast<std::size_t>(from));
    expr.SetInputView(rest);
    // The steps allowed per start position follow the paragraph's length, not the rest's.
    expr.SetWorkLength(par.Text().size());
    const int behind = expr.LookBehind();
    const bool remembers = behind >= 0;
    if (remembers && memo.Serial == par.TextSerial() && memo.PageSerial == CodePage::ActiveSerial() &&
        memo.From <= from && (memo.Match.Offset < 0 || memo.Begin >= from + behind)) {
        StartKeyMatch m = memo.Match;
        int begin = memo.Begin;
        if (behind > 0 && expr.ExecWithin(1, behind)) {
            m = {from + expr.MatchPos() - 1, expr.MatchLen()};
            begin = from + expr.MatchBegin() - 1;
        }
        memo.From = from;
        memo.Match = m;
        memo.Begin = begin;
        return m;
    }
    StartKeyMatch m;
    int begin = 0;
    if (MayOccurFrom(par, expr.StartBytes(), from)) {
        if (expr.Exec()) {
            m.Offset = from + expr.MatchPos() - 1;
            m.Length = expr.MatchLen();
            begin = from + expr.MatchBegin() - 1;
        }
        if (!remembers)
            expr.ChargeAfresh(par.TextSerial(), par.Text().size(),
                              m.Offset < 0 ? rest.size() : static_cast<std::size_t>(m.Offset + m.Length - from));
    }
    memo = {par.TextSerial(), CodePage::ActiveSerial(), from, m, begin};
    return m;
}

// Whether a byte of the set occurs in the paragraph from offset from; the last offset of every byte is
// taken once per text.
bool TRegExHighlighter::MayOccurFrom(const TParagraph& par, const ByteSet& bytes, int from)
{
    if (FLastOffsetSerial != par.TextSerial()) {
        FLastOffset.fill(-1);
        const std::string_view text = par.Text();
        for (std::size_t i = 0; i < text.size(); ++i)
            FLastOffset[static_cast<unsigned char>(text[i])] = static_cast<int>(i);
        FLastOffsetSerial = par.TextSerial();
    }
    for (std::size_t word = 0; word < bytes.size(); ++word)
        for (std::uint64_t bits = bytes[word]; bits != 0; bits &= bits - 1)
            if (FLastOffset[word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))] >= from)
                return true;
    return false;
}

bool TRegExHighlighter::FindOwnStop(TPlusNavigator& fromNav, TPlusNavigator& toNav, int startStopBase, int k,
                                    const DynInfo& cur, int level)
{
    if (!FRegExStartStop)
        return TExtHighlighter::FindOwnStop(fromNav, toNav, startStopBase, k, cur, level);
    EnsureStartStopCompiled();
    return StartStopPass(*this, fromNav, toNav, startStopBase)
        .FindRegexStop(k, cur, level, *FKeyPairs[static_cast<std::size_t>(k)].StopExpr);
}

// An expression may look at any part of the paragraph: with keywords of its own to find, the whole
// paragraph. Without, the chain decides.
bool TRegExHighlighter::AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase,
                                    int startStopBase)
{
    if (!FActive || FKeywords->GetCount() == 0)
        return TExtHighlighter::AdjustRange(startNav, stopNav, keywordBase, startStopBase);
    return WidenToParagraphs(startNav, stopNav);
}

} // namespace Lexigraf
