// KeysEditorDialog.cpp - the keyword editor dialog's widgets, laid out as designed, over the editor model.
#include "app/KeysEditorDialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "app/Application.h"
#include "app/DialogServices.h"
#include "app/PointerShapes.h"
#include "app/ReriRiziView.h"
#include "app/SampleText.h"
#include "highlight/MainChain.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// The dialog's window colour, painted because autoFillBackground is set.
const QColor BackgroundColor(153, 221, 215);
// The text colour for captions and values that stand for a mixed selection.
const QColor GreyText(128, 128, 128);
// Fixed width of the dialog; the menu bar, the options group and the preview view are all sized
// from it.
constexpr int DialogWidth = 464;
constexpr int OptionsTop = 264;
// Height added to the dialog when the preview shows; the view itself is 4 pixels shorter.
constexpr int PreviewHeight = 124;
// Lines of text copied into the preview model; the rest is cut off in SetPreviewVisible.
constexpr int PreviewLines = 12;
constexpr const char* HelpHint = "Click on this button for help with this window.\\nWorks only if ReriRizi help is "
                                 "installed in your environment\\n  (see Installation topic in help file)";

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Sizes are in pixels, not points, so text keeps to the pixel geometry the widgets are laid out
// with.
QFont PixelFont(const char* family, int pixelSize)
{
    QFont font(Latin(family));
    font.setPixelSize(pixelSize);
    return font;
}

// All three text roles are set so labels, line edits, buttons and check boxes alike take the
// colour.
void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// A check box with three states whose click only checks or unchecks: the mixed state is the refresh's.
class TOptionCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt's tristate cycle would go Unchecked, PartiallyChecked, Checked. Here Checked goes to
    // Unchecked and anything else goes to Checked, so clicking a mixed box checks it.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// A filled shape: solid in its colour, or cross-hatched over it when the selected entries disagree.
class TColorSwatch final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // The colour and hatching come from dynamic properties that ShowPanel sets. No valid colour
    // paints white, and the border rect is shrunk by one pixel so its right and bottom lines stay
    // inside.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor color = property("color").value<QColor>();
        painter.fillRect(rect(), color.isValid() ? color : QColor(Qt::white));
        if (property("hatched").toBool())
            painter.fillRect(rect(), QBrush(Qt::black, Qt::DiagCrossPattern));
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The list: in-place editing opens only when the model lets an edit begin; an accepted edit goes back to it.
class TKeysListView final : public QTreeWidget {
public:
    // Asked with the row; an empty function refuses every in-place edit.
    std::function<bool(int)> BeginEdit;

    using QTreeWidget::QTreeWidget;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // Only a trigger the list accepts, or AllEditTriggers from editItem, on a valid index
        // while not already editing, asks the model; every other case goes to Qt unchanged.
        const bool asked = trigger == AllEditTriggers || (editTriggers() & trigger) != 0;
        if (!asked || !index.isValid() || state() == EditingState)
            return QTreeWidget::edit(index, trigger, event);
        bool allowed = false;
        // If BeginEdit throws, the error is shown and allowed stays false, so no editor opens.
        RunHandler([&] { allowed = BeginEdit && BeginEdit(index.row()); });
        return allowed && QTreeWidget::edit(index, trigger, event);
    }
};

class TKeyItemDelegate final : public QStyledItemDelegate {
public:
    std::function<void(int, const QString&)> Edited;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class is not called, so nothing is written into the item model; the text goes only
    // to Edited, and the dialog then writes back the model's own caption.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && Edited)
            Edited(index.row(), line->text());
    }
};

// One hook shared by every dialog; while it is empty, Run falls back to exec.
TDlgExtKeysEditor::RunHook& InstalledRunHook()
{
    static TDlgExtKeysEditor::RunHook hook;
    return hook;
}

} // namespace

// ---- The dialog

TDlgExtKeysEditor::TDlgExtKeysEditor(TKeysEditorModel& model, const MainChain* preview, QWidget* parent)
    : QDialog(parent), FModel(model), FPreviewSource(preview)
{
    setObjectName(QStringLiteral("DlgExtKeysEditor"));
    // Fixed border, no system menu: the title bar has no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QtFromCodePage(FModel.Caption()));
    // A 14-pixel Arial, to match the fixed pixel geometry of every widget.
    setFont(PixelFont("Arial", 14));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BackgroundColor);
    setPalette(palette);
    setAutoFillBackground(true);

    // BuildMenu goes first because it sets FMenuHeight, which every later offset uses; ApplyModes
    // needs the widgets that BuildList, BuildButtons and BuildOptions create.
    BuildMenu();
    BuildList();
    BuildButtons();
    BuildOptions();
    ApplyModes();

    // Tab order: the list, then the buttons and the preview box, then the options in reading
    // order.
    setTabOrder(lvKeys, OKBtn);
    QWidget* previous = OKBtn;
    for (QWidget* next : std::initializer_list<QWidget*>{CancelBtn, btnInsert, btnAdd, BtnDelete, btnMoveUp,
                                                         btnMoveDown, btnHelp, chkPreview}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : std::initializer_list<QWidget*>{CheckBoxes[obMatchCase],
                                                         CheckBoxes[obWholeWords],
                                                         CheckBoxes[obCrossPar],
                                                         CheckBoxes[obBold],
                                                         CheckBoxes[obItalic],
                                                         CheckBoxes[obUnderline],
                                                         CheckBoxes[obStrikeOut],
                                                         CheckBoxes[obAltFont],
                                                         CheckBoxes[obHighlight],
                                                         NumberBoxes[nbContext],
                                                         cbCursors,
                                                         ColorButtons[ctForeground],
                                                         ClearButtons[ctForeground],
                                                         ColorButtons[ctBackground],
                                                         ClearButtons[ctBackground],
                                                         NumberBoxes[nbScope],
                                                         NumberBoxes[nbPriority],
                                                         rgPosInfo,
                                                         CheckBoxes[obEndAtDel],
                                                         CheckBoxes[obCollapsible]}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // Fills the list and the panel from the model once every widget exists.
    ShowModel();
    lvKeys->setFocus();
}

TDlgExtKeysEditor::~TDlgExtKeysEditor()
{
    // FPreview, a member, is destroyed before QWidget's destructor deletes the child view, so the
    // view is first detached from FPreview's text.
    if (PreviewView != nullptr)
        PreviewView->SetModel(nullptr);
}

void TDlgExtKeysEditor::BuildMenu()
{
    // Without a menu, no bar is built and FMenuHeight keeps its initial value, so everything moves
    // up.
    if (!FModel.MenuVisible())
        return;
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    mnuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    struct Item {
        TMenuItem Id;
        const char* Name;
        const char* Caption;
    };
    const Item items[] = {
        {miLoadList, "mnuLoadList", "&Load list (text)..."},
        {miLoadListDefText, "mnuLoadListDefText", "Load list and attributes (text)..."},
        {miLoadListDefBin, "mnuLoadListDefBin", "Load list and attributes (binary)..."},
        {miSaveList, "mnuSaveList", "Save list (text)..."},
        {miSaveListDefText, "mnuSaveListDefText", "Save list and attributes (text)..."},
        {miSaveListDefBin, "mnuSaveListDefBin", "Save list and attributes (binary)..."},
    };
    for (const Item& item : items) {
        // The separator goes in before the first save item, between the load and save groups.
        if (item.Id == miSaveList)
            mnuFile->addSeparator()->setObjectName(QStringLiteral("N1"));
        QAction* action = mnuFile->addAction(Latin(item.Caption));
        action->setObjectName(Latin(item.Name));
        // Hidden items are still created and stored so the connections below always have an
        // action.
        action->setVisible(FModel.MenuItemVisible(item.Id));
        MenuItems[item.Id] = action;
    }
    const auto items_ = MenuItems;
    // Loading can change the whole list, so it refreshes through Handle; saving leaves the list as
    // it was, so HandlePanel refreshes only the panel and preview.
    connect(items_[miLoadList], &QAction::triggered, this, [this] { Handle([this] { FModel.LoadListText(); }); });
    connect(items_[miLoadListDefText], &QAction::triggered, this,
            [this] { Handle([this] { FModel.LoadListDef(false); }); });
    connect(items_[miLoadListDefBin], &QAction::triggered, this,
            [this] { Handle([this] { FModel.LoadListDef(true); }); });
    connect(items_[miSaveList], &QAction::triggered, this, [this] { HandlePanel([this] { FModel.SaveListText(); }); });
    connect(items_[miSaveListDefText], &QAction::triggered, this,
            [this] { HandlePanel([this] { FModel.SaveListDef(false); }); });
    connect(items_[miSaveListDefBin], &QAction::triggered, this,
            [this] { HandlePanel([this] { FModel.SaveListDef(true); }); });
    // The bar's hinted height becomes the offset for all the widgets beneath it.
    FMenuHeight = MainMenu1->sizeHint().height();
    MainMenu1->setGeometry(0, 0, DialogWidth, FMenuHeight);
}

void TDlgExtKeysEditor::BuildList()
{
    const int top = FMenuHeight;
    gbTitle = new QGroupBox(QtFromCodePage(FModel.TitleCaption()), this);
    gbTitle->setObjectName(QStringLiteral("gbTitle"));
    gbTitle->setGeometry(8, top + 4, 352, 228);
    lblSelCount = new QLabel(gbTitle);
    lblSelCount->setObjectName(QStringLiteral("lblSelCount"));
    // Everything right of the group's title, so "19999 of 20000 selected" is never cut.
    const int labelLeft = gbTitle->fontMetrics().horizontalAdvance(gbTitle->title()) + 16;
    // Example: a title 100 pixels wide puts the label at 116, which leaves it 228 pixels.
    lblSelCount->setGeometry(labelLeft, 2, 344 - labelLeft, 18);
    lblSelCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* list = new TKeysListView(gbTitle);
    lvKeys = list;
    lvKeys->setObjectName(QStringLiteral("lvKeys"));
    lvKeys->setGeometry(8, 22, 336, 198);
    lvKeys->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvKeys->setRootIsDecorated(false);
    lvKeys->setUniformRowHeights(true);
    // Editing opens on a click on an already selected row or on the platform edit key, and only on
    // rows SyncItems made editable.
    lvKeys->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    list->BeginEdit = [this](int row) {
        const bool allowed = FModel.BeginEdit(row);
        // A refused edit may have come with questions that changed the keys, so the whole list is
        // shown again.
        if (!allowed)
            ShowModel(); // the start-stop questions may have changed the keys
        return allowed;
    };
    auto* delegate = new TKeyItemDelegate(lvKeys);
    delegate->Edited = [this](int row, const QString& text) {
        // Whether EndEdit throws or rejects the text, the row is then given the model's caption,
        // so the list never keeps text the model did not take.
        RunHandler([&] { FModel.EndEdit(row, CodePageFromQt(text)); });
        if (QTreeWidgetItem* item = lvKeys->topLevelItem(row))
            item->setText(0, QtFromCodePage(FModel.Items()[static_cast<std::size_t>(row)].Caption));
        ShowPanel();
        UpdatePreview();
    };
    lvKeys->setItemDelegate(delegate);
    if (FModel.ReportStyle()) {
        lvKeys->setColumnCount(3);
        lvKeys->setHeaderLabels({QString(), QStringLiteral("Start"), QStringLiteral("Stop")});
        lvKeys->header()->setStretchLastSection(false);
        // The minimum section size is lowered so the 5-pixel first column is not widened back to
        // Qt's default minimum.
        lvKeys->header()->setMinimumSectionSize(5);
        lvKeys->setColumnWidth(0, 5);
        lvKeys->setColumnWidth(1, 150);
        lvKeys->setColumnWidth(2, 150);
        lvKeys->headerItem()->setTextAlignment(1, Qt::AlignCenter);
        lvKeys->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    } else {
        lvKeys->setColumnCount(1);
        lvKeys->setHeaderHidden(true);
    }
    // Both selection and current-row changes report to the model; SelectionChangedByUser ignores
    // them while SyncItems is setting them.
    connect(lvKeys->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChangedByUser(); });
    connect(lvKeys->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChangedByUser(); });
    // The list is watched for focus changes and its viewport for paints; eventFilter handles both.
    lvKeys->installEventFilter(this);
    lvKeys->viewport()->installEventFilter(this);

    LblHint = new QLabel(Latin(Msg::EditHint), this);
    LblHint->setObjectName(QStringLiteral("LblHint"));
    LblHint->setGeometry(8, top + 234, 352, 28);
    LblHint->setWordWrap(true);
    LblHint->setAlignment(Qt::AlignCenter);
    LblHint->setAutoFillBackground(true);
    QPalette hint = LblHint->palette();
    // The hint takes the tooltip colours of the current palette.
    hint.setColor(QPalette::Window, hint.color(QPalette::ToolTipBase));
    hint.setColor(QPalette::WindowText, hint.color(QPalette::ToolTipText));
    LblHint->setPalette(hint);
    LblHint->setFont(PixelFont("Arial", 11));

    const auto shortcut = [this](QKeySequence keys, auto command) {
        // WidgetShortcut fires only while the list itself has focus, so Insert and Delete typed
        // into the option boxes stay ordinary keys.
        auto* action = new QShortcut(keys, lvKeys, nullptr, nullptr, Qt::WidgetShortcut);
        connect(action, &QShortcut::activated, this, command);
    };
    shortcut(QKeySequence(Qt::Key_Insert), [this] { btnInsertClick(false); });
    shortcut(QKeySequence(Qt::Key_Delete), [this] { Handle([this] { FModel.DeleteClick(); }); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { Handle([this] { FModel.MoveClick(true); }); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { Handle([this] { FModel.MoveClick(false); }); });
}

void TDlgExtKeysEditor::BuildButtons()
{
    const int top = FMenuHeight;
    const auto button = [this](const char* name, const QString& caption, QRect bounds) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(Latin(name));
        b->setGeometry(bounds);
        // With autoDefault off, a focused button never takes over Enter, which stays with OK.
        b->setAutoDefault(false);
        return b;
    };
    OKBtn = button("OKBtn", QStringLiteral("OK"), QRect(368, top + 8, 88, 28));
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), QRect(368, top + 40, 88, 28));
    btnInsert = button("btnInsert", QStringLiteral("Insert"), QRect(368, top + 80, 88, 28));
    btnAdd = button("btnAdd", QStringLiteral("Add"), QRect(368, top + 112, 88, 28));
    BtnDelete = button("BtnDelete", QStringLiteral("Delete"), QRect(368, top + 144, 88, 28));
    // Stays disabled until ShowPanel enables it from the model.
    BtnDelete->setEnabled(false);
    btnMoveUp = button("btnMoveUp", QString(QChar(0x25B2)), QRect(368, top + 180, 42, 28));
    btnMoveUp->setToolTip(QStringLiteral("Move up"));
    btnMoveUp->setFlat(true);
    btnMoveDown = button("btnMoveDown", QString(QChar(0x25BC)), QRect(414, top + 180, 42, 28));
    btnMoveDown->setToolTip(QStringLiteral("Move down"));
    btnMoveDown->setFlat(true);
    btnHelp = button("btnHelp", QStringLiteral("&Help"), QRect(368, top + 212, 88, 28));
    btnHelp->setToolTip(Latin(HelpHint));
    chkPreview = new QCheckBox(QStringLiteral("Pre&view"), this);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    chkPreview->setGeometry(368, top + 242, 88, 20);

    // OK runs Accept, which first checks a number still being typed; Cancel closes the dialog
    // straight away.
    connect(OKBtn, &QPushButton::clicked, this, [this] { Accept(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(false); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnInsertClick(true); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { Handle([this] { FModel.DeleteClick(); }); });
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { Handle([this] { FModel.MoveClick(true); }); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { Handle([this] { FModel.MoveClick(false); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { Dialogs().ShowHelp(this, Latin(Msg::HelpKeyword)); });
    connect(chkPreview, &QCheckBox::toggled, this, [this](bool on) { SetPreviewVisible(on); });
}

void TDlgExtKeysEditor::BuildOptions()
{
    gbOptions = new QGroupBox(QtFromCodePage(FModel.OptionsCaption()), this);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    gbOptions->setGeometry(4, FMenuHeight + OptionsTop, 456, FModel.OptionsHeight());

    struct Box {
        TOptionBox Id;
        const char* Name;
        const char* Caption;
        QRect Bounds;
        bool OnExtended;
    };
    const Box boxes[] = {
        {obMatchCase, "ChkBMatchCase", " &Match case", QRect(10, 22, 150, 20), false},
        {obWholeWords, "ChkBWholeWords", " &Whole words only", QRect(10, 44, 150, 20), false},
        {obCrossPar, "ChkBCrossPar", "&Cross paragraphs", QRect(10, 66, 150, 20), false},
        {obBold, "ChkBBold", " &Bold", QRect(180, 22, 115, 20), false},
        {obItalic, "ChkBItalic", " &Italic", QRect(180, 44, 115, 20), false},
        {obUnderline, "ChkBUnderline", " &Underline", QRect(180, 66, 115, 20), false},
        {obStrikeOut, "ChkBStrikeOut", " &Strike out", QRect(300, 22, 150, 20), false},
        {obAltFont, "ChkBAltFont", " &Alternate font", QRect(300, 44, 150, 20), false},
        {obHighlight, "ChkBHighlight", " &Highlight", QRect(300, 66, 110, 20), false},
        {obEndAtDel, "cbEndAtDel", "End at delimiter", QRect(306, 40, 145, 20), true},
        {obCollapsible, "cbCollapsible", "Collapsible", QRect(306, 64, 145, 20), true},
        // Below the designed controls, in the row the extended start-stop editor adds.
        {obContinueAtEscape, "cbContinueAtEscape", "Continue at escape", QRect(10, 100, 180, 20), true},
    };
    panExtended = new QWidget(gbOptions);
    panExtended->setObjectName(QStringLiteral("panExtended"));
    // The extended controls start at y 150 in the group, and the panel grows by the row the escape
    // controls need.
    panExtended->setGeometry(0, 150, 456, 98 + FModel.EscapeRowHeight());
    for (const Box& box : boxes) {
        auto* check = new TOptionCheckBox(Latin(box.Caption), box.OnExtended ? panExtended : gbOptions);
        check->setObjectName(Latin(box.Name));
        // Tristate, so a box can show Qt::PartiallyChecked when the selected entries disagree.
        check->setTristate(true);
        check->setGeometry(box.Bounds);
        CheckBoxes[box.Id] = check;
        const TOptionBox id = box.Id;
        // clicked comes only from the user, after nextCheckState, so the state read here is the
        // new one; ShowPanel's own changes do not reach the model.
        connect(check, &QCheckBox::clicked, this, [this, id, check] {
            HandlePanel([&] { FModel.SetCheckBox(id, check->checkState() == Qt::Checked); });
        });
    }
    // Each style box shows its own style, starting from the box's current font.
    QFont font = CheckBoxes[obBold]->font();
    font.setBold(true);
    CheckBoxes[obBold]->setFont(font);
    font = CheckBoxes[obItalic]->font();
    font.setItalic(true);
    CheckBoxes[obItalic]->setFont(font);
    font = CheckBoxes[obUnderline]->font();
    font.setUnderline(true);
    CheckBoxes[obUnderline]->setFont(font);
    font = CheckBoxes[obStrikeOut]->font();
    font.setStrikeOut(true);
    CheckBoxes[obStrikeOut]->setFont(font);
    CheckBoxes[obAltFont]->setFont(PixelFont("Courier New", 14));
    CheckBoxes[obHighlight]->setAutoFillBackground(true);
    QPalette highlight = CheckBoxes[obHighlight]->palette();
    highlight.setColor(QPalette::Window, Qt::yellow);
    highlight.setColor(QPalette::WindowText, Qt::blue);
    CheckBoxes[obHighlight]->setPalette(highlight);

    struct Number {
        TNumberBox Id;
        const char* LabelName;
        const char* Caption;
        const char* Name;
        QWidget* Parent;
        QRect LabelBounds, Bounds;
    };
    const Number numbers[] = {
        {nbContext, "Label1", "Context &number", "EdContext", gbOptions, QRect(10, 96, 116, 20),
         QRect(128, 94, 50, 22)},
        {nbScope, "Label2", "S&cope ", "EdScope", panExtended, QRect(10, 8, 50, 20), QRect(64, 6, 50, 22)},
        {nbPriority, "Label3", "Priority &level", "EdPriority", panExtended, QRect(128, 8, 100, 20),
         QRect(230, 6, 50, 22)},
    };
    for (const Number& number : numbers) {
        auto* label = new QLabel(Latin(number.Caption), number.Parent);
        label->setObjectName(Latin(number.LabelName));
        label->setGeometry(number.LabelBounds);
        auto* edit = new QLineEdit(number.Parent);
        edit->setObjectName(Latin(number.Name));
        edit->setGeometry(number.Bounds);
        label->setBuddy(edit);
        NumberBoxes[number.Id] = edit;
        const TNumberBox id = number.Id;
        // textEdited comes only from typing, not from setText. Each keystroke goes to the model,
        // and the value is checked when the box loses focus.
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { FModel.TypeNumber(id, CodePageFromQt(text)); });
        // The filter sees this box's FocusOut and passes it to EdContextExit.
        edit->installEventFilter(this);
    }

    // In the added row, beside Continue at escape; the box takes one character.
    LblEscape = new QLabel(QStringLiteral("Escape charac&ter"), panExtended);
    LblEscape->setObjectName(QStringLiteral("LblEscape"));
    LblEscape->setGeometry(200, 100, 128, 20);
    EdEscape = new QLineEdit(panExtended);
    EdEscape->setObjectName(QStringLiteral("EdEscape"));
    EdEscape->setGeometry(330, 98, 60, 22);
    // A length of 2 lets one more character be typed into a full box. With "a" held, typing "b"
    // after it gives "ab" with the cursor at 2, so 1 is taken; typing before it gives "ba" with
    // the cursor at 1, so 0 is taken.
    EdEscape->setMaxLength(2);
    LblEscape->setBuddy(EdEscape);
    connect(EdEscape, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A character typed into the full box takes the place of the one there.
        const int typed = std::max(EdEscape->cursorPosition() - 1, 0);
        const std::string bytes = CodePageFromQt(text.size() > 1 ? text.mid(typed, 1) : text);
        // An emptied box sends escape byte 0; a character the code page writes as several bytes
        // sends only the first.
        HandlePanel([&] { FModel.ChooseEscape(bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0])); });
    });

    LblMouse = new QLabel(QStringLiteral("Mouse &pointer"), gbOptions);
    LblMouse->setObjectName(QStringLiteral("LblMouse"));
    LblMouse->setGeometry(10, 124, 116, 20);
    cbCursors = new QComboBox(gbOptions);
    cbCursors->setObjectName(QStringLiteral("cbCursors"));
    // Editable, so setEditText can blank the text for a mixed selection; NoInsert keeps typed text
    // out of the item list.
    cbCursors->setEditable(true);
    cbCursors->setInsertPolicy(QComboBox::NoInsert);
    cbCursors->setGeometry(128, 122, 126, 22);
    for (const std::string& name : FModel.CursorNames())
        cbCursors->addItem(QtFromCodePage(name));
    LblMouse->setBuddy(cbCursors);
    // activated comes only from the user's choice, not from setCurrentIndex in ShowPanel.
    connect(cbCursors, &QComboBox::activated, this,
            [this](int index) { HandlePanel([&] { FModel.ChooseCursor(index); }); });

    const char* colorNames[][3] = {{"BtnForegnd", "ShpForegnd", "btnClearForeground"},
                                   {"BtnBackgnd", "ShpBackgnd", "btnClearBackground"}};
    const char* colorCaptions[] = {"For&eground...", "Back&ground..."};
    for (int target = 0; target < ColorTargetCount; ++target) {
        // Foreground row at y 92, background at 118.
        const int y = 92 + 26 * target;
        auto* chooser = new QPushButton(Latin(colorCaptions[target]), gbOptions);
        chooser->setObjectName(Latin(colorNames[target][0]));
        chooser->setGeometry(262, y, 100, 24);
        chooser->setAutoDefault(false);
        auto* swatch = new TColorSwatch(gbOptions);
        swatch->setObjectName(Latin(colorNames[target][1]));
        swatch->setGeometry(366, y + 2, 32, 20);
        auto* clear = new QPushButton(QStringLiteral("Clear"), gbOptions);
        clear->setObjectName(Latin(colorNames[target][2]));
        clear->setGeometry(402, y, 48, 24);
        clear->setAutoDefault(false);
        ColorButtons[target] = chooser;
        Swatches[target] = swatch;
        ClearButtons[target] = clear;
        const auto id = static_cast<TColorTarget>(target);
        connect(chooser, &QPushButton::clicked, this,
                [this, id] { HandlePanel([&] { FModel.ColorButtonClick(id); }); });
        connect(clear, &QPushButton::clicked, this, [this, id] { HandlePanel([&] { FModel.ClearColorClick(id); }); });
    }

    rgPosInfo = new QGroupBox(QStringLiteral(" Positional dependency "), panExtended);
    rgPosInfo->setObjectName(QStringLiteral("rgPosInfo"));
    rgPosInfo->setGeometry(10, 32, 292, 62);
    PosButtons = new QButtonGroup(rgPosInfo);
    const char* positions[] = {"None", "First word of paragraph", "First non blank item", "Start of paragraph"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(Latin(positions[i]), rgPosInfo);
        radio->setFont(PixelFont("Arial", 11));
        // Buttons 0 and 1 fill the left column and 2 and 3 the right, at rows 18 and 38; the
        // button id is the index handed to ChoosePosition.
        radio->setGeometry(i < 2 ? 6 : 160, 18 + 20 * (i % 2), i < 2 ? 154 : 130, 20);
        PosButtons->addButton(radio, i);
    }
    connect(PosButtons, &QButtonGroup::idClicked, this,
            [this](int index) { HandlePanel([&] { FModel.ChoosePosition(index); }); });
}

void TDlgExtKeysEditor::ApplyModes()
{
    for (int box = 0; box < OptionBoxCount; ++box)
        CheckBoxes[box]->setVisible(FModel.OptionBoxVisible(static_cast<TOptionBox>(box)));
    // The extended panel and the escape row show only in the modes the model reports.
    panExtended->setVisible(FModel.Extended());
    LblEscape->setVisible(FModel.EscapeVisible());
    EdEscape->setVisible(FModel.EscapeVisible());
    // Read-only turns off the list-changing buttons, the hint and in-place naming, and disables
    // the listed editors.
    if (FModel.ReadOnly()) {
        btnInsert->setEnabled(false);
        btnAdd->setEnabled(false);
        BtnDelete->setEnabled(false);
        LblHint->hide();
        for (QWidget* control :
             std::initializer_list<QWidget*>{CheckBoxes[obMatchCase], CheckBoxes[obWholeWords], NumberBoxes[nbContext],
                                             NumberBoxes[nbScope], NumberBoxes[nbPriority], rgPosInfo})
            control->setEnabled(false);
        lvKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The height is the menu plus the model's client height; SetPreviewVisible adds the preview to
    // it.
    setFixedSize(DialogWidth, FMenuHeight + FModel.ClientHeight());
}

template <typename Command>
void TDlgExtKeysEditor::Handle(Command&& command)
{
    // The refresh runs even after an exception, so the dialog shows whatever the command left in
    // the model.
    RunHandler(command);
    ShowModel();
}

template <typename Command>
void TDlgExtKeysEditor::HandlePanel(Command&& command)
{
    // For commands that leave the list's rows alone, only the panel and the preview are refreshed.
    RunHandler(command);
    ShowPanel();
    UpdatePreview();
}

void TDlgExtKeysEditor::btnInsertClick(bool add)
{
    // Stays -1 when nothing was inserted or InsertClick threw, which skips selecting and naming.
    int position = -1;
    RunHandler([&] {
        position = FModel.InsertClick(add);
        // The new entry is the one being named, so it is the one the panel edits.
        if (position >= 0)
            FModel.SelectOnly(position);
    });
    ShowModel();
    lvKeys->setFocus();
    // Only the one-column style names in place; report-style rows are never editable.
    if (position >= 0 && !FModel.ReportStyle())
        lvKeys->editItem(lvKeys->topLevelItem(position), 0);
}

void TDlgExtKeysEditor::EdContextExit(TNumberBox box)
{
    bool accepted = true;
    RunHandler([&] { accepted = FModel.LeaveNumberBox(box); });
    if (!accepted)
        QTimer::singleShot(0, NumberBoxes[box], [edit = NumberBoxes[box]] { edit->setFocus(); });
    ShowPanel();
    UpdatePreview();
}

void TDlgExtKeysEditor::Accept()
{
    // A number typed and confirmed with Enter never left its box.
    for (int box = 0; box < NumberBoxCount; ++box) {
        // Only a focused box holding unconfirmed typing is checked; a refused value keeps the
        // dialog open.
        if (NumberBoxes[box]->hasFocus() && FModel.Panel().Numbers[box].Modified) {
            bool accepted = true;
            RunHandler([&] { accepted = FModel.LeaveNumberBox(static_cast<TNumberBox>(box)); });
            if (!accepted)
                return;
        }
    }
    accept();
}

// ---- Showing the model

void TDlgExtKeysEditor::ShowModel()
{
    // The list goes first because the panel reflects the selection it sets.
    SyncItems();
    ShowPanel();
    UpdatePreview();
}

void TDlgExtKeysEditor::SyncItems()
{
    // The selection model's signals stay on: the tree widget keeps its items' selected flags through them.
    FSyncing = true;
    // Blocks the tree widget's own signals only; the selection model's still fire and are turned
    // away by FSyncing.
    const QSignalBlocker blockList(lvKeys);
    const auto& items = FModel.Items();
    // Retyping an item keeps the rows; only a change of their number rebuilds them.
    if (lvKeys->topLevelItemCount() != FModel.Count()) {
        lvKeys->clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(FModel.Count());
        for (int i = 0; i < FModel.Count(); ++i) {
            auto* row = new QTreeWidgetItem();
            if (!FModel.ReportStyle() && !FModel.ReadOnly())
                row->setFlags(row->flags() | Qt::ItemIsEditable);
            row->setTextAlignment(1, Qt::AlignCenter);
            row->setTextAlignment(2, Qt::AlignCenter);
            rows.append(row);
        }
        lvKeys->addTopLevelItems(rows);
    }
    QItemSelection selection;
    for (int i = 0; i < FModel.Count(); ++i) {
        QTreeWidgetItem* row = lvKeys->topLevelItem(i);
        const TListItem& item = items[static_cast<std::size_t>(i)];
        row->setText(0, QtFromCodePage(item.Caption));
        if (FModel.ReportStyle()) {
            row->setText(1, QtFromCodePage(item.Start));
            row->setText(2, QtFromCodePage(item.Stop));
        }
        if (item.Selected) {
            const QModelIndex index = lvKeys->model()->index(i, 0);
            selection.select(index, index);
        }
    }
    // One ClearAndSelect replaces the whole selection with the model's, emitting one change
    // instead of one per row.
    lvKeys->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex current = FModel.Focused() >= 0 ? lvKeys->model()->index(FModel.Focused(), 0) : QModelIndex();
    // NoUpdate moves the current row without touching the selection; -1 from the model leaves no
    // current row.
    lvKeys->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    FSyncing = false;
    // The repaint runs ListWndProc through the event filter, which refreshes the panel if it is
    // out of date.
    lvKeys->viewport()->update();
}

void TDlgExtKeysEditor::SelectionChangedByUser()
{
    if (FSyncing)
        return;
    // The selection model is what the list shows; read its ranges, not item by item.
    FModel.SetAllSelected(false);
    for (const QItemSelectionRange& range : lvKeys->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            FModel.SetSelected(row, true);
    const QModelIndex current = lvKeys->currentIndex();
    FModel.SetFocused(current.isValid() ? current.row() : -1);
    // The refresh waits for the list's next paint, so a burst of changes costs one.
    lvKeys->viewport()->update();
}

void TDlgExtKeysEditor::ListWndProc()
{
    // The panel is rebuilt only when the model has marked it invalid, so a paint with no change
    // costs nothing.
    if (!FModel.PanelValid()) {
        FModel.UpdateOptionsPanel();
        ShowPanel();
    }
}

void TDlgExtKeysEditor::ShowPanel()
{
    const TKeysEditorModel::PanelFill filling(FModel);
    const TOptionsPanel& panel = FModel.Panel();
    lblSelCount->setText(QtFromCodePage(FModel.SelCountLabel()));
    BtnDelete->setEnabled(FModel.DeleteEnabled());
    LblHint->setVisible(FModel.HintVisible());
    gbOptions->setEnabled(panel.Enabled);
    SetTextColor(gbOptions, panel.CaptionGrey ? GreyText : QColor(Qt::black));
    // The direct children are set back to black so a grey group caption does not pass down through
    // palette inheritance; panExtended's controls are coloured further on.
    for (QWidget* child : gbOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != panExtended)
            SetTextColor(child, QColor(Qt::black));
    // A disabled panel keeps the values it last showed.
    if (!panel.Enabled)
        return;

    for (int box = 0; box < OptionBoxCount; ++box) {
        // Signals are blocked so setting the state from the model calls nothing connected to it.
        const QSignalBlocker block(CheckBoxes[box]);
        const TCheckState state = panel.Checks[box];
        CheckBoxes[box]->setCheckState(state == TCheckState::Checked  ? Qt::Checked
                                       : state == TCheckState::Grayed ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked);
    }
    // An index with no button, such as a negative one, changes no radio button.
    if (QAbstractButton* radio = PosButtons->button(panel.PosIndex)) {
        const QSignalBlocker block(PosButtons);
        radio->setChecked(true);
    }
    SetTextColor(rgPosInfo, panel.PosGrey ? GreyText : QColor(Qt::black));
    for (int target = 0; target < ColorTargetCount; ++target) {
        const TSwatchState& swatch = panel.Swatches[target];
        // Read back by TColorSwatch::paintEvent; update() repaints it with the new values.
        Swatches[target]->setProperty("color", ColorFromValue(swatch.Color));
        Swatches[target]->setProperty("hatched", swatch.Hatched);
        Swatches[target]->setVisible(swatch.Visible);
        Swatches[target]->update();
        ClearButtons[target]->setVisible(panel.ClearVisible[target]);
    }
    for (int box = 0; box < NumberBoxCount; ++box) {
        const QSignalBlocker block(NumberBoxes[box]);
        // A box with unconfirmed typing keeps the user's text; only its colour is refreshed.
        if (!panel.Numbers[box].Modified)
            NumberBoxes[box]->setText(QtFromCodePage(panel.Numbers[box].Text));
        SetTextColor(NumberBoxes[box], panel.Numbers[box].Grey ? GreyText : QColor(Qt::black));
    }
    {
        const QSignalBlocker block(EdEscape);
        EdEscape->setText(QtFromCodePage(panel.Escape.Text));
        // A mixed escape may show no character at all: say so where the character would be.
        EdEscape->setPlaceholderText(panel.Escape.Grey ? QStringLiteral("mixed") : QStringLiteral("none"));
        SetTextColor(EdEscape, panel.Escape.Grey ? GreyText : QColor(Qt::black));
    }
    {
        const QSignalBlocker block(cbCursors);
        // An index of -1 selects nothing, and the editable text is then blanked too.
        cbCursors->setCurrentIndex(panel.CursorIndex);
        if (panel.CursorIndex < 0)
            cbCursors->setEditText(QString());
    }
    SetTextColor(cbCursors, panel.CursorGrey ? GreyText : QColor(Qt::black));
    // The editable combo's line edit draws the text with its own palette, so it is coloured as
    // well.
    if (cbCursors->lineEdit() != nullptr)
        SetTextColor(cbCursors->lineEdit(), panel.CursorGrey ? GreyText : QColor(Qt::black));
    // Cursor 0 shows the arrow; any other value shows PointerShape's cursor over the label, as a
    // preview of the choice.
    LblMouse->setCursor(panel.LabelCursor == 0 ? Qt::ArrowCursor : PointerShape(panel.LabelCursor));
}

// ---- Focus, paint and number boxes

bool TDlgExtKeysEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvKeys->viewport() && event->type() == QEvent::Paint) {
        ListWndProc();
    } else if (watched == lvKeys && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        FocusEnteredList(event->type() == QEvent::FocusIn);
    } else if (event->type() == QEvent::FocusOut) {
        for (int box = 0; box < NumberBoxCount; ++box)
            if (watched == NumberBoxes[box])
                EdContextExit(static_cast<TNumberBox>(box));
    }
    // Every event is passed on; the filter only watches and never consumes one.
    return QDialog::eventFilter(watched, event);
}

void TDlgExtKeysEditor::FocusEnteredList(bool entered)
{
    if (entered)
        FModel.ListEnter();
    else
        FModel.ListExit();
    // The model decides the hint's visibility after each focus change.
    LblHint->setVisible(FModel.HintVisible());
}

// ---- Preview

void TDlgExtKeysEditor::SetPreviewVisible(bool visible)
{
    // The preview is built on first showing only; unticking it afterwards just hides it.
    if (visible && FPreview == nullptr) {
        FPreview = std::make_unique<MainChain>();
        std::string text = FPreviewSource != nullptr ? FPreviewSource->ReriRizi1.Text() : std::string(SampleText());
        // A few lines are enough to see a colour; the whole text would only cost time on each change.
        std::size_t end = 0;
        for (int line = 0; line < PreviewLines && end != std::string::npos; ++line)
            end = text.find('\n', end == 0 && line == 0 ? 0 : end + 1);
        if (end != std::string::npos)
            text.resize(end);
        if (FPreviewSource != nullptr) {
            // The other list comes from the window through the stream form, which carries every field.
            TMemoryStream keywords;
            TWriter keywordWriter(keywords);
            FPreviewSource->ExtHighlighter1.Keywords().WriteStrings(keywordWriter);
            keywords.Seek(0);
            TReader keywordReader(keywords);
            FPreview->ExtHighlighter1.Keywords().ReadStrings(keywordReader);
            TMemoryStream keys;
            TWriter keyWriter(keys);
            FPreviewSource->ExtHighlighter1.StartStopKeys().WriteKeys(keyWriter);
            keys.Seek(0);
            TReader keyReader(keys);
            FPreview->ExtHighlighter1.StartStopKeys().Clear();
            FPreview->ExtHighlighter1.StartStopKeys().ReadKeys(keyReader);
        }
        FPreview->ReriRizi1.SetText(text);
        PreviewView = new TReriRiziView(this);
        PreviewView->setObjectName(QStringLiteral("PreviewView"));
        // Placed below the client area and given no focus, so Tab never reaches it.
        PreviewView->setGeometry(4, FMenuHeight + FModel.ClientHeight(), DialogWidth - 8, PreviewHeight - 4);
        PreviewView->setFont(MonospaceFont("Courier New", 14));
        PreviewView->SetModel(&FPreview->ReriRizi1);
        PreviewView->setFocusPolicy(Qt::NoFocus);
    }
    if (PreviewView != nullptr)
        PreviewView->setVisible(visible);
    setFixedSize(DialogWidth, FMenuHeight + FModel.ClientHeight() + (visible ? PreviewHeight : 0));
    // Forces the next UpdatePreview to copy the lists, whatever revision it last copied.
    FPreviewRevision = ~std::uint64_t(0);
    UpdatePreview();
}

void TDlgExtKeysEditor::UpdatePreview()
{
    // Skipped while hidden or when the model's revision has not changed since the last copy.
    if (PreviewView == nullptr || !PreviewView->isVisible() || FModel.Revision() == FPreviewRevision)
        return;
    FPreviewRevision = FModel.Revision();
    // Only the list being edited is copied; the other keeps what was copied from the source
    // window.
    if (FModel.Mode() == TEditMode::Keywords)
        FModel.CopyTo(FPreview->ExtHighlighter1.Keywords());
    else
        FModel.CopyTo(FPreview->ExtHighlighter1.StartStopKeys());
    // The highlighting is reapplied with the new lists before the view repaints.
    FPreview->ReriRizi1.ReapplyLists();
    PreviewView->viewport()->update();
}

// ---- Running

TDlgExtKeysEditor::RunHook TDlgExtKeysEditor::SetRunHook(RunHook hook)
{
    // The hook is swapped and the previous one returned, so a caller can put it back.
    RunHook previous = std::move(InstalledRunHook());
    InstalledRunHook() = std::move(hook);
    return previous;
}

int TDlgExtKeysEditor::Run()
{
    // An installed hook replaces exec, and its result is taken as the dialog's result.
    if (const RunHook& hook = InstalledRunHook())
        return hook(*this);
    return exec();
}

namespace {

TRunKeysEditor DialogRunner(TQtEditorPrompts& prompts, const MainChain* preview, QWidget* parent)
{
    // prompts is held by reference and must outlive the runner; the EditExt functions below keep
    // both alive only for the call.
    return [&prompts, preview, parent](TKeysEditorModel& model) {
        TDlgExtKeysEditor dialog(model, preview, parent);
        // Questions asked while the dialog is open are parented to it, then handed back to the
        // original parent.
        prompts.SetParent(&dialog);
        const int result = dialog.Run();
        prompts.SetParent(parent);
        // Every result other than Accepted counts as mrCancel.
        return result == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
    };
}

} // namespace

bool EditExtKeywordList(TKeywordList& List, bool Extended, bool Editable, const MainChain* preview, QWidget* parent)
{
    TQtEditorPrompts prompts(parent);
    // prompts is both passed to the editor and captured by the runner, so the model's questions
    // and the dialog share one parent.
    return EditExtKeywordList(List, Extended, Editable, prompts, DialogRunner(prompts, preview, parent));
}

bool EditExtStartStopList(TStartStopKeyList& List, bool Extended, const MainChain* preview, QWidget* parent)
{
    TQtEditorPrompts prompts(parent);
    return EditExtStartStopList(List, Extended, prompts, DialogRunner(prompts, preview, parent));
}

} // namespace Lexigraf
