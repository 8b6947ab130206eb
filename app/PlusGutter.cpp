// PlusGutter.cpp - line numbers beside the editor view, placed by the view's own line geometry.
#include "app/PlusGutter.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/ReriRiziView.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {

namespace {

// Gap in pixels between the numbers' right edge and the gutter's right edge; NumberFont takes it
// off the room and WantedWidth adds it back, so both measure against the same space.
constexpr int RightMargin = 4;
constexpr int MinPixelSize = 6;      // the bookmark flags' digits
constexpr int ReadablePixelSize = 9; // the line numbers never go below it

// Returns a run of '8's with as many digits as the paragraph count, and at least one. For example,
// 12345 paragraphs give "88888". With no editor or no model the count is taken as 1, which gives
// "8". NumberFont and WantedWidth measure this string in place of the real largest number.
QString WidestNumber(const TReriRiziView* editor)
{
    const int count = editor != nullptr && editor->Model() != nullptr ? editor->Model()->ParCount() : 1;
    return QString(QString::number(std::max(count, 1)).size(), QLatin1Char('8'));
}

} // namespace

TPlusGutter::TPlusGutter(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TPlusGutter::SetEditor(TReriRiziView* editor)
{
    // Drops every connection from the old editor to this gutter, so a detached editor no longer
    // triggers repaints. FEditor is a QPointer, so an editor that has been deleted reads as null
    // here.
    if (FEditor)
        disconnect(FEditor, nullptr, this, nullptr);
    FEditor = editor;
    if (FEditor)
        connect(FEditor, &TReriRiziView::ViewChanged, this, [this] { update(); });
    update();
}

TReriRiziView* TPlusGutter::Editor() const noexcept
{
    return FEditor;
}

std::vector<TPlusGutter::LineMark> TPlusGutter::VisibleLines() const
{
    std::vector<LineMark> lines;
    if (!FEditor)
        return lines;
    const QWidget* viewport = FEditor->viewport();
    // ParTop is in viewport coordinates. Mapping both origins to global turns it into gutter
    // coordinates: a viewport at global y 102 and a gutter at y 100 give an offset of 2.
    const int offset = viewport->mapToGlobal(QPoint(0, 0)).y() - mapToGlobal(QPoint(0, 0)).y();
    const int first = FEditor->FirstVisiblePar();
    const int count = FEditor->VisibleParCount();
    lines.reserve(static_cast<std::size_t>(count));
    for (int index = first; index < first + count; ++index)
        lines.push_back(
            {index + 1, FEditor->ParTop(index) + offset, FEditor->LineHeight(), FEditor->Marks().On(index)});
    return lines;
}

void TPlusGutter::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const std::vector<LineMark> lines = VisibleLines();
    // With no editor or nothing visible, nothing is drawn; the background still fills because
    // autoFill is set in the constructor.
    if (lines.empty())
        return;
    painter.setFont(NumberFont());
    for (const LineMark& line : lines) {
        const QRect rect(0, line.Top, width() - RightMargin, line.Height);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line.Number));
        // Only the first entry of the paragraph's bookmark list gets a flag.
        if (!line.Bookmarks.empty())
            PaintBookmark(painter, QRect(0, line.Top, line.Height, line.Height), line.Bookmarks.front());
    }
}

QFont TPlusGutter::NumberFont() const
{
    // Long numbers get a smaller font rather than losing their first digits, down to a readable size; the
    // window widens the strip beyond that (WantedWidth).
    const int room = width() - RightMargin;
    const int widest = fontMetrics().horizontalAdvance(WidestNumber(FEditor));
    if (widest <= room)
        return font();
    QFont smaller = font();
    // Scales the pixel size by room/widest in integer arithmetic, with a floor of 9. For example,
    // 11 px with room 29 and widest 40 gives 11*29/40 = 7, raised to 9.
    smaller.setPixelSize(std::max(ReadablePixelSize, QFontInfo(font()).pixelSize() * room / widest));
    return smaller;
}

int TPlusGutter::WantedWidth(int designedWidth) const
{
    QFont readable = font();
    // A font already smaller than the readable size is measured at its own size. The extra +1
    // pixel below is slack beyond the margin.
    readable.setPixelSize(std::min(ReadablePixelSize, QFontInfo(font()).pixelSize()));
    const int needed = QFontMetrics(readable).horizontalAdvance(WidestNumber(FEditor)) + RightMargin + 1;
    return std::max(designedWidth, needed);
}

void TPlusGutter::PaintBookmark(QPainter& painter, QRect cell, int number) const
{
    // A small flag over the number's left side; the lowest bookmark number of the paragraph shows.
    const QRect flag = cell.adjusted(1, 2, -2, -2);
    // save and restore keep the flag's bold font and white pen from leaking into the numbers
    // painted after it.
    painter.save();
    painter.fillRect(flag, QColor(0, 0, 160));
    QFont small = painter.font();
    small.setPixelSize(std::max(MinPixelSize, flag.height() - 2));
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(flag, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

void TPlusGutter::mousePressEvent(QMouseEvent* event)
{
    if (!FEditor || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click below the last visible line matches no band and does nothing. Number-1 turns the
    // 1-based number back into the paragraph index.
    const int y = event->position().toPoint().y();
    for (const LineMark& line : VisibleLines())
        if (y >= line.Top && y < line.Top + line.Height)
            FEditor->ToggleBookmark(0, line.Number - 1);
}

} // namespace Lexigraf
