// ParagraphScan.cpp - the whole-text scan's one pass over a paragraph of an extended highlighter.
#include "highlight/ParagraphScan.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define LEXIGRAF_NEEDLE_ROWS 1
#endif

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/KeywordPass.h"
#include "highlight/RegExHilit.h"
#include "highlight/StartStopPass.h"
#include "highlight/StretchEscape.h"
#include "highlight/WordKeywords.h"

namespace Lexigraf {

namespace {

constexpr std::uint8_t PositionalBits = StartOfPar | FirstWordOfPar | FirstNonBlank;

#if defined(LEXIGRAF_NEEDLE_ROWS)
using NeedleRows = std::array<std::array<unsigned char, 16>, 4>;

// The needles of rows found in one byte of each of sixteen: row low[b & 15] and high[b >> 4].
__attribute__((target("ssse3"))) inline __m128i NeedlesOf(__m128i bytes, const std::array<unsigned char, 16>& low,
                                                          const std::array<unsigned char, 16>& high) noexcept
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    return _mm_and_si128(
        _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(low.data())), _mm_and_si128(bytes, nibble)),
        _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(high.data())),
                         _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)));
}

// Bit i: some needle fits block[i] and block[i + 1]; reads block[0..16].
__attribute__((target("ssse3"))) inline unsigned RowCandidates(const unsigned char* block,
                                                               const NeedleRows& rows) noexcept
{
    const __m128i first = NeedlesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), rows[0], rows[1]);
    const __m128i second = NeedlesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1)), rows[2], rows[3]);
    const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(first, second), _mm_setzero_si128());
    return ~static_cast<unsigned>(_mm_movemask_epi8(none)) & 0xFFFFu;
}
#endif

// The classes whose searches this pass stands in for; a subclass may find its keys another way.
bool IsLiteralHighlighter(const TCustomExtHighlighter& h)
{
    const std::type_info& type = typeid(h);
    return type == typeid(TExtHighlighter) || type == typeid(TCustomExtHighlighter);
}

} // namespace

bool ParagraphScan::ChainQualifies() const
{
    const TCustomExtHighlighter& h = FOwner;
    if (!h.FastPaths() || !h.Active() || h.OnStart || h.OnStop || h.OnKeyword || h.OnQueryHilit ||
        !IsLiteralHighlighter(h))
        return false;
    // The rest of the chain must add nothing: highlighters with empty lists, literal or by expression.
    for (const TPlusHighlighter* link = h.SubHighlighter(); link != nullptr;) {
        const auto* ext = dynamic_cast<const TCustomExtHighlighter*>(link);
        if (ext == nullptr || (!IsLiteralHighlighter(*ext) && typeid(*ext) != typeid(TRegExHighlighter)))
            return false;
        if (ext->Keywords().GetCount() != 0 || ext->StartStopKeys().Count() != 0)
            return false;
        link = ext->SubHighlighter();
    }
    return true;
}

bool ParagraphScan::Prepare(TReriRizi& editor)
{
    if (!ChainQualifies())
        return false;
    const TpmUpperCase caseType = editor.UpperCaseType();
    if (!IsByteTable(caseType))
        return false;
    TCustomExtHighlighter& h = FOwner;
    // Brought up to date even for an empty list: the derivations below follow its renewals.
    FWordCache = &h.KeywordCache(caseType);
    if (h.Keywords().GetCount() > 0 && !h.KeywordsTakeFastPath(caseType))
        return false;
    FIndex = &h.StartIndex(caseType);
    const RunPool& pool = editor.Pool();
    const Source source{&pool,
                        pool.Epoch(),
                        FWordCache->Renewals(),
                        FIndex->Key.Renewals(),
                        editor.Keywords().GetCount(),
                        editor.StartStopKeys().Count()};
    if (source == FSource)
        return FUsable;
    FSource = source;
    FUsable = Derive();
    return FUsable;
}

bool ParagraphScan::Derive()
{
    const TCustomExtHighlighter& h = FOwner;
    const TExtStartStopList& list = h.StartStopKeys();
    const StartKeyIndex& index = *FIndex;
    FPlainKnown = false;
    FClosingKnown = false;
    FPrepared.fill({});
    FPlainRuns.assign(static_cast<std::size_t>(h.Keywords().GetCount()), PlainRun{});
    FPlainSerial = 1;
    if (!index.ByteWise)
        return false;
    const int count = list.Count();
    FEntries.assign(static_cast<std::size_t>(count), Entry{});
    // The greatest priority of a scope-0 start key, and the scopes of the others: what may nest in a stretch.
    std::int32_t topScopeZero = 0;
    bool anyScopeZero = false;
    std::vector<std::int32_t> scopes;
    for (int i = 0; i < count; ++i) {
        const StartStopInfo& ent = *list.ItemPtr(i);
        // Positional keys and keys that open anywhere are the general path's; so are lengths whose sums
        // would leave the 16-bit fields.
        if ((ent.Options & PositionalBits) != 0 || ent.Priority == TopPriority || ent.LongestStartLen >= MaxKeyLength ||
            ent.StopLen >= MaxKeyLength)
            return false;
        Entry& e = FEntries[static_cast<std::size_t>(i)];
        const std::uint8_t edges = index.Edges[static_cast<std::size_t>(i)];
        e.KeyLen = static_cast<int>(ent.StartMatch.size());
        e.StopKeyLen = static_cast<int>(ent.StopMatch.size());
        e.Key = ent.StartMatch.data();
        e.StopKey = ent.StopMatch.data();
        e.MatchCase = (ent.Options & MatchCase) != 0;
        e.ParEnd = (ent.Flags & ParEnd) != 0;
        e.Delimiter = (ent.Flags & EndAtDelimiter) != 0;
        e.ContinueAtEscape = (ent.Flags & ContinueAtEscape) != 0;
        e.Escape = ent.EscapeChar;
        e.SepStartBegin = (edges & SepStartBegin) != 0;
        e.SepStartEnd = (edges & SepStartEnd) != 0;
        e.SepStopBegin = (edges & SepStopBegin) != 0;
        e.SepStopEnd = (edges & SepStopEnd) != 0;
        e.Reach = ent.LongestStartLen + (e.SepStartEnd ? 1 : 0);
        e.Enclosing = static_cast<std::int16_t>(ent.Priority & 0xFFFF);
        e.Context = static_cast<std::int16_t>(ent.ContextNum);
        // In the plain text only the keys of scope 0 are in scope (top priority is out above).
        e.Plain = e.KeyLen > 0 && ent.Scope == 0;
        if (e.KeyLen == 0)
            continue;
        if (ent.Scope == 0) {
            topScopeZero = anyScopeZero ? std::max(topScopeZero, ent.Priority) : ent.Priority;
            anyScopeZero = true;
        } else {
            scopes.push_back(ent.Scope);
        }
    }
    std::sort(scopes.begin(), scopes.end());
    for (int i = 0; i < count; ++i) {
        const StartStopInfo& ent = *list.ItemPtr(i);
        Entry& e = FEntries[static_cast<std::size_t>(i)];
        // A stretch another key may open in (the start search's scope rule inside it).
        const bool nests = (anyScopeZero && e.Enclosing < topScopeZero) ||
                           (ent.ContextNum != 0 && std::binary_search(scopes.begin(), scopes.end(), ent.ContextNum));
        e.Declines = e.Declines || nests;
        // An entry that carries on an earlier one's stretch makes that one decline.
        const int k = ent.FirstSameStart;
        if (k >= 0 && k < i) {
            const StartStopInfo& first = *list.ItemPtr(k);
            if (first.Scope == ent.Scope && first.Priority == ent.Priority)
                FEntries[static_cast<std::size_t>(k)].Declines = true;
        }
    }
    FStartByte.fill(false);
    for (int c = 0; c < 256; ++c)
        for (std::uint32_t k = index.FirstByteBegin[c]; k < index.FirstByteBegin[c + 1]; ++k)
            FStartByte[c] = FStartByte[c] || FEntries[static_cast<std::size_t>(index.EntriesByFirstByte[k])].Plain;
    if (!DeriveNeedles())
        FNeedleCount = 0;

    FWords = h.Keywords().GetCount() > 0;
    FWordTable = FWords ? &FWordCache->Words() : nullptr;
    FPlainKinds = KindsUnder(0, 0);
    for (Entry& e : FEntries)
        e.KeywordKinds = KindsUnder(e.Enclosing, e.Context);
    return true;
}

// The keyword acceptance rule under a run without a level, or of one start-stop stretch (level 0), whose
// enclosing priority and context are given.
bool ParagraphScan::KeywordAllowed(int index, std::int16_t enclosing, std::int16_t context) const
{
    return AdmitsKeyword(*FOwner.Keywords().KeyList()[static_cast<std::size_t>(index)], enclosing, context);
}

std::uint32_t ParagraphScan::KindsUnder(std::int16_t enclosing, std::int16_t context) const
{
    if (!FWords)
        return 0;
    return FWordTable->KindMask([&](int entry) { return KeywordAllowed(entry, enclosing, context); });
}

bool ParagraphScan::DeriveNeedles()
{
    FNeedleCount = 0;
    FNeedleRows = {};
    FNeedleRowsUsable = false;
    const auto& upper = FIndex->UpperOf;
    // The typed bytes that fit a key byte as one value and fold; false when they need more.
    const auto pattern = [&](bool matchCase, unsigned char key, unsigned char& value, unsigned char& fold) {
        bool any = false;
        for (int c = 0; c < 256; ++c) {
            if ((matchCase ? c : upper[c]) != key)
                continue;
            const auto b = static_cast<unsigned char>(c);
            if (!any) {
                value = b;
                fold = 0;
                any = true;
            } else if ((b | 0x20) == (value | 0x20)) {
                value = static_cast<unsigned char>(b | 0x20);
                fold = 0x20;
            } else {
                return false;
            }
        }
        return any;
    };
    for (const Entry& e : FEntries) {
        if (!e.Plain)
            continue;
        unsigned char v0 = 0, f0 = 0, v1 = 0, f1 = 0;
        const auto* key = reinterpret_cast<const unsigned char*>(e.Key);
        if (!pattern(e.MatchCase, key[0], v0, f0))
            return false;
        const bool pair = e.KeyLen >= 2;
        if (pair && !pattern(e.MatchCase, key[1], v1, f1))
            return false;
        Needle n;
        n.Value0.fill(v0);
        n.Fold0.fill(f0);
        // A one-byte key's second byte is anything: every byte or-ed with 0xFF is 0xFF.
        n.Value1.fill(pair ? v1 : 0xFF);
        n.Fold1.fill(pair ? f1 : 0xFF);
        bool known = false;
        for (int k = 0; k < FNeedleCount; ++k) {
            const Needle& m = FNeedles[static_cast<std::size_t>(k)];
            known = known || (m.Value0 == n.Value0 && m.Fold0 == n.Fold0 && m.Value1 == n.Value1 && m.Fold1 == n.Fold1);
        }
        if (known)
            continue;
        if (FNeedleCount == MostNeedles)
            return false;
        if (FNeedleCount < 8) {
            const auto bit = static_cast<unsigned char>(1u << FNeedleCount);
            for (int c = 0; c < 256; ++c) {
                if ((c | f0) == v0) {
                    FNeedleRows[0][static_cast<std::size_t>(c & 15)] |= bit;
                    FNeedleRows[1][static_cast<std::size_t>(c >> 4)] |= bit;
                }
                if (!pair || (c | f1) == v1) {
                    FNeedleRows[2][static_cast<std::size_t>(c & 15)] |= bit;
                    FNeedleRows[3][static_cast<std::size_t>(c >> 4)] |= bit;
                }
            }
        }
        FNeedles[static_cast<std::size_t>(FNeedleCount++)] = n;
    }
#if defined(LEXIGRAF_NEEDLE_ROWS)
    FNeedleRowsUsable = FNeedleCount <= 8 && __builtin_cpu_supports("ssse3") != 0;
#endif
    return true;
}

// A start state outside every stretch and without attributes.
bool ParagraphScan::PlainStart(const RunPool& pool, std::uint32_t startId)
{
    if (FPlainKnown && startId == FPlainId)
        return true;
    if ((pool.At(startId).Style & StyleHasAttributes) != 0)
        return false;
    ++FPlainSerial;
    FPlainId = startId;
    FPlainKnown = true;
    FClosingKnown = false;
    return true;
}

// The runs are pooled when the general path would pool them, in its order: a stretch's run when its key
// opens it, the run with the stop's reach when the stop closes it, then the plain start state put back
// without reach. The pool's order is the order of the page's styles.
std::uint32_t ParagraphScan::OpenRun(RunPool& pool, int index)
{
    Entry& e = FEntries[static_cast<std::size_t>(index)];
    if (e.OpenId == 0) {
        const StartStopInfo& ent = *FOwner.StartStopKeys().ItemPtr(index);
        e.OpenId = pool.Intern(StartStopRun(ent, FSource.StopBase, index, DynInfo{}, static_cast<std::int16_t>(e.Reach)));
    }
    return e.OpenId;
}

std::uint32_t ParagraphScan::ClosedRun(RunPool& pool, int index)
{
    Entry& e = FEntries[static_cast<std::size_t>(index)];
    if (e.ClosedId == 0) {
        const StartStopInfo& ent = *FOwner.StartStopKeys().ItemPtr(index);
        DynInfo r = StartStopRun(ent, FSource.StopBase, index, DynInfo{}, static_cast<std::int16_t>(e.Reach));
        r.StopLen = static_cast<std::int16_t>(ent.StopLen + (e.SepStopBegin ? 1 : 0));
        e.ClosedId = pool.Intern(r);
    }
    return e.ClosedId;
}

std::uint32_t ParagraphScan::ClosingRun(RunPool& pool)
{
    if (!FClosingKnown) {
        DynInfo closing = pool.At(FPlainId);
        closing.StartLen = 0;
        FClosingId = pool.Intern(closing);
        FClosingKnown = true;
    }
    return FClosingId;
}

// Inline: a call per candidate costs as much as most of its tests.
inline bool ParagraphScan::StartKeyAt(int index, const unsigned char* text, int len, int at) const
{
    const Entry& e = FEntries[static_cast<std::size_t>(index)];
    if (at + e.KeyLen > len)
        return false;
    const auto* key = reinterpret_cast<const unsigned char*>(e.Key);
    if (e.MatchCase) {
        if (std::memcmp(text + at, key, static_cast<std::size_t>(e.KeyLen)) != 0)
            return false;
    } else {
        const auto& upper = FIndex->UpperOf;
        for (int k = 0; k < e.KeyLen; ++k)
            if (upper[text[at + k]] != key[k])
                return false;
    }
    const SeparatorSet& sep = FOwner.SeparatorTable();
    if (e.SepStartBegin && at > 0 && !sep[text[at - 1]])
        return false;
    return !(e.SepStartEnd && at + e.KeyLen < len && !sep[text[at + e.KeyLen]]);
}

// Bit i: a plain start key may begin at block[i], under the first Count needles; reads block[0..16]. A
// needle of a one-byte key takes any second byte.
template <int Count>
unsigned ParagraphScan::CandidateMask(const unsigned char* block) const noexcept
{
#if defined(__SSE2__)
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
    const auto vec = [](const std::array<unsigned char, 16>& a) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(a.data()));
    };
    __m128i any = _mm_setzero_si128();
    for (int k = 0; k < Count; ++k) {
        const Needle& n = FNeedles[static_cast<std::size_t>(k)];
        any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, vec(n.Fold0)), vec(n.Value0)),
                                              _mm_cmpeq_epi8(_mm_or_si128(v1, vec(n.Fold1)), vec(n.Value1))));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(any));
#else
    (void)block;
    return 0xFFFF;
#endif
}

// The first offset at or after from where a plain start key may begin; len when none. Most paragraphs hold
// none: sixteen bytes at a time, the last ones with the last block again. text[len] is read: the byte after the
// paragraph.
template <int Count>
int ParagraphScan::NextCandidateOf(const unsigned char* text, int len, int from) const noexcept
{
    int at = from;
    for (; len - at > 16; at += 16)
        if (const unsigned mask = CandidateMask<Count>(text + at); mask != 0)
            return at + __builtin_ctz(mask);
    if (at >= len)
        return len;
    if (len >= 16) {
        const unsigned mask = CandidateMask<Count>(text + len - 16) >> (16 - (len - at));
        return mask != 0 ? at + __builtin_ctz(mask) : len;
    }
    while (at < len && !FStartByte[text[at]])
        ++at;
    return at;
}

#if defined(LEXIGRAF_NEEDLE_ROWS)
// NextCandidateOf with the needles looked up in rows: the same work whatever their count.
__attribute__((target("ssse3"))) int ParagraphScan::NextCandidateByRows(const unsigned char* text, int len,
                                                                        int from) const noexcept
{
    int at = from;
    for (; len - at > 16; at += 16)
        if (const unsigned mask = RowCandidates(text + at, FNeedleRows); mask != 0)
            return at + __builtin_ctz(mask);
    if (at >= len)
        return len;
    if (len >= 16) {
        const unsigned mask = RowCandidates(text + len - 16, FNeedleRows) >> (16 - (len - at));
        return mask != 0 ? at + __builtin_ctz(mask) : len;
    }
    while (at < len && !FStartByte[text[at]])
        ++at;
    return at;
}
#else
int ParagraphScan::NextCandidateByRows(const unsigned char* text, int len, int from) const noexcept
{
    while (from < len && !FStartByte[text[from]])
        ++from;
    return from;
}
#endif

int ParagraphScan::NextCandidate(const unsigned char* text, int len, int from) const noexcept
{
    if (FNeedleRowsUsable)
        return NextCandidateByRows(text, len, from);
#if defined(__SSE2__)
    // The needles' count as a constant, so that each search keeps them at hand.
    switch (FNeedleCount) {
    case 1:
        return NextCandidateOf<1>(text, len, from);
    case 2:
        return NextCandidateOf<2>(text, len, from);
    case 3:
        return NextCandidateOf<3>(text, len, from);
    case 4:
        return NextCandidateOf<4>(text, len, from);
    case 5:
        return NextCandidateOf<5>(text, len, from);
    case 6:
        return NextCandidateOf<6>(text, len, from);
    case 7:
        return NextCandidateOf<7>(text, len, from);
    case 8:
        return NextCandidateOf<8>(text, len, from);
    case 9:
        return NextCandidateOf<9>(text, len, from);
    case 10:
        return NextCandidateOf<10>(text, len, from);
    case 11:
        return NextCandidateOf<11>(text, len, from);
    case 12:
        return NextCandidateOf<12>(text, len, from);
    default:
        break;
    }
#endif
    while (from < len && !FStartByte[text[from]])
        ++from;
    return from;
}

// The first start key at or after from, and its entry: at each offset the entries in list order.
// Inline: called once or twice per paragraph, from one place.
[[gnu::always_inline]] inline int ParagraphScan::NextStart(const unsigned char* text, int len, int from,
                                                           int& entry) const
{
    const StartKeyIndex& index = *FIndex;
    for (int at = NextCandidate(text, len, from); at < len; at = NextCandidate(text, len, at + 1)) {
        const unsigned char c = text[at];
        // Most candidates fail on their second byte.
        if (!index.SingleBytes[c] &&
            (at + 1 >= len || !index.FirstPairs[static_cast<std::size_t>(c << 8 | text[at + 1])]))
            continue;
        for (std::uint32_t k = index.FirstByteBegin[c]; k < index.FirstByteBegin[c + 1]; ++k) {
            const int i = index.EntriesByFirstByte[k];
            if (FEntries[static_cast<std::size_t>(i)].Plain && StartKeyAt(i, text, len, at)) {
                entry = i;
                return at;
            }
        }
    }
    return -1;
}

// Where the stop of the stretch entry index opened at offset open ends; the paragraph end for a stretch
// that ends there; -1 when it stays open. Inline, as NextStart: once per stretch, from one place.
[[gnu::always_inline]] inline int ParagraphScan::FindStop(int index, const unsigned char* text, int len, int open) const
{
    const Entry& e = FEntries[static_cast<std::size_t>(index)];
    const std::string_view par(reinterpret_cast<const char*>(text), static_cast<std::size_t>(len));
    // Nothing to look for: only the paragraph end can close it (a line comment).
    if (!e.Delimiter && e.StopKeyLen == 0) {
        const bool carriesOn = e.ContinueAtEscape && StretchEscape(par, open + e.Reach, e.Escape).TakesParEnd();
        return e.ParEnd && !carriesOn ? len : -1;
    }
    const StopWindow w = StopWindowOf({.StopLen = e.StopKeyLen,
                                       .SepBefore = e.SepStopBegin,
                                       .SepAfter = e.SepStopEnd,
                                       .From = open + e.KeyLen,
                                       .To = len,
                                       .Len = len,
                                       .RunBefore = true,
                                       .Reach = open + e.Reach});
    const auto& upper = FIndex->UpperOf;
    const SeparatorSet& sep = FOwner.SeparatorTable();
    const unsigned char* win = text + w.Start;
    // The window as the stop key is compared with it: typed, or upper-cased.
    const auto at = [&](int p) { return e.MatchCase ? win[p] : upper[win[p]]; };
    const StretchEscape escape(par, open + e.Reach, e.Escape);
    StretchEscape::Cursor escaped(escape, w.Start);
    int found = -1;
    if (w.Width > 0 && e.Delimiter) {
        for (int p = w.Before ? 1 : 0; p < w.Width; ++p) {
            if (sep[at(p)] && !escaped.TakenAt(w.Start + p)) {
                found = p;
                break;
            }
        }
    } else if (w.Width > 0 && e.StopKeyLen > 0) {
        const auto* key = reinterpret_cast<const unsigned char*>(e.StopKey);
        const int limit = w.Width - (w.After && !w.EndsAtParEnd ? 1 : 0);
        for (int p = w.Before ? 1 : 0; p + e.StopKeyLen <= limit; ++p) {
            int k = 0;
            while (k < e.StopKeyLen && at(p + k) == key[k])
                ++k;
            if (k < e.StopKeyLen || (w.Before && !sep[at(p - 1)]) ||
                (w.After && p + e.StopKeyLen < w.Width && !sep[at(p + e.StopKeyLen)]) ||
                escaped.TakenAt(w.Start + p))
                continue;
            found = p;
            break;
        }
    }
    if (found < 0)
        return e.ParEnd && !(e.ContinueAtEscape && escape.TakesParEnd()) ? len : -1;
    return std::min(w.Start + found + e.StopKeyLen, len);
}

// The start-stop runs of the paragraph, left to right; false for a stretch this pass does not follow.
// Inline: once per line, from one place.
[[gnu::always_inline]] inline bool ParagraphScan::FindStretches(RunPool& pool, const unsigned char* text, int len)
{
    FStretches.clear();
    for (int from = 0; from < len;) {
        int entry = -1;
        const int open = NextStart(text, len, from, entry);
        if (open < 0)
            return true;
        const Entry& e = FEntries[static_cast<std::size_t>(entry)];
        if (e.Declines)
            return false;
        // A key right where a stop put the plain text back takes that run's place.
        if (!FStretches.empty() && FStretches.back().Offset == open)
            FStretches.pop_back();
        const std::uint32_t openId = e.OpenId != 0 ? e.OpenId : OpenRun(pool, entry);
        const int stopEnd = FindStop(entry, text, len, open);
        if (stopEnd < 0) {
            FStretches.push_back({open, openId, entry});
            return true;
        }
        FStretches.push_back({open, e.ClosedId != 0 ? e.ClosedId : ClosedRun(pool, entry), entry});
        FStretches.push_back({stopEnd, FClosingKnown ? FClosingId : ClosingRun(pool), -1});
        from = stopEnd;
    }
    return true;
}

// The keyword pass over the start-stop runs. Inline, as FindStretches.
[[gnu::always_inline]] inline std::size_t ParagraphScan::ApplyWords(TReriRizi& editor, const char* text, int len,
                                                                    bool lastPar, std::vector<RunSlot>& runs,
                                                                    std::size_t base)
{
    const std::size_t count = FStretches.size();
    const StretchRun* stretches = FStretches.data();
    // Nothing to look for in an empty paragraph, or in one a stretch that lets no keyword in takes whole (a
    // comment line): its start-stop runs as they are.
    if (FWords && len > 0 &&
        !(count != 0 && stretches[0].Offset == 0 &&
          FEntries[static_cast<std::size_t>(stretches[0].Entry)].KeywordKinds == 0 &&
          (count == 1 || (count == 2 && stretches[1].Offset == len))))
        return SearchWords(editor, text, len, lastPar, runs, base);
    if (runs.size() < base + count)
        runs.resize(std::max(2 * runs.size(), base + count));
    RunSlot* out = runs.data() + base;
    for (std::size_t k = 0; k < count; ++k)
        out[k] = {stretches[k].Offset, stretches[k].Id};
    return count;
}

// One pass that finds the words of each stretch between two runs whose run in effect lets some entry in, and
// applies those the acceptance rules let in as it goes, as the keyword pass applies them to the runs so far
// (MergeMatch). A match never encloses a start-stop run: the runs inside it would open or close a stretch.
std::size_t ParagraphScan::SearchWords(TReriRizi& editor, const char* text, int len, bool lastPar,
                                       std::vector<RunSlot>& runs, std::size_t base)
{
    // Read through locals: the stores of runs could otherwise be taken for stores to the members.
    const StretchRun* stretches = FStretches.data();
    const std::size_t count = FStretches.size();
    if (runs.size() < base + count + 2)
        runs.resize(std::max(2 * runs.size(), base + count + 2));
    RunSlot* out = runs.data() + base;
    std::size_t room = runs.size() - base - count; // slots left beyond the start-stop runs still to come
    int n = 0;
    std::size_t merged = 0; // start-stop runs already out
    const auto slotOf = [](const StretchRun& run) { return RunSlot{run.Offset, run.Id}; };
    const WordKeywords& words = *FWordTable;
    const PlainRun* plainRuns = FPlainRuns.data();
    const std::uint32_t plainId = FPlainId;
    const std::uint32_t plainSerial = FPlainSerial;
    std::uint32_t curId = plainId;
    int curEntry = -1;
    std::size_t next = 0;
    for (int pos = 0; pos < len;) {
        while (next < count && stretches[next].Offset <= pos) {
            curId = stretches[next].Id;
            curEntry = stretches[next].Entry;
            ++next;
        }
        const int segmentEnd = next < count ? stretches[next].Offset : len;
        const Entry* stretch = curEntry < 0 ? nullptr : &FEntries[static_cast<std::size_t>(curEntry)];
        const std::uint32_t kinds = stretch == nullptr ? FPlainKinds : stretch->KeywordKinds;
        if (kinds == 0) {
            pos = words.WordEnd(text, len, segmentEnd);
            continue;
        }
        KeywordHit hit;
        while (words.NextHit(text, len, pos, segmentEnd, hit)) {
            if (hit.Offset + hit.Length > segmentEnd)
                continue;
            if (const std::uint32_t kind = words.KindBit(hit.Index);
                (kinds & kind) == 0 &&
                (kind != 0 || !KeywordAllowed(hit.Index, stretch == nullptr ? 0 : stretch->Enclosing,
                                              stretch == nullptr ? 0 : stretch->Context)))
                continue;
            const PlainRun& plain = plainRuns[hit.Index];
            const std::uint32_t id =
                curId == plainId && plain.Serial == plainSerial ? plain.RunId : KeywordRun(editor, hit, curId);
            // Each match adds at most two runs.
            if (room < static_cast<std::size_t>(n) + 2) {
                runs.resize(2 * runs.size() + 2);
                out = runs.data() + base;
                room = runs.size() - base - count;
            }
            n = MergeMatch(out, n, stretches, count, merged, slotOf, hit, id, curId, lastPar, len);
        }
    }
    // The room kept for the start-stop runs not out yet.
    for (; merged < count; ++merged)
        out[n++] = slotOf(stretches[merged]);
    return static_cast<std::size_t>(n);
}

// A keyword entry's run over the run in effect, pooled once per pair.
std::uint32_t ParagraphScan::KeywordRun(TReriRizi& editor, KeywordHit hit, std::uint32_t curId)
{
    PlainRun* plain = curId == FPlainId ? &FPlainRuns[static_cast<std::size_t>(hit.Index)] : nullptr;
    if (plain != nullptr && plain->Serial == FPlainSerial)
        return plain->RunId;
    PreparedRun& slot = FPrepared[((curId * 0x9E3779B1u) ^ static_cast<std::uint32_t>(hit.Index)) % FPrepared.size()];
    if (plain == nullptr && slot.Index == hit.Index && slot.CurId == curId)
        return slot.RunId;
    const DynInfo cur = editor.Pool().At(curId);
    const DynInfo r = TCustomExtHighlighter::KeywordRun(
        *FOwner.Keywords().KeyList()[static_cast<std::size_t>(hit.Index)], FSource.KeywordBase, hit.Index, hit.Length, cur);
    const std::uint32_t id = editor.PrepareRunAfter(cur, r, true);
    if (plain != nullptr)
        *plain = {FPlainSerial, id};
    else
        slot = {curId, hit.Index, id};
    return id;
}

bool ParagraphScan::ScanLines(TReriRizi& editor, const TextLines& lines, std::uint32_t startId, KeptLine* kept,
                              std::vector<RunSlot>& runs, std::uint32_t& endState)
{
    if (!FUsable)
        return false;
    RunPool& pool = editor.Pool();
    std::uint32_t state = startId;
    std::size_t n = 0;
    const char* text = lines.First;
    for (int i = 0; i < lines.Count; ++i) {
        const int len = lines.Sizes[i] - 1;
        if (!PlainStart(pool, state) || !FindStretches(pool, reinterpret_cast<const unsigned char*>(text), len)) {
            ++FDeclined;
            return false;
        }
        kept[i].StartState = state;
        // The next line starts with the run in effect at this one's end before any keyword.
        if (!FStretches.empty())
            state = FStretches.back().Id;
        n += ApplyWords(editor, text, len, lines.EndsText && i + 1 == lines.Count, runs, n);
        kept[i].RunsEnd = static_cast<std::uint32_t>(n);
        text = lines.After(text, len);
    }
    FTaken += static_cast<std::uint64_t>(lines.Count);
    endState = state;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The overrides

bool TCustomExtHighlighter::TakesParagraphScan(TReriRizi& editor)
{
    return FParagraphScan->Prepare(editor);
}

bool TCustomExtHighlighter::ScanLinesFast(TReriRizi& editor, const TextLines& lines, std::uint32_t startState,
                                          KeptLine* kept, std::vector<RunSlot>& runs, std::uint32_t& endState)
{
    return FParagraphScan->ScanLines(editor, lines, startState, kept, runs, endState);
}

std::uint64_t TCustomExtHighlighter::ParagraphsTakenFast() const noexcept
{
    return FParagraphScan->Taken();
}

std::uint64_t TCustomExtHighlighter::ParagraphsDeclinedFast() const noexcept
{
    return FParagraphScan->Declined();
}

} // namespace Lexigraf
