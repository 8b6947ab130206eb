// ReriRiziView.cpp - the editor view: its model, positions and geometry, scrolling, focus, mouse and the explanation
// tooltip; ViewPainting.cpp paints it, ViewEditing.cpp edits through it.
#include "app/ReriRiziView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QCursor>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/Application.h"
#include "app/PointerShapes.h"
#include "app/ViewText.h"
#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "editor/RunLook.h"
#include "editor/TextEdit.h"
#include "highlight/RunExplanation.h"
#include "keywords/KeyInfo.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// Pixels between the viewport's left edge and the text's first column. It is counted in TextLeft,
// in the horizontal scroll range, and in the caret rectangle when there is no model.
constexpr int LeftPadding = 2;

} // namespace

TReriRiziView::TReriRiziView(QWidget* parent) : QAbstractScrollArea(parent), FBlink(new QTimer(this)), FAltFont(font())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    SetSeparators(DefaultSeparators);
    connect(FBlink, &QTimer::timeout, this, [this] {
        // Each tick flips the caret's visibility and repaints only the caret's rectangle, not the
        // page.
        FCaretShown = !FCaretShown;
        RunHandler([this] { viewport()->update(CaretRect()); });
    });
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    RebuildFonts();
    UpdateScrollBars();
}

TReriRiziView::~TReriRiziView()
{
    // Clears the model's callback so the model cannot call RunsChanged on a destroyed view.
    if (FModel)
        FModel->OnRunsChanged = nullptr;
}

void TReriRiziView::SetModel(TReriRizi* model)
{
    // The old model's callback is cleared before switching. Caret, anchor, history, bookmarks,
    // foreign characters and scroll positions all start over for the new model.
    if (FModel)
        FModel->OnRunsChanged = nullptr;
    FModel = model;
    FCaret = FAnchor = 0;
    FExtraSpaces = 0;
    FHistory.Clear();
    FBookmarks.Clear();
    FForeign.Clear();
    FDesiredX = -1;
    FMaxWidth = 0;
    FScanFailed = false;
    if (FModel)
        FModel->OnRunsChanged = [this](int firstPar, int lastPar) { RunsChanged(firstPar, lastPar); };
    // RunsChanged compares the model's paragraph count against this to tell when lines were added
    // or removed.
    FShownParCount = FModel ? FModel->ParCount() : 0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit ViewChanged();
}

void TReriRiziView::SetForeignChars(ForeignChars chars)
{
    FForeign = std::move(chars);
    // Resets the measured width; GrowWidth builds it up again from later measurements.
    FMaxWidth = 0;
    UpdateScrollBars();
    viewport()->update();
}

void TReriRiziView::SetOptions(TpmOptions options)
{
    FOptions = options;
    // Extra spaces past a paragraph's end exist only while pmoPutExtraSpaces is on.
    if (!(FOptions & pmoPutExtraSpaces))
        FExtraSpaces = 0;
    viewport()->update();
}

void TReriRiziView::SetInsertMode(bool insert)
{
    FInsertMode = insert;
    RestartBlink();
    viewport()->update();
}

void TReriRiziView::SetSeparators(std::string_view separators)
{
    FSeparators = separators;
    FSeparatorTable.fill(false);
    // A 256-entry lookup indexed by byte. The unsigned cast keeps bytes above 127 from becoming
    // negative indices.
    for (const char c : FSeparators)
        FSeparatorTable[static_cast<unsigned char>(c)] = true;
}

void TReriRiziView::SetAltFont(const QFont& font)
{
    FAltFont = font;
    RebuildFonts();
    UpdateScrollBars();
    viewport()->update();
    emit ViewChanged();
}

void TReriRiziView::RunsChanged(int firstPar, int lastPar)
{
    // What a paint scans is what that paint shows.
    if (FPainting)
        return;
    // The edit may have shortened the text, so caret and anchor are clamped to the new length. Any
    // virtual spaces past a line's end are dropped.
    FScanFailed = false;
    const std::int64_t length = FModel->TextLength();
    FCaret = std::min(FCaret, length);
    FAnchor = std::min(FAnchor, length);
    FExtraSpaces = 0;
    UpdatePars(firstPar, lastPar);
    // Only a change in the paragraph count touches the scroll range and tells the gutter.
    if (FModel->ParCount() != FShownParCount)
        LinesChanged();
}

void TReriRiziView::LinesChanged()
{
    FShownParCount = FModel ? FModel->ParCount() : 0;
    UpdateScrollBars();
    emit ViewChanged();
}

void TReriRiziView::UpdatePars(int firstPar, int lastPar)
{
    // A keystroke repaints its own line, not the page.
    const int first = std::max(firstPar, FirstVisiblePar());
    const int last = std::min(lastPar, FirstVisiblePar() + VisibleParCount() - 1);
    if (first > last)
        return;
    // The last paragraph takes the rows below it along: a shorter text leaves them to clear.
    const int bottom = lastPar >= FModel->ParCount() - 1 ? viewport()->height() : ParTop(last) + FLineHeight;
    viewport()->update(QRect(0, ParTop(first), viewport()->width(), bottom - ParTop(first)));
}

qreal TReriRiziView::OffsetX(int index, int offset) const
{
    qreal found = -1;
    // Returns the x of the character at offset. When offset is the paragraph length there is no
    // character there, so the walk's end x is used.
    const qreal end = WalkParagraph(index, [&](int off, unsigned char, const TextLook&, qreal x, qreal) {
        if (off == offset)
            found = x;
    });
    return found < 0 ? end : found;
}

int TReriRiziView::OffsetAtX(int index, qreal x) const
{
    int found = -1;
    (void)WalkParagraph(index, [&](int off, unsigned char, const TextLook&, qreal left, qreal advance) {
        // Finds the first character whose midpoint lies right of x. For a character at left 10
        // with advance 8, x = 13 picks it and x = 15 falls to the next one. Past every character,
        // the result is the paragraph's length.
        if (found < 0 && x < left + advance / 2)
            found = off;
    });
    return found < 0 ? FModel->ItemPtr(index)->ParLength() : found;
}

TReriRiziView::ParPlace TReriRiziView::PlaceOf(std::int64_t position) const
{
    ParPlace place{0, 0};
    FModel->PositionToPar(position, place.Index, place.Offset);
    return place;
}

int TReriRiziView::FullLines() const noexcept
{
    // At least 1, so a viewport shorter than a line still pages by one paragraph.
    return std::max(1, viewport()->height() / FLineHeight);
}

int TReriRiziView::TextLeft() const
{
    return LeftPadding - horizontalScrollBar()->value();
}

std::int64_t TReriRiziView::SelectionStart() const noexcept
{
    return std::min(FCaret, FAnchor);
}

std::int64_t TReriRiziView::SelectionEnd() const noexcept
{
    return std::max(FCaret, FAnchor);
}

int TReriRiziView::FirstVisiblePar() const
{
    if (!FModel)
        return 0;
    return std::clamp(verticalScrollBar()->value(), 0, FModel->ParCount() - 1);
}

int TReriRiziView::VisibleParCount() const
{
    if (!FModel)
        return 0;
    // Ceiling division, so a partly shown last row counts. For example, height 100 with line
    // height 16 gives 7 rows. The result is capped at the paragraphs left below the first visible
    // one.
    const int rows = (viewport()->height() + FLineHeight - 1) / FLineHeight;
    return std::max(0, std::min(rows, FModel->ParCount() - FirstVisiblePar()));
}

int TReriRiziView::ParTop(int index) const
{
    // Negative for paragraphs scrolled above the top.
    return (index - FirstVisiblePar()) * FLineHeight;
}

QRect TReriRiziView::PositionRect(std::int64_t position) const
{
    if (!FModel)
        return {LeftPadding, 0, 1, FLineHeight};
    const ParPlace place = PlaceOf(position);
    const qreal x = TextLeft() + OffsetX(place.Index, place.Offset);
    return {static_cast<int>(std::floor(x)), ParTop(place.Index), 1, FLineHeight};
}

QRect TReriRiziView::CaretRect() const
{
    if (!FModel)
        return PositionRect(0);
    const ParPlace place = PlaceOf(FCaret);
    const int left = static_cast<int>(std::floor(TextLeft() + CaretX()));
    int width = 1;
    // In overwrite mode with the wide caret, the caret takes the advance of the character under
    // it. At a paragraph's end, or with extra spaces, it takes FCharWidth.
    if (!FInsertMode && (FOptions & pmoWideOverwriteCaret)) {
        qreal advance = FCharWidth;
        if (FExtraSpaces == 0)
            (void)WalkParagraph(place.Index, [&](int offset, unsigned char, const TextLook&, qreal, qreal a) {
                if (offset == place.Offset)
                    advance = a;
            });
        width = std::max(1, static_cast<int>(std::round(advance)));
    }
    return {left, ParTop(place.Index), width, FLineHeight};
}

qreal TReriRiziView::CaretX() const
{
    const ParPlace place = PlaceOf(FCaret);
    return OffsetX(place.Index, place.Offset) + FExtraSpaces * FCharWidth;
}

std::optional<std::int64_t> TReriRiziView::CharPosAt(QPoint point) const
{
    if (!FModel || point.y() < 0)
        return std::nullopt;
    const int index = FirstVisiblePar() + point.y() / FLineHeight;
    if (index >= FModel->ParCount())
        return std::nullopt;
    const qreal x = point.x() - TextLeft();
    std::optional<std::int64_t> found;
    (void)WalkParagraph(index, [&](int offset, unsigned char, const TextLook&, qreal left, qreal advance) {
        // A hit only on a character's own cell: above the text, below the last paragraph or right
        // of a line's end gives nullopt.
        if (!found && x >= left && x < left + advance)
            found = offset;
    });
    if (found)
        *found += FModel->ParStartPos(index);
    return found;
}

std::int64_t TReriRiziView::PositionAt(QPoint point) const
{
    if (!FModel)
        return 0;
    // Floor division for negative y. With line height 16, y = -1 and y = -16 give row -1, and y =
    // -17 gives row -2.
    const int row = point.y() >= 0 ? point.y() / FLineHeight : -1 - (-point.y() - 1) / FLineHeight;
    // Clamped so a drag above or below the text lands on the first or last paragraph.
    const int index = std::clamp(FirstVisiblePar() + row, 0, FModel->ParCount() - 1);
    return FModel->ParStartPos(index) + OffsetAtX(index, point.x() - TextLeft());
}

// --- Scrolling ---

void TReriRiziView::UpdateScrollBars()
{
    const int pars = FModel ? FModel->ParCount() : 0;
    const int full = FullLines();
    QScrollBar* vertical = verticalScrollBar();
    // The vertical range counts in paragraphs and stops where the last page shows the final
    // full-lines paragraphs. The horizontal range counts in pixels.
    vertical->setRange(0, std::max(0, pars - full));
    vertical->setPageStep(full);
    vertical->setSingleStep(1);
    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, static_cast<int>(std::ceil(FMaxWidth)) + LeftPadding - width));
    horizontal->setPageStep(width);
}

void TReriRiziView::GrowWidth(qreal width)
{
    // Room for the caret and the paragraph-end mark after the last character.
    const qreal needed = width + FCharWidth;
    // The width only grows. SetModel and SetForeignChars reset it to 0.
    if (needed <= FMaxWidth)
        return;
    FMaxWidth = needed;
    if (!FPainting) {
        UpdateScrollBars();
        return;
    }
    // Changing a scroll bar inside a paint would lay the area out again while it paints.
    if (!FRangePending) {
        FRangePending = true;
        QTimer::singleShot(0, this, [this] {
            FRangePending = false;
            UpdateScrollBars();
        });
    }
}

void TReriRiziView::EnsureCaretVisible()
{
    const ParPlace caret = PlaceOf(FCaret);
    QScrollBar* vertical = verticalScrollBar();
    if (caret.Index < vertical->value())
        vertical->setValue(caret.Index);
    else if (caret.Index >= vertical->value() + FullLines())
        vertical->setValue(caret.Index - FullLines() + 1);

    const qreal x = CaretX();
    GrowWidth(x);
    QScrollBar* horizontal = horizontalScrollBar();
    const int caretX = static_cast<int>(x) + LeftPadding;
    const int width = viewport()->width();
    // Jumps by a quarter of the width, so typing at the edge does not scroll at every key.
    if (caretX < horizontal->value())
        horizontal->setValue(caretX - width / 4);
    else if (caretX >= horizontal->value() + width - 1)
        horizontal->setValue(caretX - width + width / 4);
}

void TReriRiziView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Positions derive from the scroll values, so the whole viewport repaints; ViewChanged lets
    // the gutter follow.
    viewport()->update();
    emit ViewChanged();
}

void TReriRiziView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    emit ViewChanged();
}

void TReriRiziView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A font change alters the line height and character width, so metrics, scroll ranges and the
    // gutter are redone.
    if (event->type() == QEvent::FontChange) {
        RebuildFonts();
        UpdateScrollBars();
        emit ViewChanged();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void TReriRiziView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TReriRiziView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    FBlink->stop();
    viewport()->update();
}

void TReriRiziView::mousePressEvent(QMouseEvent* event)
{
    if (!FModel || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // The click ends the history's current group before the caret moves.
    FHistory.BreakGroup();
    RunHandler([&] {
        const QPoint point = event->position().toPoint();
        SetCaretPos(PositionAt(point), shift);
        if (!(FOptions & pmoPutExtraSpaces) || shift)
            return;
        // Past a paragraph's end the caret stands at the nearest whole column.
        const qreal beyond = point.x() - TextLeft() - CaretX();
        // For example, 25 px past the end with an 8 px character width gives lround(3.125) = 3
        // extra spaces. A click inside the text gives a negative distance, which becomes 0.
        FExtraSpaces = std::max(0, static_cast<int>(std::lround(beyond / FCharWidth)));
        if (FExtraSpaces > 0) {
            EnsureCaretVisible();
            viewport()->update();
        }
    });
}

void TReriRiziView::mouseMoveEvent(QMouseEvent* event)
{
    if (!FModel) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    RunHandler([&] {
        // Dragging with the left button extends the selection from the anchor; plain movement only
        // updates the pointer shape.
        if (event->buttons() & Qt::LeftButton)
            SetCaretPos(PositionAt(event->position().toPoint()), true);
        else
            UpdatePointer(event->position().toPoint());
    });
}

void TReriRiziView::UpdatePointer(QPoint point)
{
    Qt::CursorShape shape = Qt::IBeamCursor;
    if (const std::optional<std::int64_t> position = CharPosAt(point)) {
        const ParPlace place = PlaceOf(*position);
        const TParagraph& par = *FModel->ItemPtr(place.Index);
        // UpperBound gives the first run starting after the offset, so the run before it covers
        // the offset; with none before, the paragraph's start state applies. Only a run with
        // attributes sets a pointer.
        const int next = par.GetRuns().UpperBound(place.Offset);
        const DynInfo& run = next > 0 ? par.GetRuns().AttrAt(next - 1) : par.StartState();
        if (run.Style & StyleHasAttributes)
            shape = PointerShape(run.Cursor);
    }
    // Sets the cursor only when the shape differs.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void TReriRiziView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!FModel || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    RunHandler([&] {
        if (const std::optional<std::int64_t> position = CharPosAt(event->position().toPoint()))
            SelectWordAt(*position);
    });
}

bool TReriRiziView::event(QEvent* event)
{
    // Tab types a tab; the focus moves on only with Ctrl+Tab or Shift+Tab.
    if (event->type() == QEvent::KeyPress && FModel) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ignoring only the keypad flag, a bare Tab goes straight to keyPressEvent, before
        // QWidget's event handling would use it to move focus.
        if (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TReriRiziView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !FModel)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The explanation tooltip shows only while Ctrl is held; otherwise any tooltip is hidden.
    if ((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) == 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    ShowExplanation(help->pos(), help->globalPos());
    return true;
}

void TReriRiziView::ShowExplanation(QPoint point, QPoint globalPoint)
{
    RunHandler([&] {
        const std::optional<std::int64_t> character = CharPosAt(point);
        if (!character) {
            QToolTip::hideText();
            return;
        }
        int par = 0;
        int offset = 0;
        FModel->PositionToPar(*character, par, offset);
        const RunExplanation explanation = ExplainCharacter(*FModel, par, offset);
        QToolTip::showText(globalPoint, QString::fromUtf8(ExplanationText(*FModel, explanation)).trimmed(), viewport());
    });
}

void TReriRiziView::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release with a model is accepted here and not passed to the base class.
    if (FModel && event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace Lexigraf
