// ViewPainting.cpp - the editor view's fonts, looks and painting: the visible paragraphs drawn from their runs.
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

// Tab stops fall every 8 space widths.
constexpr int TabColumns = 8;
// The dotted margin stands 80 space widths from the text's left edge.
constexpr int RightMarginColumns = 80;
// The alpha, out of 255, of the space, tab and paragraph-end marks.
constexpr int FaintAlpha = 80;
constexpr int FontSlots = 32;
// A slot index is a style value, with AltFontSlot set to pick FAltFont instead of the view's font;
// LookOf builds slot indexes the same way.
constexpr int AltFontSlot = 16;

// -1, 0x1FFFFFFF and the platform's system-colour values (top byte set) leave the view's own colour.
QColor ColourOf(TColor colour)
{
    if (colour < 0 || colour > 0xFFFFFF)
        return {};
    // TColor holds red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000
    // is blue. An invalid QColor leaves the view's colour.
    return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

QColor Faint(QColor colour)
{
    colour.setAlpha(FaintAlpha);
    return colour;
}

} // namespace

void TReriRiziView::RebuildFonts()
{
    FMetrics.clear();
    for (int slot = 0; slot < FontSlots; ++slot) {
        QFont slotFont = (slot & AltFontSlot) ? FAltFont : font();
        slotFont.setBold((slot & fsBold) != 0);
        slotFont.setItalic((slot & fsItalic) != 0);
        slotFont.setUnderline((slot & fsUnderline) != 0);
        slotFont.setStrikeOut((slot & fsStrikeOut) != 0);
        // With no kerning and no shaping, a string of glyphs is as wide as its characters measured
        // one by one, which Advance and PaintLine rely on.
        slotFont.setKerning(false);
        slotFont.setStyleStrategy(QFont::PreferNoShaping);
        FFonts[slot] = slotFont;
        FMetrics.emplace_back(slotFont, viewport());
    }
    // Cached advances belong to the old fonts; -1 marks a width not measured yet.
    for (auto& advances : FAdvances)
        advances.fill(-1);
    // Row height and ascent are the largest over all 32 slots, so any look fits a row on one
    // baseline.
    qreal height = 1;
    qreal ascent = 0;
    for (const QFontMetricsF& metrics : FMetrics) {
        height = std::max(height, metrics.height());
        ascent = std::max(ascent, metrics.ascent());
    }
    FLineHeight = static_cast<int>(std::ceil(height));
    FAscent = static_cast<int>(std::ceil(ascent));
    // The plain font's space width is the column unit, at least 1 so that TabEnd never divides by
    // zero.
    FCharWidth = std::max<qreal>(1, FMetrics[0].horizontalAdvance(u' '));
    FTabWidth = TabColumns * FCharWidth;
    // Widths measured in other fonts say nothing any more.
    FMaxWidth = 0;
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(FCharWidth)));
}

qreal TReriRiziView::Advance(int font, unsigned char byte) const
{
    // Advances are measured on first use and then kept per font slot and byte.
    qreal& advance = FAdvances[font][byte];
    if (advance < 0) {
        advance = FMetrics[font].horizontalAdvance(ViewText::CharOf(byte));
        // Control bytes may have no glyph; they still take a cell so the caret can stand before and after them.
        if (advance <= 0)
            advance = FMetrics[font].horizontalAdvance(u'?');
    }
    return advance;
}

// With tabs 64 wide, x = 70 gives 128, and x = 64, already on a stop, also gives 128 rather than
// 64.
qreal TReriRiziView::TabEnd(qreal x) const noexcept
{
    // The tolerance keeps x on a tab stop from reaching only that same stop through rounding.
    return (std::floor(x / FTabWidth + 1e-6) + 1) * FTabWidth;
}

TReriRiziView::TextLook TReriRiziView::LookOf(const DynInfo& run) const
{
    const RunLook shown = LookOfRun(run);
    TextLook look;
    // The font slot is the run's style, with AltFontSlot added for the alternate font.
    look.Font = shown.FontStyle | (shown.AltFont ? AltFontSlot : 0);
    // Highlighted runs take the palette's highlight colours; otherwise an invalid colour from
    // ColourOf means the default.
    if (shown.Highlight) {
        look.Foreground = palette().color(QPalette::HighlightedText);
        look.Background = palette().color(QPalette::Highlight);
    } else {
        look.Foreground = ColourOf(shown.Foreground);
        look.Background = ColourOf(shown.Background);
    }
    return look;
}

void TReriRiziView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!FModel)
        return;
    // FPainting is true during this paint only and is reset on every return.
    const QScopedValueRollback<bool> painting(FPainting, true);
    const int first = FirstVisiblePar();
    const int count = VisibleParCount();
    // Runs are scanned through the last visible paragraph before any paragraph is drawn.
    ScanForPaint(first + count - 1);
    // Only the rows the paint asks for: a keystroke repaints one line.
    const QRect area = event->rect();
    // With rows 16 pixels high, a rect from 32 to 47 paints row 2 only: 32/16 = 2 and 47/16 + 1 =
    // 3. endRow never goes past the visible count.
    const int firstRow = std::max(0, area.top() / FLineHeight);
    const int endRow = std::min(count, area.bottom() / FLineHeight + 1);
    std::int64_t parStart = firstRow < endRow ? FModel->ParStartPos(first + firstRow) : 0;
    for (int row = firstRow; row < endRow; ++row) {
        PaintLine(painter, first + row, row * FLineHeight, parStart);
        // The next row starts after this paragraph's length plus one for its LF.
        parStart += FModel->ItemPtr(first + row)->ParLength() + 1;
    }
    PaintRightMargin(painter);
    if (hasFocus() && FCaretShown)
        PaintCaret(painter);
}

void TReriRiziView::ScanForPaint(int lastPar)
{
    // An error must not leave the paint event, and every paint would raise it again: it is shown once the
    // paint is over, and paints show the runs as they are until the runs change.
    if (FScanFailed)
        return;
    try {
        FModel->EnsureScanned(lastPar);
    } catch (const std::exception& error) {
        // The message is copied into a string, since the exception does not outlive the catch; the
        // zero-delay timer shows it after the paint returns.
        FScanFailed = true;
        QTimer::singleShot(0, this,
                           [message = std::string(error.what())] { ShowException(std::runtime_error(message)); });
    }
}

void TReriRiziView::PaintLine(QPainter& painter, int index, int top, std::int64_t parStart)
{
    const qreal left = TextLeft();
    const qreal right = viewport()->width();
    const std::int64_t selStart = SelectionStart();
    const std::int64_t selEnd = SelectionEnd();
    const QColor textColour = palette().color(QPalette::Text);
    const QColor selBackground = palette().color(QPalette::Highlight);
    const QColor selText = palette().color(QPalette::HighlightedText);
    // Characters of one look go out in one drawText: one call per character was most of a paint. The fonts
    // neither kern nor shape, so a string's glyphs land on the cells measured one by one.
    QString pending;
    qreal pendingX = 0;
    int pendingFont = -1;
    QColor pendingColour;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        painter.setFont(FFonts[pendingFont]);
        painter.setPen(pendingColour);
        painter.drawText(QPointF(pendingX, top + FAscent), pending);
        pending.clear();
    };

    const qreal end =
        WalkParagraph(index, [&](int offset, unsigned char byte, const TextLook& look, qreal x, qreal advance) {
            const QRectF cell(left + x, top, advance, FLineHeight);
            // Cells wholly outside the viewport are neither drawn nor flushed.
            if (cell.right() < 0 || cell.left() > right)
                return;
            // Selection is tested on absolute positions, with the start inclusive and the end
            // exclusive.
            const bool selected = parStart + offset >= selStart && parStart + offset < selEnd;
            const QColor background = selected ? selBackground : look.Background;
            if (background.isValid())
                painter.fillRect(cell, background);
            const QColor foreground = selected ? selText : look.Foreground.isValid() ? look.Foreground : textColour;
            // Spaces and tabs are drawn as marks, not glyphs, so the pending batch ends before
            // them.
            if (byte == ' ' || byte == '\t') {
                flush();
                PaintMark(painter, cell, byte, foreground);
                return;
            }
            // A new font or colour ends the batch, and the next character starts a new one at its
            // own cell.
            if (look.Font != pendingFont || foreground != pendingColour)
                flush();
            if (pending.isEmpty()) {
                pendingX = cell.left();
                pendingFont = look.Font;
                pendingColour = foreground;
            }
            const std::optional<char32_t> foreign =
                byte == '?' && !FForeign.Empty() ? FForeign.At(parStart + offset) : std::nullopt;
            if (foreign)
                pending += ViewText::ForeignString(*foreign);
            else
                pending += ViewText::CharOf(byte);
        });
    // The last batch is drawn, and the paragraph's full width goes to GrowWidth.
    flush();
    GrowWidth(end);

    const bool last = index == FModel->ParCount() - 1;
    const std::int64_t endPos = parStart + FModel->ItemPtr(index)->ParLength();
    // A paragraph end is selected when its LF position lies inside the selection; the last
    // paragraph has no LF and is never shown selected.
    PaintParEnd(painter, QRectF(left + end, top, FCharWidth, FLineHeight), last,
                !last && endPos >= selStart && endPos < selEnd);
}

void TReriRiziView::PaintMark(QPainter& painter, QRectF cell, unsigned char byte, const QColor& colour) const
{
    const QColor faint = Faint(colour);
    const QPointF centre = cell.center();
    // A space is a 2x2 dot at the cell's centre. A tab is an arrow from 2 pixels in to 2 pixels
    // short of the cell's end, with a head of at most 3 pixels or a third of the width.
    if (byte == ' ') {
        painter.fillRect(QRectF(centre.x() - 1, centre.y() - 1, 2, 2), faint);
        return;
    }
    painter.setPen(QPen(faint, 1));
    const qreal head = std::min<qreal>(3, cell.width() / 3);
    const qreal tip = cell.right() - 2;
    painter.drawLine(QPointF(cell.left() + 2, centre.y()), QPointF(tip, centre.y()));
    painter.drawLine(QPointF(tip - head, centre.y() - head), QPointF(tip, centre.y()));
    painter.drawLine(QPointF(tip - head, centre.y() + head), QPointF(tip, centre.y()));
}

void TReriRiziView::PaintParEnd(QPainter& painter, QRectF cell, bool last, bool selected) const
{
    if (selected)
        painter.fillRect(cell, palette().color(QPalette::Highlight));
    // The text's end is a red square half the cell's smaller side; every other paragraph end is a
    // faint pilcrow.
    if (last) {
        const qreal side = std::min(cell.width(), cell.height()) * 0.5;
        painter.fillRect(QRectF(cell.left() + 1, cell.center().y() - side / 2, side, side), Qt::red);
        return;
    }
    painter.setFont(FFonts[0]);
    painter.setPen(Faint(palette().color(selected ? QPalette::HighlightedText : QPalette::Text)));
    painter.drawText(QPointF(cell.left(), cell.top() + FAscent), QString(QChar(u'\u00B6')));
}

void TReriRiziView::PaintRightMargin(QPainter& painter) const
{
    const qreal x = TextLeft() + RightMarginColumns * FCharWidth;
    // The line is drawn only when column 80 falls inside the viewport.
    if (x < 0 || x > viewport()->width())
        return;
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
}

void TReriRiziView::PaintCaret(QPainter& painter) const
{
    const ParPlace place = PlaceOf(FCaret);
    // Nothing is drawn when the caret's paragraph is scrolled out of view.
    if (place.Index < FirstVisiblePar() || place.Index >= FirstVisiblePar() + VisibleParCount())
        return;
    const QRect caret = CaretRect();
    // A 1-pixel caret is a bar in the text colour; a wider one is a block.
    if (caret.width() == 1) {
        painter.fillRect(caret, palette().color(QPalette::Text));
        return;
    }
    // A block caret inverts the character under it, so the character stays readable.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret, Qt::white);
    // Normal blending is restored for anything painted afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace Lexigraf
