// ReriRiziView.h - the editor widget: paints the paragraphs and runs of one TReriRizi and edits it.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Bookmarks.h"
#include "app/EditHistory.h"
#include "platform/ForeignChars.h"

class QTimer;

namespace Lexigraf {

class TReriRizi;
struct DynInfo;
struct TextEdit;

// Editor options, combined as bits.
enum TpmOption : unsigned {
    pmoPutExtraSpaces = 1,     // the caret may stand beyond a line's end; typing there pads with spaces
    pmoWrapCaret = 2,          // Left and Right go on across paragraph ends
    pmoInsertKeyActive = 4,    // the Insert key toggles insert and overwrite mode
    pmoWideOverwriteCaret = 8, // in overwrite mode the caret is as wide as the character under it
    pmoAutoScrollBars = 16,
};
using TpmOptions = unsigned;
inline constexpr TpmOptions DefaultOptions =
    pmoPutExtraSpaces | pmoWrapCaret | pmoInsertKeyActive | pmoWideOverwriteCaret | pmoAutoScrollBars;
// Tab, line feed, carriage return, then a space and the punctuation that ends a word.
inline constexpr std::string_view DefaultSeparators = "\t\n\r $%&(),./:;<=>[]{}";

// One line per paragraph, no wrapping. The view keeps the caret, the selection and measured widths; every
// colour and font style it shows comes from the model's runs at paint time.
class TReriRiziView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TReriRiziView(QWidget* parent = nullptr);
    ~TReriRiziView() override;

    // Not owned. The view takes the model's OnRunsChanged and leaves it empty when it lets the model go
    // (another model, nullptr, or the view's end). The caret goes to the text start.
    void SetModel(TReriRizi* model);
    [[nodiscard]] TReriRizi* Model() const noexcept { return FModel; }

    [[nodiscard]] TpmOptions Options() const noexcept { return FOptions; }
    void SetOptions(TpmOptions options);
    [[nodiscard]] bool InsertMode() const noexcept { return FInsertMode; }
    void SetInsertMode(bool insert);
    // Bytes that end words for Ctrl+Left/Right and double-click.
    [[nodiscard]] const std::string& Separators() const noexcept { return FSeparators; }
    void SetSeparators(std::string_view separators);

    // Used by runs with the AltFont style bit; the widget's font serves all other text.
    [[nodiscard]] const QFont& AltFont() const noexcept { return FAltFont; }
    void SetAltFont(const QFont& font);

    // Absolute positions: a paragraph end counts as one position. The selection lies between anchor and caret.
    [[nodiscard]] std::int64_t CaretPos() const noexcept { return FCaret; }
    [[nodiscard]] std::int64_t AnchorPos() const noexcept { return FAnchor; }
    // Clamped to the text; keepAnchor extends the selection. Scrolls the caret into view.
    void SetCaretPos(std::int64_t position, bool keepAnchor = false);
    void SelectAll();
    [[nodiscard]] bool HasSelection() const noexcept { return FCaret != FAnchor; }
    [[nodiscard]] std::int64_t SelectionStart() const noexcept;
    [[nodiscard]] std::int64_t SelectionEnd() const noexcept;
    // Paragraph ends as CR LF.
    [[nodiscard]] std::string SelectedText() const;
    // Columns beyond its paragraph's end where the caret stands (pmoPutExtraSpaces, after a click there).
    [[nodiscard]] int ExtraSpaces() const noexcept { return FExtraSpaces; }
    // The word (bytes between Separators) at position, or the separator there.
    void SelectWordAt(std::int64_t position);

    // Undo takes back the last step (consecutive typing is one step), Redo applies it again; each edit
    // goes to the model, which re-scans what it reaches. Both do nothing when there is no step.
    // SetModel starts an empty history; edits made to the model elsewhere are not in it.
    void Undo();
    void Redo();
    [[nodiscard]] bool CanUndo() const noexcept { return FHistory.CanUndo(); }
    [[nodiscard]] bool CanRedo() const noexcept { return FHistory.CanRedo(); }

    // Bookmarks 0-9 follow their paragraphs through edits; SetModel clears them.
    [[nodiscard]] const Bookmarks& Marks() const noexcept { return FBookmarks; }
    void ToggleBookmark(int number, int par);
    // The caret to the start of bookmark number's paragraph; nothing when it is not set.
    void GotoBookmark(int number);

    // Geometry in viewport coordinates; the vertical scroll bar counts paragraphs.
    [[nodiscard]] int LineHeight() const noexcept { return FLineHeight; }
    [[nodiscard]] int FirstVisiblePar() const;
    // Paragraphs from FirstVisiblePar that show at least in part.
    [[nodiscard]] int VisibleParCount() const;
    [[nodiscard]] int ParTop(int index) const;
    // The caret as it is drawn: 1 pixel wide, or in overwrite mode with pmoWideOverwriteCaret as wide as
    // the character under it.
    [[nodiscard]] QRect CaretRect() const;
    // The caret's rectangle at position: 1 pixel wide, one line high. This and PositionAt scan the model up
    // to the paragraph they measure (widths depend on its runs), so they raise what a scan raises.
    [[nodiscard]] QRect PositionRect(std::int64_t position) const;
    // The position nearest to point; above or below the text gives the first or last paragraph.
    [[nodiscard]] std::int64_t PositionAt(QPoint point) const;
    // The position of the character drawn at point; nothing beside or beyond a paragraph's characters.
    [[nodiscard]] std::optional<std::int64_t> CharPosAt(QPoint point) const;

    // position..position+length as shown: paragraph ends as CR LF, kept characters in place of their "?".
    [[nodiscard]] QString ShownText(std::int64_t position, std::int64_t length) const;
    // The character typed or read at position that the code page has no byte for; the text holds "?" there.
    [[nodiscard]] std::optional<char32_t> ForeignCharAt(std::int64_t position) const { return FForeign.At(position); }
    // The characters of a text just given to the model (SetModel forgets those of the text before).
    void SetForeignChars(ForeignChars chars);

    // Text in the code page, paragraph ends as LF, with the characters it holds as "?".
    struct TypedText {
        std::string Bytes;
        std::vector<ForeignChar> Chars;
    };

    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Scrolled, resized or edited: the paragraphs beside the view or their places may have changed.
    void ViewChanged();

protected:
    bool event(QEvent* event) override;
    // Ctrl held while the mouse rests over a character: why it looks as it does, as a tooltip.
    bool viewportEvent(QEvent* event) override;
    // The explanation of the character under point (viewport coordinates) as a tooltip; hidden off the text.
    void ShowExplanation(QPoint point, QPoint globalPoint);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Dead keys and compose sequences arrive as committed text; the view shows no preedit text.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // How a stretch of text shows: font slot (style bits 0-3, plus 16 for the alternate font) and the
    // colours of its own, invalid where the view's colours apply.
    struct TextLook {
        int Font = 0;
        QColor Foreground;
        QColor Background;
    };
    struct ParPlace {
        int Index;
        int Offset;
    };

    void RunsChanged(int firstPar, int lastPar);
    // Paragraphs came or went: scroll range, gutter.
    void LinesChanged();
    void UpdatePars(int firstPar, int lastPar);
    void RebuildFonts();
    [[nodiscard]] qreal Advance(int font, unsigned char byte) const;
    [[nodiscard]] qreal TabEnd(qreal x) const noexcept;
    [[nodiscard]] TextLook LookOf(const DynInfo& run) const;
    // Scans paragraph index when needed, then calls f(offset, byte, look, x, advance) for each byte with its
    // x from the text's left edge; returns the x of the paragraph end.
    template <typename F>
    qreal WalkParagraph(int index, F&& f) const;
    [[nodiscard]] qreal OffsetX(int index, int offset) const;
    [[nodiscard]] int OffsetAtX(int index, qreal x) const;
    [[nodiscard]] ParPlace PlaceOf(std::int64_t position) const;
    [[nodiscard]] int FullLines() const noexcept;
    [[nodiscard]] int TextLeft() const;

    void ScanForPaint(int lastPar);
    void PaintLine(QPainter& painter, int index, int top, std::int64_t parStart);
    void PaintMark(QPainter& painter, QRectF cell, unsigned char byte, const QColor& colour) const;
    void PaintParEnd(QPainter& painter, QRectF cell, bool last, bool selected) const;
    void PaintRightMargin(QPainter& painter) const;
    void PaintCaret(QPainter& painter) const;

    void UpdateScrollBars();
    void GrowWidth(qreal width);
    void EnsureCaretVisible();
    // Deletes the selection and inserts bytes (line ends split paragraphs); the caret ends after them.
    // Typed text overwrites in overwrite mode and joins the typing step before it; text put where the caret
    // stands beyond a paragraph's end is padded with spaces up to it.
    // caretBefore: where undo puts the caret back, when not where it is now.
    void ReplaceSelection(TypedText text, bool typed = false, std::optional<CaretState> caretBefore = std::nullopt);
    // Applies edit to the model, moves the bookmarks and the kept characters, and adds chars (offsets from
    // the edit's position); returns the positions its Insert took.
    std::int64_t ApplyToModel(const TextEdit& edit, const std::vector<ForeignChar>& chars);
    void ReplayStep(const EditStep& step, bool backward);
    void MoveVertically(int lines, bool keepAnchor);
    [[nodiscard]] bool IsSeparator(unsigned char byte) const noexcept { return FSeparatorTable[byte]; }
    [[nodiscard]] std::int64_t WordLeft(std::int64_t position) const;
    [[nodiscard]] std::int64_t WordRight(std::int64_t position) const;
    [[nodiscard]] qreal CaretX() const;
    bool EditKey(QKeyEvent* event);
    bool BookmarkKey(QKeyEvent* event);
    bool MoveKey(QKeyEvent* event);
    void UpdatePointer(QPoint point);
    void RestartBlink();
    void Copy() const;
    void Paste();

    TReriRizi* FModel = nullptr;
    TpmOptions FOptions = DefaultOptions;
    bool FInsertMode = true;
    std::string FSeparators;
    std::array<bool, 256> FSeparatorTable{};
    EditHistory FHistory;
    Bookmarks FBookmarks;
    ForeignChars FForeign;
    QTimer* FBlink;
    bool FCaretShown = true;
    int FExtraSpaces = 0;
    int FShownParCount = 0;
    std::int64_t FCaret = 0;
    std::int64_t FAnchor = 0;
    qreal FDesiredX = -1; // kept across Up/Down/PageUp/PageDown; -1 when the caret's own x counts
    QFont FAltFont;
    std::array<QFont, 32> FFonts;
    std::vector<QFontMetricsF> FMetrics;
    // Advance of each byte per font slot, measured on first use; a negative entry is not measured yet.
    mutable std::array<std::array<qreal, 256>, 32> FAdvances{};
    int FLineHeight = 1;
    int FAscent = 0;
    qreal FTabWidth = 8;
    qreal FCharWidth = 1;
    qreal FMaxWidth = 0; // the widest paragraph measured so far
    bool FPainting = false;
    bool FScanFailed = false; // a paint's scan raised; paints skip scanning until the runs change
    bool FRangePending = false;
};

} // namespace Lexigraf
