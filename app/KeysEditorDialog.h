// KeysEditorDialog.h - the keyword editor dialog: the widgets over a TKeysEditorModel. Every handler calls
// one command of the model and then shows what the model says; the widgets decide nothing.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "app/DialogServices.h"
#include "keyeditor/KeysEditor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace Lexigraf {

class TExtKeywordList;
class TExtStartStopList;
class TReriRiziView;
class TQtEditorPrompts;
struct MainChain;

class TDlgExtKeysEditor : public QDialog {
    Q_OBJECT

public:
    // preview, when given, is the main window's chain: its text and its other list feed the preview pane.
    TDlgExtKeysEditor(TKeysEditorModel& model, const MainChain* preview, QWidget* parent = nullptr);
    ~TDlgExtKeysEditor() override;

    [[nodiscard]] TKeysEditorModel& Model() noexcept { return FModel; }

    // The components, named as in the design.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mnuFile = nullptr;
    std::array<QAction*, MenuItemCount> MenuItems{};
    QGroupBox* gbTitle = nullptr;
    QLabel* lblSelCount = nullptr;
    QTreeWidget* lvKeys = nullptr;
    QLabel* LblHint = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnHelp = nullptr;
    QCheckBox* chkPreview = nullptr;
    QGroupBox* gbOptions = nullptr;
    std::array<QCheckBox*, OptionBoxCount> CheckBoxes{};
    std::array<QLineEdit*, NumberBoxCount> NumberBoxes{};
    QLabel* LblMouse = nullptr;
    QComboBox* cbCursors = nullptr;
    std::array<QPushButton*, ColorTargetCount> ColorButtons{};
    std::array<QFrame*, ColorTargetCount> Swatches{}; // properties "color" (QColor) and "hatched" (bool)
    std::array<QPushButton*, ColorTargetCount> ClearButtons{};
    QWidget* panExtended = nullptr;
    QLabel* LblEscape = nullptr;
    QLineEdit* EdEscape = nullptr; // one character; empty for no escape
    QGroupBox* rgPosInfo = nullptr;
    QButtonGroup* PosButtons = nullptr;
    TReriRiziView* PreviewView = nullptr;

    // Brings the widgets in line with the model: items, selection, panel, enabled and visible states.
    void ShowModel();
    // What the list does before it paints: the deferred panel refresh.
    void ListWndProc();
    // The preview pane shows the working copy as it is now; cheap when nothing changed.
    void UpdatePreview();
    void SetPreviewVisible(bool visible);

    // Tests and the screenshot drive the dialog without a modal loop: the hook, when set, replaces exec().
    using RunHook = std::function<int(TDlgExtKeysEditor&)>;
    static RunHook SetRunHook(RunHook hook);
    int Run();

private:
    void BuildList();
    void BuildButtons();
    void BuildOptions();
    void BuildMenu();
    void ApplyModes();
    void SyncItems();
    void ShowPanel();
    void FocusEnteredList(bool entered);
    void SelectionChangedByUser();
    // A command that may change the items, and one that changes only records and the panel.
    template <typename Command>
    void Handle(Command&& command);
    template <typename Command>
    void HandlePanel(Command&& command);
    void btnInsertClick(bool add);
    void EdContextExit(TNumberBox box);
    void Accept();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TKeysEditorModel& FModel;
    const MainChain* FPreviewSource;
    std::unique_ptr<MainChain> FPreview;
    std::uint64_t FPreviewRevision = ~std::uint64_t(0);
    int FMenuHeight = 0;
    bool FSyncing = false;
};


// The entry functions the main window calls: a modal dialog on a working copy of the list; true when it was
// closed with OK after a change, the list then rebuilt. preview is the window's chain for the preview pane.
bool EditExtKeywordList(TKeywordList& List, bool Extended, bool Editable, const MainChain* preview = nullptr,
                        QWidget* parent = nullptr);
bool EditExtStartStopList(TStartStopKeyList& List, bool Extended, const MainChain* preview = nullptr,
                          QWidget* parent = nullptr);

} // namespace Lexigraf
