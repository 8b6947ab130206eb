// ExtHilit.cpp - the extended highlighter's properties, sub-highlighter chain and shared tests.
#include "highlight/ExtHilit.h"

#include "editor/ReriRizi.h"
#include "highlight/KeywordPass.h"
#include "highlight/Messages.h"
#include "highlight/ParagraphScan.h"
#include "highlight/StartStopPass.h"
#include "platform/Exceptions.h"

namespace Lexigraf {

namespace {

// The characters below 27 are always separators after SetSeparators, so Separators lists only from
// here up; SetSeparators("-") gives 0 to 26 plus '-', and Separators then returns "-".
constexpr unsigned char FirstShownSeparator = 27;

} // namespace

TCustomExtHighlighter::TCustomExtHighlighter()
    : FKeywords(std::make_unique<TExtKeywordList>()), FStartStopKeys(std::make_unique<TExtStartStopList>()),
      FKeywordCache(std::make_unique<KeywordPassCache>(*this)), FStartIndex(std::make_unique<StartKeyIndex>()),
      FParagraphScan(std::make_unique<ParagraphScan>(*this))
{
    // The default set is these five characters.
    for (unsigned char c : {'\t', ' ', ',', '.', ';'})
        FSeparators[c] = true;
}

TCustomExtHighlighter::~TCustomExtHighlighter() = default;

std::string TCustomExtHighlighter::Separators() const
{
    std::string result;
    for (int c = FirstShownSeparator; c < 256; ++c)
        if (FSeparators[c])
            result += static_cast<char>(c);
    return result;
}

void TCustomExtHighlighter::SetSeparators(const std::string& value)
{
    SeparatorSet set{};
    for (int c = 0; c < FirstShownSeparator; ++c)
        set[c] = true;
    for (char c : value)
        set[static_cast<unsigned char>(c)] = true;
    // An unchanged set returns here: the serial, the prepared flag and the editors stay as they
    // are.
    if (set == FSeparators)
        return;
    FSeparators = set;
    // A new serial makes data derived under the old one count as out of date.
    ++FSeparatorSerial;
    // The entries' separator bytes were derived from the old set.
    FStartStopKeys->SetPrepared(false);
    ShowChange();
}

void TCustomExtHighlighter::SetSubHighlighter(TPlusHighlighter* value)
{
    if (value == FSubHighlighter)
        return;
    // The walk follows FSubHighlighter only through extended highlighters; any other kind ends it.
    // It throws before any state changes, so the old value stays.
    for (TPlusHighlighter* link = value; link != nullptr;) {
        if (link == this)
            throw Exception(Msg::CircularReferences);
        const auto* ext = dynamic_cast<const TCustomExtHighlighter*>(link);
        link = ext != nullptr ? ext->FSubHighlighter : nullptr;
    }
    // Moves the free notification to the new sub-highlighter, so Notification can clear the
    // pointer when that one goes away.
    if (FSubHighlighter != nullptr)
        RemoveFreeNotification(FSubHighlighter);
    FSubHighlighter = value;
    if (value != nullptr)
        value->FreeNotification(this);
    // Unlike the attribute setters, this re-applies only while designing.
    if (Designing())
        ReapplyEditors();
}

void TCustomExtHighlighter::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FSubHighlighter)
        FSubHighlighter = nullptr;
    TPlusHighlighter::Notification(component, operation);
}

void TCustomExtHighlighter::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    if (Designing())
        ReapplyEditors();
}

void TCustomExtHighlighter::SetAltFont(bool value)
{
    StoreAndReapply(FAltFont, value);
}

void TCustomExtHighlighter::SetBackground(TColor value)
{
    StoreAndReapply(FBackground, value);
}

void TCustomExtHighlighter::SetForeground(TColor value)
{
    StoreAndReapply(FForeground, value);
}

void TCustomExtHighlighter::SetStyle(std::uint8_t value)
{
    StoreAndReapply(FStyle, value);
}

void TCustomExtHighlighter::SetPriority(std::int32_t value)
{
    StoreAndReapply(FPriority, value);
}

void TCustomExtHighlighter::SetScope(std::int32_t value)
{
    StoreAndReapply(FScope, value);
}

void TCustomExtHighlighter::ReapplyEditors()
{
    for (TReriRizi* editor : Editors())
        editor->ReapplyLists();
}

// Asked again while the sub-highlighter moves a navigator: a stretch it widened must still end at
// separators of this one. The stretch only grows, so this ends.
bool TCustomExtHighlighter::AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase,
                                        int startStopBase)
{
    // Whole paragraphs already: nobody down the chain can widen that.
    if (startNav.ParOffset() == 0 && stopNav.ParOffset() == stopNav.Paragraph()->ParLength())
        return false;
    bool moved = false;
    for (;;) {
        // Each step is called before the ||, so a step never goes uncalled because an earlier one
        // already moved a navigator.
        moved = AdjustForPositionalKeys(stopNav, keywordBase, startStopBase) || moved;
        moved = WidenForKeywords(startNav, stopNav) || moved;
        if (FSubHighlighter == nullptr)
            return moved;
        const std::int64_t start = startNav.Position();
        const std::int64_t stop = stopNav.Position();
        // The bases grow by this highlighter's list counts, so the sub-highlighter's identifiers
        // follow this highlighter's own.
        moved = FSubHighlighter->AdjustRange(startNav, stopNav, keywordBase + FKeywords->GetCount(),
                                             startStopBase + FStartStopKeys->Count()) ||
                moved;
        // Clamped so that the range only grows: start never moves forward and stop never moves
        // back.
        if (startNav.Position() > start)
            startNav.SetPosition(start);
        if (stopNav.Position() < stop)
            stopNav.SetPosition(stop);
        // Neither navigator moved, so the stretch is settled. Otherwise the loop runs again: with
        // own [10,20] and the sub's [8,20], WidenForKeywords looks for a separator before 8.
        if (startNav.Position() == start && stopNav.Position() == stop)
            return moved;
    }
}

// A list the one-pass search could take has only matches that are whole words or lone separators, each
// found from its own bytes and its neighbours: outside the words the edit touches, nothing changes.
// A handler must see every match again, in the general order.
bool TCustomExtHighlighter::WidenForKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav)
{
    // start and stop may lie in different paragraphs: start is bounded by the first one's text,
    // and stop by the last one's.
    const std::string_view first = startNav.Paragraph()->Text();
    const std::string_view last = stopNav.Paragraph()->Text();
    const int length = static_cast<int>(last.size());
    int start = startNav.ParOffset();
    int stop = stopNav.ParOffset();
    if (!FActive || FKeywords->GetCount() == 0 || (start == 0 && stop == length))
        return false;
    if (OnKeyword || !WordKeywordsUsable(startNav.Editor()->UpperCaseType()))
        return WidenToParagraphs(startNav, stopNav);
    // Out to the nearest separators. In "foo bar", start 5 becomes 4 and stop 5 becomes 7, the
    // paragraph's end.
    while (start > 0 && !FSeparators[static_cast<unsigned char>(first[start - 1])])
        --start;
    while (stop < length && !FSeparators[static_cast<unsigned char>(last[stop])])
        ++stop;
    if (start == startNav.ParOffset() && stop == stopNav.ParOffset())
        return false;
    startNav.SetParOffset(start);
    stopNav.SetParOffset(stop);
    return true;
}

bool TCustomExtHighlighter::WidenToParagraphs(TPlusNavigator& startNav, TPlusNavigator& stopNav)
{
    // The length is that of stop's paragraph, which may differ from start's.
    const int length = stopNav.Paragraph()->ParLength();
    if (startNav.ParOffset() == 0 && stopNav.ParOffset() == length)
        return false;
    startNav.SetParOffset(0);
    stopNav.SetParOffset(length);
    return true;
}

bool TCustomExtHighlighter::WordKeywordsUsable(TpmUpperCase caseType)
{
    return KeywordCache(caseType).Words().Usable();
}

std::int16_t TCustomExtHighlighter::EnclosingPriority(const DynInfo& run, int base) const
{
    // A run without attributes, or one at a level below 0, is outside any context.
    if ((run.Style & StyleHasAttributes) == 0 || run.Level < 0)
        return 0;
    const std::int16_t id = run.Contexts[run.Level];
    // Any context that is not a start-stop identifier counts as a keyword match.
    if (!IsStartStopId(id))
        return TopPriority;
    const int k = StartStopIndex(id, base);
    // Only the low 16 bits of Priority; an index outside this list gives 0.
    if (k >= 0 && k < FStartStopKeys->Count())
        return static_cast<std::int16_t>(FStartStopKeys->ItemPtr(k)->Priority & 0xFFFF);
    return 0;
}

DynInfo TCustomExtHighlighter::KeywordRun(const TKeyInfoLen& entry, int keywordBase, int index, int length,
                                          const DynInfo& cur) noexcept
{
    DynInfo r = cur;
    // One level above cur; start and stop length are both the match's length, since a keyword
    // match is its own start and its own stop.
    r.Level = static_cast<std::int8_t>(RunLevel(cur) + 1);
    r.Contexts[r.Level] = KeywordContextId(keywordBase, index);
    r.Style = static_cast<std::uint8_t>(entry.Style | StyleContextBits);
    r.Background = entry.Background;
    r.Foreground = entry.Foreground;
    r.ContextNum = entry.ContextNum;
    r.Cursor = entry.Cursor;
    r.CollapseStart = 0;
    r.StartLen = static_cast<std::int16_t>(length);
    r.StopLen = static_cast<std::int16_t>(length);
    return r;
}

bool TCustomExtHighlighter::PositionAllowed(std::uint8_t options, std::string_view text, int off) const
{
    // Only the first positional bit that is set decides: StartOfPar, then FirstNonBlank, then
    // FirstWordOfPar. With "  x" and off 2, FirstNonBlank holds, and FirstWordOfPar holds only
    // when space is a separator.
    if ((options & StartOfPar) != 0)
        return off == 0;
    if ((options & FirstNonBlank) != 0) {
        for (int i = 0; i < off; ++i)
            if (text[i] != '\t' && text[i] != ' ')
                return false;
        return true;
    }
    if ((options & FirstWordOfPar) != 0) {
        for (int i = 0; i < off; ++i)
            if (!FSeparators[static_cast<unsigned char>(text[i])])
                return false;
        return true;
    }
    return true;
}

} // namespace Lexigraf
