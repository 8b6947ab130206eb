// KeysEditor.cpp - the editor session: working copy, selection, list commands, options panel, write-back.
#include "keyeditor/KeysEditor.h"

#include <algorithm>
#include <utility>

#include "keyeditor/CursorNames.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/IntConv.h"

namespace Lexigraf {

namespace {

// Which record bit a check box edits; CrossPar shows the ParEnd bit inverted.
struct BoxBinding {
    // A pointer to the record byte the box edits; BoxValue and SetBoxValue read and write through
    // it with .*.
    std::uint8_t TKeyEditInfo::*Field;
    std::uint8_t Bit;
    bool Inverted;
};

// Boxes[box] is indexed by the TOptionBox value, so the rows must keep the enumeration's order and
// number OptionBoxCount.
constexpr std::array<BoxBinding, OptionBoxCount> Boxes{{
    {&TKeyEditInfo::Options, MatchCase, false},
    {&TKeyEditInfo::Options, WholeWords, false},
    {&TKeyEditInfo::Flags, ParEnd, true},
    {&TKeyEditInfo::Style, fsBold, false},
    {&TKeyEditInfo::Style, fsItalic, false},
    {&TKeyEditInfo::Style, fsUnderline, false},
    {&TKeyEditInfo::Style, fsStrikeOut, false},
    {&TKeyEditInfo::Style, AltFont, false},
    {&TKeyEditInfo::Style, Highlight, false},
    {&TKeyEditInfo::Flags, EndAtDelimiter, false},
    {&TKeyEditInfo::Flags, Collapsible, false},
}};

bool BoxValue(const TKeyEditInfo& info, TOptionBox box) noexcept
{
    const BoxBinding& binding = Boxes[box];
    // Comparing with Inverted flips the reading for CrossPar: a set ParEnd bit shows as unchecked.
    return ((info.*binding.Field & binding.Bit) != 0) != binding.Inverted;
}

void SetBoxValue(TKeyEditInfo& info, TOptionBox box, bool checked) noexcept
{
    const BoxBinding& binding = Boxes[box];
    // For CrossPar a checked box clears ParEnd, an unchecked one sets it; every other box sets its
    // bit when checked.
    if (checked != binding.Inverted)
        info.*binding.Field |= binding.Bit;
    else
        info.*binding.Field &= static_cast<std::uint8_t>(~binding.Bit);
}

TColor& ColorOf(TKeyEditInfo& info, TColorTarget target) noexcept
{
    return target == ctForeground ? info.Foreground : info.Background;
}

TColor ColorOf(const TKeyEditInfo& info, TColorTarget target) noexcept
{
    return target == ctForeground ? info.Foreground : info.Background;
}

std::int32_t& NumberOf(TKeyEditInfo& info, TNumberBox box) noexcept
{
    switch (box) {
    case nbScope:
        return info.Scope;
    case nbPriority:
        return info.Priority;
    default:
        // The remaining box, nbContext, edits the context number.
        return info.ContextNum;
    }
}

// Both mean "no colour"; a swatch for either would paint a meaningless value.
bool IsNoColor(TColor color) noexcept
{
    return color == clDefault || color == clNone;
}

// The low 16 bits read as a signed value: 70000 becomes 4464, 40000 becomes -25536.
std::int32_t ReduceTo16Bits(std::int32_t value) noexcept
{
    // Masking and casting keep only the low 16 bits, read as a signed value, so -1 stays -1 and
    // 65535 becomes -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

} // namespace

// ---- Opening

TKeysEditorModel::TKeysEditorModel(const TKeywordList& list, bool extended, bool editable, TKeyEditorPrompts& prompts)
    : FPrompts(prompts), FMode(TEditMode::Keywords), FExtended(extended), FReadOnly(!editable)
{
    // Fills FCursorNames before any entry is shown, so FillAttributePart can map each cursor to a
    // name index.
    FormCreate();
    // The class is all a temporary list needs of the edited one: keep a factory, not the list.
    FKeywordListClass = [prototype = std::shared_ptr<TKeywordList>(list.NewEmpty())] { return prototype->NewEmpty(); };
    const int count = list.GetCount();
    FEntries.reserve(static_cast<std::size_t>(count));
    FItems.reserve(static_cast<std::size_t>(count));
    for (const auto& entry : list.KeyList())
        AppendEntry(KeyEditInfoOf(*entry, 0, entry->Scope, entry->Priority), TListItem{entry->Keyword, {}, {}, false});
}

TKeysEditorModel::TKeysEditorModel(const TStartStopKeyList& list, bool extended, TKeyEditorPrompts& prompts)
    : FPrompts(prompts), FMode(TEditMode::StartStop), FExtended(extended), FReadOnly(false)
{
    FormCreate();
    FStartStopListClass = [prototype = std::shared_ptr<TStartStopKeyList>(list.NewEmpty())] {
        return prototype->NewEmpty();
    };
    for (int i = 0; i < list.Count(); ++i) {
        const StartStopInfo& entry = *list.ItemPtr(i);
        // No escape character is passed here, so the working copy holds 0.
        AppendEntry(KeyEditInfoOf(entry, entry.Flags, entry.Scope, entry.Priority),
                    TListItem{{}, entry.StartKey, entry.StopKey, false});
    }
}

TKeysEditorModel::~TKeysEditorModel() = default;

void TKeysEditorModel::FormCreate()
{
    GetCursorValues([this](const std::string& name) { AddCursorName(name); });
}

void TKeysEditorModel::AddCursorName(const std::string& name)
{
    FCursorNames.push_back(name);
}

void TKeysEditorModel::AppendEntry(const TKeyEditInfo& info, TListItem item)
{
    FEntries.push_back(info);
    if (item.Selected)
        FSelection.insert(Count());
    FItems.push_back(std::move(item));
    InvalidatePanel();
}

std::string TKeysEditorModel::Caption() const
{
    const std::string base = FMode == TEditMode::Keywords ? Msg::KeywordsEditorCaption : Msg::StartStopEditorCaption;
    // The extended form prefixes the base caption.
    return FExtended ? Msg::ExtendedPrefix + base : base;
}

std::string TKeysEditorModel::TitleCaption() const
{
    return FMode == TEditMode::Keywords ? Msg::KeywordsTitle : "";
}

std::string TKeysEditorModel::OptionsCaption() const
{
    return FMode == TEditMode::Keywords ? Msg::KeywordOptionsCaption : Msg::StartStopOptionsCaption;
}

bool TKeysEditorModel::MenuVisible() const noexcept
{
    // Keyword mode always shows the menu; start-stop mode only when extended.
    return FMode == TEditMode::Keywords || FExtended;
}

bool TKeysEditorModel::MenuItemVisible(TMenuItem item) const noexcept
{
    if (!MenuVisible())
        return false;
    const bool load = item == miLoadList || item == miLoadListDefText || item == miLoadListDefBin;
    // A read-only session hides the three load items only; the save items stay.
    return !load || !FReadOnly;
}

bool TKeysEditorModel::OptionBoxVisible(TOptionBox box) const noexcept
{
    switch (box) {
    case obCrossPar:
        return FMode == TEditMode::StartStop;
    case obEndAtDel:
    case obCollapsible:
        // EndAtDelimiter and Collapsible exist only for extended start-stop lists; CrossPar for
        // every start-stop list.
        return FMode == TEditMode::StartStop && FExtended;
    default:
        return true;
    }
}

// ---- Selection and focus

void TKeysEditorModel::SetFocused(int index)
{
    // An index outside the list means no focus (-1).
    FFocused = index >= 0 && index < Count() ? index : -1;
    FPanelValid = false; // the working copy is the same: no new revision
}

void TKeysEditorModel::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    FItems[static_cast<std::size_t>(index)].Selected = selected;
    if (selected)
        FSelection.insert(index);
    else
        FSelection.erase(index);
    FPanelValid = false; // the working copy is the same: no new revision
}

void TKeysEditorModel::SelectOnly(int index)
{
    SetAllSelected(false);
    // Throws for an out-of-range index after the selection is already cleared.
    SetSelected(index, true);
    // Focus follows the single selection, so ShownItem shows this item.
    FFocused = index;
}

void TKeysEditorModel::SetAllSelected(bool selected)
{
    if (selected) {
        for (int i = 0; i < Count(); ++i) {
            FItems[static_cast<std::size_t>(i)].Selected = true;
            // Indices arrive in ascending order, so end() is the right insertion hint.
            FSelection.insert(FSelection.end(), i);
        }
    } else {
        // Only items in FSelection are visited, so FSelection and the Selected flags must agree.
        for (const int i : FSelection)
            FItems[static_cast<std::size_t>(i)].Selected = false;
        FSelection.clear();
    }
    FPanelValid = false; // the working copy is the same: no new revision
}

int TKeysEditorModel::SelectedCount() const noexcept
{
    return static_cast<int>(FSelection.size());
}

int TKeysEditorModel::NextSelected(int index) const noexcept
{
    const auto next = FSelection.upper_bound(index);
    // With index -1 this gives the lowest selected index; -1 when nothing follows.
    return next == FSelection.end() ? -1 : *next;
}

int TKeysEditorModel::FirstSelected() const noexcept
{
    return NextSelected(-1);
}

template <typename Apply>
void TKeysEditorModel::ForEachSelected(Apply&& apply)
{
    // The revision rises once per command, even when no item is selected.
    ++FRevision;
    for (int i = FirstSelected(); i >= 0; i = NextSelected(i))
        apply(FEntries[static_cast<std::size_t>(i)]);
}

void TKeysEditorModel::ListEnter()
{
    FListHasFocus = true;
    // The hint shows only for an editable, non-empty list.
    FHintVisible = !FReadOnly && Count() > 0;
}

void TKeysEditorModel::ListExit()
{
    FListHasFocus = false;
    FHintVisible = false;
}

// ---- Refresh

void TKeysEditorModel::RefreshIfNeeded()
{
    if (!FPanelValid)
        UpdateOptionsPanel();
}

void TKeysEditorModel::FormShow()
{
    if (Count() > 0) {
        // A non-empty list opens with its first item selected and focused; an empty one leaves the
        // panel disabled and its caption grey.
        SelectOnly(0);
    } else {
        FPanel.Enabled = false;
        FPanel.CaptionGrey = true;
    }
}

int TKeysEditorModel::ShownItem() const noexcept
{
    // The focused item is shown when it is selected, otherwise the lowest selected one; with no
    // selection this gives -1.
    if (FFocused >= 0 && FItems[static_cast<std::size_t>(FFocused)].Selected)
        return FFocused;
    return FirstSelected();
}

void TKeysEditorModel::UpdateOptionsPanel()
{
    FPanelValid = true;
    const int selected = SelectedCount();
    // For 2 of 5 selected the label reads "2 of 5 selected"; an empty list gives no label.
    FSelCountLabel = Count() > 0 ? std::to_string(selected) + " of " + std::to_string(Count()) + " selected" : "";
    if (selected == 0) {
        FPanel.Enabled = false;
        FPanel.CaptionGrey = true;
        FDeleteEnabled = false;
        FHintVisible = false;
        // With nothing selected the attribute part is not filled, so ShownItem is never -1 in
        // FillAttributePart.
        return;
    }
    if (!FReadOnly)
        FHintVisible = FListHasFocus;
    FPanel.Enabled = true;
    FDeleteEnabled = !FReadOnly;
    FPanel.CaptionGrey = false;
    FillAttributePart();
}

void TKeysEditorModel::FillAttributePart()
{
    const PanelFill filling(*this);
    const TKeyEditInfo& shown = FEntries[static_cast<std::size_t>(ShownItem())];

    for (int box = 0; box < OptionBoxCount; ++box)
        FPanel.Checks[box] =
            BoxValue(shown, static_cast<TOptionBox>(box)) ? TCheckState::Checked : TCheckState::Unchecked;
    FPanel.PosIndex = PosIndexOf(shown.Options);
    FPanel.PosGrey = false;

    // When both colours are 0, neither swatch is shown.
    const bool bothZero = shown.Foreground == 0 && shown.Background == 0;
    for (int target = 0; target < ColorTargetCount; ++target) {
        const TColor color = ColorOf(shown, static_cast<TColorTarget>(target));
        FPanel.Swatches[target] = TSwatchState{!bothZero && !IsNoColor(color), color, false};
    }

    const std::array<std::int32_t, NumberBoxCount> numbers{shown.ContextNum, shown.Scope, shown.Priority};
    for (int box = 0; box < NumberBoxCount; ++box)
        FPanel.Numbers[box] = TNumberBoxState{std::to_string(numbers[box]), false, false};

    FPanel.LabelCursor = shown.Cursor;
    // -1 when the cursor has no name in the table or the name is not among FCursorNames.
    FPanel.CursorIndex = -1;
    if (const auto name = CursorToIdent(shown.Cursor)) {
        const auto it = std::find(FCursorNames.begin(), FCursorNames.end(), *name);
        if (it != FCursorNames.end())
            FPanel.CursorIndex = static_cast<int>(it - FCursorNames.begin());
    }
    FPanel.CursorGrey = false;

    if (SelectedCount() > 1) {
        // Each selected entry, the shown one included, is compared with the shown entry; any
        // difference greys that control.
        for (int i = FirstSelected(); i >= 0; i = NextSelected(i)) {
            const TKeyEditInfo& other = FEntries[static_cast<std::size_t>(i)];
            for (int box = 0; box < OptionBoxCount; ++box)
                if (FPanel.Checks[box] != TCheckState::Grayed &&
                    (FPanel.Checks[box] == TCheckState::Checked) != BoxValue(other, static_cast<TOptionBox>(box)))
                    FPanel.Checks[box] = TCheckState::Grayed;
            for (int target = 0; target < ColorTargetCount; ++target) {
                TSwatchState& swatch = FPanel.Swatches[target];
                // A differing colour shows its swatch hatched, even when the shown entry has no
                // colour.
                if (swatch.Color != ColorOf(other, static_cast<TColorTarget>(target))) {
                    swatch.Visible = true;
                    swatch.Hatched = true;
                }
            }
            FPanel.Numbers[nbContext].Grey |= other.ContextNum != shown.ContextNum;
            FPanel.Numbers[nbScope].Grey |= other.Scope != shown.Scope;
            FPanel.Numbers[nbPriority].Grey |= other.Priority != shown.Priority;
            FPanel.CursorGrey |= other.Cursor != shown.Cursor;
            // Compared with the shown entry's position index stored in PosIndex.
            FPanel.PosGrey |= PosIndexOf(other.Options) != FPanel.PosIndex;
        }
    }
    for (int target = 0; target < ColorTargetCount; ++target)
        FPanel.ClearVisible[target] = FPanel.Swatches[target].Visible;
}

// ---- Texts

bool TKeysEditorModel::BeginEdit(int index)
{
    if (FReadOnly || index < 0 || index >= Count())
        return false;
    // Kept so EndEdit can tell whether the text changed.
    FOldCaption = FItems[static_cast<std::size_t>(index)].Caption;
    if (FMode == TEditMode::Keywords)
        return true;
    // Start-stop keys are asked for in two input boxes; false tells the caller not to open
    // in-place editing.
    AskStartStopKeys(index);
    return false;
}

void TKeysEditorModel::EndEdit(int index, const std::string& text)
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Confirming the unchanged text does not mark the session modified.
    if (text != FOldCaption)
        FModified = true;
    FHintVisible = true;
    FItems[static_cast<std::size_t>(index)].Caption = text;
    InvalidatePanel();
}

void TKeysEditorModel::AskStartStopKeys(int index)
{
    TListItem& item = FItems[static_cast<std::size_t>(index)];
    // The second question comes whether the first was answered or not.
    for (std::string* key : {&item.Start, &item.Stop}) {
        std::string value = *key;
        const char* prompt = key == &item.Start ? Msg::AskStartKey : Msg::AskStopKey;
        // Cancelling or answering with the same key leaves both the key and FModified as they
        // were.
        if (FPrompts.InputQuery(Msg::StartStopQuestionTitle, prompt, value) && value != *key) {
            *key = std::move(value);
            FModified = true;
        }
    }
    InvalidatePanel();
}

int TKeysEditorModel::F2Target() const noexcept
{
    // -1 when read-only, so F2 starts no edit.
    return FReadOnly ? -1 : FFocused;
}

// ---- List commands

int TKeysEditorModel::InsertClick(bool add)
{
    if (FReadOnly)
        return -1;
    // Adding puts the entry at the end; inserting puts it at the focused item, or at 0 without
    // focus.
    const int position = add ? Count() : std::max(FFocused, 0);
    FEntries.insert(FEntries.begin() + position, NewKeyEditInfo());
    FItems.insert(FItems.begin() + position, TListItem{});
    // The selected items from position on moved one down.
    std::vector<int> moved(FSelection.lower_bound(position), FSelection.end());
    FSelection.erase(FSelection.lower_bound(position), FSelection.end());
    for (const int index : moved)
        FSelection.insert(FSelection.end(), index + 1);
    if (FFocused >= position && !add)
        ++FFocused;
    InvalidatePanel();
    if (FMode == TEditMode::StartStop) {
        FOldCaption.clear();
        // A new start-stop entry asks for its keys at once; FOldCaption is cleared for the new
        // item.
        AskStartStopKeys(position);
    }
    FListHasFocus = true;
    return position;
}

void TKeysEditorModel::DeleteClick()
{
    if (FReadOnly || SelectedCount() == 0)
        return;
    int focused = FFocused;
    // Kept items are compacted toward the front in one pass; kept is the next free slot.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const int index = static_cast<int>(i);
        if (FItems[i].Selected) {
            if (index == FFocused)
                focused = -1;
            else if (index < FFocused && focused >= 0)
                --focused;
            continue;
        }
        if (kept != i) {
            FItems[kept] = std::move(FItems[i]);
            // Entries move with their items so both vectors stay parallel.
            FEntries[kept] = FEntries[i];
        }
        ++kept;
    }
    FItems.resize(kept);
    FEntries.resize(kept);
    FSelection.clear(); // every selected item is gone
    FFocused = focused;
    FModified = true;
    FDeleteEnabled = false;
    InvalidatePanel();
}

void TKeysEditorModel::MoveClick(bool up)
{
    // The focused item moves, otherwise the lowest selected one.
    const int from = FFocused >= 0 ? FFocused : FirstSelected();
    if (from < 0)
        return;
    const int to = up ? from - 1 : from + 1;
    // Moving the first item up or the last one down does nothing.
    if (to < 0 || to >= Count())
        return;
    SwapItems(from, to);
    FModified = true;
    InvalidatePanel();
    // After the swap the moved item is the only selection and has focus.
    SelectOnly(to);
}

void TKeysEditorModel::SwapItems(int from, int to)
{
    // The selection is cleared first, so Selected flags need not be swapped; MoveClick selects the
    // target afterwards.
    SetAllSelected(false);
    auto& a = FItems[static_cast<std::size_t>(from)];
    auto& b = FItems[static_cast<std::size_t>(to)];
    std::swap(a.Caption, b.Caption);
    std::swap(a.Start, b.Start);
    std::swap(a.Stop, b.Stop);
    std::swap(FEntries[static_cast<std::size_t>(from)], FEntries[static_cast<std::size_t>(to)]);
}

// ---- Options panel commands

void TKeysEditorModel::ClickCheckBox(TOptionBox box)
{
    TCheckState& state = FPanel.Checks[box];
    // A greyed box becomes checked on a click, as an unchecked one does.
    state = state == TCheckState::Checked ? TCheckState::Unchecked : TCheckState::Checked;
    ChkBxClick();
}

void TKeysEditorModel::SetCheckBox(TOptionBox box, bool checked)
{
    FPanel.Checks[box] = checked ? TCheckState::Checked : TCheckState::Unchecked;
    ChkBxClick();
}

void TKeysEditorModel::ChkBxClick()
{
    // Changes arriving while FUpdatingPanel is set are not written to entries.
    if (FUpdatingPanel)
        return;
    FModified = true;
    ForEachSelected([this](TKeyEditInfo& info) {
        // Grey boxes leave each entry's own bit; every other box writes its state into every
        // selected entry.
        for (int box = 0; box < OptionBoxCount; ++box)
            if (FPanel.Checks[box] != TCheckState::Grayed)
                SetBoxValue(info, static_cast<TOptionBox>(box), FPanel.Checks[box] == TCheckState::Checked);
    });
}

void TKeysEditorModel::ColorButtonClick(TColorTarget target)
{
    const TSwatchState& swatch = FPanel.Swatches[target];
    // A hidden swatch opens the chooser on 0 rather than on a no-colour value.
    if (const auto color = FPrompts.ChooseColor(swatch.Visible ? swatch.Color : 0))
        ApplyColor(target, *color);
}

void TKeysEditorModel::ApplyColor(TColorTarget target, TColor color)
{
    FModified = true;
    FPanel.ClearVisible[target] = true;
    FPanel.Swatches[target] = TSwatchState{true, color, false};
    ForEachSelected([&](TKeyEditInfo& info) { ColorOf(info, target) = color; });
}

void TKeysEditorModel::ClearColorClick(TColorTarget target)
{
    FModified = true;
    FPanel.Swatches[target].Visible = false;
    FPanel.ClearVisible[target] = false;
    // clDefault counts as no colour in IsNoColor, so the swatch stays hidden on the next fill.
    ForEachSelected([&](TKeyEditInfo& info) { ColorOf(info, target) = clDefault; });
}

void TKeysEditorModel::TypeNumber(TNumberBox box, const std::string& text)
{
    FPanel.Numbers[box].Text = text;
    // The text is only stored in the box; entries change when LeaveNumberBox accepts it.
    FPanel.Numbers[box].Modified = true;
}

bool TKeysEditorModel::LeaveNumberBox(TNumberBox box)
{
    TNumberBoxState& state = FPanel.Numbers[box];
    // An untouched box is accepted without storing anything.
    if (!state.Modified)
        return true;
    // The value will go to every selected entry, so the box is no longer grey.
    state.Grey = false;
    state.Modified = false;
    FModified = true;
    std::int32_t value = 0;
    try {
        value = ReduceTo16Bits(StrToInt(state.Text));
    } catch (const EConvertError& e) {
        FPrompts.ShowError(e.what());
        // On a text that is not a number the error is shown, false is returned and no entry
        // changes.
        return false;
    }
    ForEachSelected([&](TKeyEditInfo& info) { NumberOf(info, box) = value; });
    // The box shows what was stored: 70000 is kept as 4464.
    state.Text = std::to_string(value);
    return true;
}

void TKeysEditorModel::ChooseCursor(int nameIndex)
{
    if (FUpdatingPanel || nameIndex < 0 || nameIndex >= static_cast<int>(FCursorNames.size()))
        return;
    FModified = true;
    FPanel.CursorGrey = false;
    FPanel.CursorIndex = nameIndex;
    // A name taken from FCursorNames should be in the table; 0 is used if it is not.
    const std::int16_t cursor = IdentToCursor(FCursorNames[static_cast<std::size_t>(nameIndex)]).value_or(0);
    FPanel.LabelCursor = cursor;
    ForEachSelected([cursor](TKeyEditInfo& info) { info.Cursor = cursor; });
}

void TKeysEditorModel::ChoosePosition(int index)
{
    if (FUpdatingPanel)
        return;
    FModified = true;
    FPanel.PosGrey = false;
    FPanel.PosIndex = index;
    // Only the position bits change; match case and whole words are kept by SetPosIndex.
    ForEachSelected([index](TKeyEditInfo& info) { SetPosIndex(info.Options, index); });
}

// ---- Write-back

void TKeysEditorModel::FillList(TKeywordList& list) const
{
    const TStrings::UpdateScope bracket(list);
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TKeyEditInfo& info = FEntries[i];
        // AddKeyword returns the new entry's index, used to set the scope and priority it takes no
        // parameters for.
        const int index = list.AddKeyword(FItems[i].Caption, info.Options, info.Style, info.ContextNum, info.Cursor,
                                          info.Background, info.Foreground);
        TKeyInfoLen& entry = *list.KeyList()[static_cast<std::size_t>(index)];
        entry.Scope = info.Scope;
        entry.Priority = info.Priority;
    }
}

std::vector<int> TKeysEditorModel::FillList(TStartStopKeyList& list) const
{
    std::vector<int> itemOfEntry;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        // Items without a start key give no entry, so entry and item indices can differ;
        // itemOfEntry records the item of each entry.
        if (FItems[i].Start.empty())
            continue;
        const TKeyEditInfo& info = FEntries[i];
        const int index = list.AddKey(FItems[i].Start, FItems[i].Stop, info.Options, info.Style, info.ContextNum,
                                      info.Cursor, info.Background, info.Foreground, (info.Flags & ParEnd) != 0);
        StartStopInfo& entry = *list.ItemPtr(index);
        entry.Scope = info.Scope;
        entry.Priority = info.Priority;
        // The flags are replaced whole, after AddKey took only the ParEnd bit.
        entry.Flags = info.Flags;
        itemOfEntry.push_back(static_cast<int>(i));
    }
    return itemOfEntry;
}

void TKeysEditorModel::CopyTo(TKeywordList& list) const
{
    // Cleared first so the list ends up holding exactly the working copy.
    list.Clear();
    FillList(list);
}

void TKeysEditorModel::CopyTo(TStartStopKeyList& list) const
{
    list.Clear();
    (void)FillList(list);
}

bool TKeysEditorModel::WriteBack(TKeywordList& list) const
{
    // Unmodified sessions, or a list of the other kind, leave the list untouched and return false.
    if (!FModified || FMode != TEditMode::Keywords)
        return false;
    CopyTo(list);
    return true;
}

bool TKeysEditorModel::WriteBack(TStartStopKeyList& list) const
{
    if (!FModified || FMode != TEditMode::StartStop)
        return false;
    CopyTo(list);
    return true;
}

bool EditExtKeywordList(TKeywordList& list, bool extended, bool editable, TKeyEditorPrompts& prompts,
                        const TRunKeysEditor& run)
{
    TKeysEditorModel model(list, extended, editable, prompts);
    model.FormShow();
    // The list is written back only when the dialog closed with OK and the session was modified.
    return run(model) == TModalResult::mrOk && model.WriteBack(list);
}

bool EditExtStartStopList(TStartStopKeyList& list, bool extended, TKeyEditorPrompts& prompts, const TRunKeysEditor& run)
{
    TKeysEditorModel model(list, extended, prompts);
    model.FormShow();
    return run(model) == TModalResult::mrOk && model.WriteBack(list);
}

} // namespace Lexigraf
