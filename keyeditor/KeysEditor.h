// KeysEditor.h - the keyword editor dialog without its widgets: working copy, selection, options panel and
// file commands. The Qt dialog shows this model and forwards every user action to one command of it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "keyeditor/KeyEditInfo.h"
#include "keyeditor/EditorPrompts.h"

namespace Lexigraf {

class TKeywordList;
class TStartStopKeyList;

namespace Msg {
inline constexpr const char* KeywordsEditorCaption = "Keywords editor";
inline constexpr const char* StartStopEditorCaption = "Start-Stop keys Editor";
inline constexpr const char* ExtendedPrefix = "Extended ";
inline constexpr const char* KeywordsTitle = "Keywords";
inline constexpr const char* KeywordOptionsCaption = "Options for selected keywords";
inline constexpr const char* StartStopOptionsCaption = "Options for selected start-stop keys";
inline constexpr const char* EditHint = "Click on a selected item to edit it, or press F2 to edit the focused one";
inline constexpr const char* StartStopQuestionTitle = "Start-Stop key Editor";
inline constexpr const char* AskStartKey = "Enter the new start key";
inline constexpr const char* AskStopKey = "Enter the new stop key";
inline constexpr const char* TextFileFilter = "Ini files (*.ini)|*.ini|Text files (*.txt)|*.txt|All files|*.*";
inline constexpr const char* BinaryFileFilter = "Binary files (*.kbn)|*.kbn|All files|*.*";
inline constexpr const char* HelpKeyword = "Keywords editor";
} // namespace Msg

enum class TEditMode { Keywords, StartStop };

enum class TCheckState { Unchecked, Checked, Grayed };

// The panel's check boxes in reading order.
enum TOptionBox {
    obMatchCase,
    obWholeWords,
    obCrossPar,
    obBold,
    obItalic,
    obUnderline,
    obStrikeOut,
    obAltFont,
    obHighlight,
    obEndAtDel,
    obCollapsible,
    OptionBoxCount
};

enum TNumberBox { nbContext, nbScope, nbPriority, NumberBoxCount };

enum TColorTarget { ctForeground, ctBackground, ColorTargetCount };

enum TMenuItem {
    miLoadList,
    miLoadListDefText,
    miLoadListDefBin,
    miSaveList,
    miSaveListDefText,
    miSaveListDefBin,
    MenuItemCount
};

// One row of the list: the keyword, or in start-stop mode an empty text and the two keys.
struct TListItem {
    std::string Caption;
    std::string Start;
    std::string Stop;
    bool Selected = false;
};

struct TSwatchState {
    bool Visible = false;
    TColor Color = 0;
    bool Hatched = false; // the selected entries disagree; Color is the shown entry's
};

struct TNumberBoxState {
    std::string Text;
    bool Grey = false;
    bool Modified = false; // changed by the user since the last refresh
};

// What the options group shows. Between refreshes it holds what the user last set.
struct TOptionsPanel {
    bool Enabled = false;
    bool CaptionGrey = true;
    std::array<TCheckState, OptionBoxCount> Checks{};
    int PosIndex = 0;
    bool PosGrey = false;
    std::array<TSwatchState, ColorTargetCount> Swatches{};
    std::array<bool, ColorTargetCount> ClearVisible{};
    std::array<TNumberBoxState, NumberBoxCount> Numbers{};
    int CursorIndex = -1; // into CursorNames(); -1 when the pointer has no name
    bool CursorGrey = false;
    std::int16_t LabelCursor = 0;
};

// One editor session on a copy of a list. Nothing here touches the list until WriteBack.
class TKeysEditorModel {
public:
    // The working copy of every entry; the list is only read.
    TKeysEditorModel(const TKeywordList& list, bool extended, bool editable, TKeyEditorPrompts& prompts);
    TKeysEditorModel(const TStartStopKeyList& list, bool extended, TKeyEditorPrompts& prompts);
    ~TKeysEditorModel();
    TKeysEditorModel(const TKeysEditorModel&) = delete;
    TKeysEditorModel& operator=(const TKeysEditorModel&) = delete;

    // ---- Modes and the window's fixed look
    [[nodiscard]] TEditMode Mode() const noexcept { return FMode; }
    [[nodiscard]] bool Extended() const noexcept { return FExtended; }
    // Keyword mode opened not editable: no text edits, no insert or delete, no matching options.
    [[nodiscard]] bool ReadOnly() const noexcept { return FReadOnly; }
    [[nodiscard]] bool ReportStyle() const noexcept { return FMode == TEditMode::StartStop; }
    [[nodiscard]] std::string Caption() const;
    [[nodiscard]] std::string TitleCaption() const;   // the list group's caption
    [[nodiscard]] std::string OptionsCaption() const; // the options group's caption
    [[nodiscard]] int ClientHeight() const noexcept { return FExtended ? 522 : 421; }
    [[nodiscard]] int OptionsHeight() const noexcept { return FExtended ? 249 : 153; }
    [[nodiscard]] bool MenuVisible() const noexcept;
    [[nodiscard]] bool MenuItemVisible(TMenuItem item) const noexcept;
    // Check boxes shown in start-stop mode only (CrossPar, EndAtDel, Collapsible; the last two need Extended).
    [[nodiscard]] bool OptionBoxVisible(TOptionBox box) const noexcept;

    // ---- Working copy: FEntries[i] belongs to Items()[i] at all times
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
    [[nodiscard]] const std::vector<TListItem>& Items() const noexcept { return FItems; }
    [[nodiscard]] const std::vector<TKeyEditInfo>& Entries() const noexcept { return FEntries; }
    [[nodiscard]] bool Modified() const noexcept { return FModified; }
    [[nodiscard]] const std::string& OldCaption() const noexcept { return FOldCaption; }

    // ---- Selection and focus (each is a change notification: the panel is refreshed before the next paint)
    [[nodiscard]] int Focused() const noexcept { return FFocused; }
    void SetFocused(int index);
    void SetSelected(int index, bool selected);
    void SelectOnly(int index);
    void SetAllSelected(bool selected);
    [[nodiscard]] int SelectedCount() const noexcept;
    // The first selected item after index; -1 when none.
    [[nodiscard]] int NextSelected(int index) const noexcept;
    // The first selected item; -1 when none.
    [[nodiscard]] int FirstSelected() const noexcept;
    // The list gains or loses the keyboard focus.
    void ListEnter();
    void ListExit();

    // ---- Refresh, done before the list is next drawn when something changed
    [[nodiscard]] bool PanelValid() const noexcept { return FPanelValid; }
    void RefreshIfNeeded();
    void UpdateOptionsPanel();
    [[nodiscard]] const TOptionsPanel& Panel() const noexcept { return FPanel; }
    [[nodiscard]] const std::string& SelCountLabel() const noexcept { return FSelCountLabel; }
    [[nodiscard]] bool DeleteEnabled() const noexcept { return FDeleteEnabled; }
    [[nodiscard]] bool HintVisible() const noexcept { return FHintVisible; }
    // While set, the panel handlers that filling the controls fires return at once.
    [[nodiscard]] bool UpdatingPanel() const noexcept { return FUpdatingPanel; }
    class PanelFill {
    public:
        explicit PanelFill(TKeysEditorModel& model) : FModel(model), FWas(model.FUpdatingPanel)
        {
            model.FUpdatingPanel = true;
        }
        ~PanelFill() { FModel.FUpdatingPanel = FWas; }
        PanelFill(const PanelFill&) = delete;
        PanelFill& operator=(const PanelFill&) = delete;

    private:
        TKeysEditorModel& FModel;
        bool FWas;
    };

    // ---- Showing
    void FormShow();

    // ---- Texts
    // Editing of item index begins (a click on a selected item, or F2). Keyword mode: keeps the text in
    // OldCaption and returns true, the in-place editor may open. Start-stop mode: asks for both keys and
    // returns false. Read-only: false.
    [[nodiscard]] bool BeginEdit(int index);
    // The in-place editor was accepted with text.
    void EndEdit(int index, const std::string& text);
    // The item F2 edits: the focused one; -1 when none or read-only.
    [[nodiscard]] int F2Target() const noexcept;

    // ---- The list commands
    // Insert (before the focused item, at the top without one) or Add (at the end). Returns the new item's
    // index; in start-stop mode both keys have been asked for, in keyword mode the caller opens the
    // in-place editor on it. Does not set Modified. Not allowed read-only: returns -1.
    int InsertClick(bool add);
    // Deletes every selected item.
    void DeleteClick();
    // Moves the focused item (else the first selected) one place; it is then the only one selected.
    void MoveClick(bool up);
    void SwapItems(int from, int to);

    // ---- The options panel's commands
    // A click: a mixed or unchecked box becomes checked, a checked one unchecked. Then ChkBxClick.
    void ClickCheckBox(TOptionBox box);
    // Sets a box as the user would reach that state, then ChkBxClick.
    void SetCheckBox(TOptionBox box, bool checked);
    // Writes every box not mixed into every selected entry.
    void ChkBxClick();
    void ColorButtonClick(TColorTarget target);
    // For callers that already have the colour (a script): as if the chooser returned it.
    void ApplyColor(TColorTarget target, TColor color);
    void ClearColorClick(TColorTarget target);
    // The user typed into a number box.
    void TypeNumber(TNumberBox box, const std::string& text);
    // The focus leaves a number box. False when its text is no whole number: the error was shown,
    // no record changed, and the focus belongs back in the box.
    [[nodiscard]] bool LeaveNumberBox(TNumberBox box);
    [[nodiscard]] const std::vector<std::string>& CursorNames() const noexcept { return FCursorNames; }
    void AddCursorName(const std::string& name);
    // A pointer name chosen in the box, by its index in CursorNames().
    void ChooseCursor(int nameIndex);
    // A choice in the positional dependency group (0 none .. 3 start of paragraph).
    void ChoosePosition(int index);

    // ---- File menu (each command asks for the file through the prompts; errors are raised)
    void LoadListText();
    void LoadListDef(bool binary);
    void SaveListText() const;
    void SaveListDef(bool binary) const;

    // ---- Closing with OK: rebuilds the list from the working copy when something changed.
    // Returns false, and leaves the list alone, when nothing changed.
    [[nodiscard]] bool WriteBack(TKeywordList& list) const;
    [[nodiscard]] bool WriteBack(TStartStopKeyList& list) const;
    // Replaces list's entries by the working copy as it is now, changed or not (the dialog's preview).
    void CopyTo(TKeywordList& list) const;
    void CopyTo(TStartStopKeyList& list) const;
    // Changes whenever a command may have changed the working copy; a preview compares it.
    [[nodiscard]] std::uint64_t Revision() const noexcept { return FRevision; }

private:
    void FormCreate();
    void InvalidatePanel() noexcept
    {
        FPanelValid = false;
        ++FRevision;
    }
    void AppendEntry(const TKeyEditInfo& info, TListItem item);
    void AskStartStopKeys(int index);
    void FillAttributePart();
    [[nodiscard]] int ShownItem() const noexcept;
    template <typename Apply>
    void ForEachSelected(Apply&& apply);
    void FillList(TKeywordList& list) const;
    // Returns for every entry of list the item it came from (items with an empty start key are left out).
    std::vector<int> FillList(TStartStopKeyList& list) const;

    TKeyEditorPrompts& FPrompts;
    TEditMode FMode;
    bool FExtended;
    bool FReadOnly;
    std::vector<TKeyEditInfo> FEntries;
    std::vector<TListItem> FItems;
    // The indexes of the items whose Selected is set, so a command costs what it selects, not the list.
    std::set<int> FSelection;
    int FFocused = -1;
    bool FListHasFocus = false;
    bool FModified = false;
    std::string FOldCaption;
    bool FPanelValid = false;
    bool FUpdatingPanel = false;
    std::uint64_t FRevision = 0;
    TOptionsPanel FPanel;
    std::string FSelCountLabel;
    bool FDeleteEnabled = false;
    bool FHintVisible = false;
    std::vector<std::string> FCursorNames;
    // The edited list's class: temporary lists of the file commands are made by it.
    std::function<std::unique_ptr<TKeywordList>()> FKeywordListClass;
    std::function<std::unique_ptr<TStartStopKeyList>()> FStartStopListClass;
};

// How a modal run of the dialog ended.
enum class TModalResult { mrOk, mrCancel };
using TRunKeysEditor = std::function<TModalResult(TKeysEditorModel&)>;

// Open a session on the list, run it, and on OK after a change rebuild the list; true exactly then.
bool EditExtKeywordList(TKeywordList& list, bool extended, bool editable, TKeyEditorPrompts& prompts,
                        const TRunKeysEditor& run);
bool EditExtStartStopList(TStartStopKeyList& list, bool extended, TKeyEditorPrompts& prompts,
                          const TRunKeysEditor& run);

// Both lists into the INI file's "Keywords" and "Sections" sections by the same safe save as "Save list and
// attributes (text)", the file's other sections kept. Returns the warning to show when some entry will not
// read back as saved, else an empty text.
[[nodiscard]] std::string SaveListsToIni(const std::string& fileName, const TKeywordList& keywords,
                                         const TStartStopKeyList& startStopKeys);

} // namespace Lexigraf
