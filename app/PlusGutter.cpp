// PlusGutter.cpp - line numbers beside the editor view, placed by the view's own line geometry.
#include "app/PlusGutter.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/ReriRiziView.h"

namespace Lexigraf {

namespace {

constexpr int RightMargin = 4;
constexpr int MinPixelSize = 6;

} // namespace

TPlusGutter::TPlusGutter(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TPlusGutter::SetEditor(TReriRiziView* editor)
{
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
    const int offset = viewport->mapToGlobal(QPoint(0, 0)).y() - mapToGlobal(QPoint(0, 0)).y();
    const int first = FEditor->FirstVisiblePar();
    const int count = FEditor->VisibleParCount();
    lines.reserve(static_cast<std::size_t>(count));
    for (int index = first; index < first + count; ++index)
        lines.push_back({index + 1, FEditor->ParTop(index) + offset, FEditor->LineHeight(), FEditor->Marks().On(index)});
    return lines;
}

void TPlusGutter::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const std::vector<LineMark> lines = VisibleLines();
    if (lines.empty())
        return;
    // The strip keeps its width; long numbers get a smaller font rather than losing their first digits.
    const int room = width() - RightMargin;
    const int widest = painter.fontMetrics().horizontalAdvance(QString::number(lines.back().Number));
    if (widest > room) {
        QFont smaller = font();
        smaller.setPixelSize(std::max(MinPixelSize, QFontInfo(font()).pixelSize() * room / widest));
        painter.setFont(smaller);
    }
    for (const LineMark& line : lines) {
        const QRect rect(0, line.Top, width() - RightMargin, line.Height);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line.Number));
        if (!line.Bookmarks.empty())
            PaintBookmark(painter, QRect(0, line.Top, line.Height, line.Height), line.Bookmarks.front());
    }
}

void TPlusGutter::PaintBookmark(QPainter& painter, QRect cell, int number) const
{
    // A small flag over the number's left side; the lowest bookmark number of the paragraph shows.
    const QRect flag = cell.adjusted(1, 2, -2, -2);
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
    const int y = event->position().toPoint().y();
    for (const LineMark& line : VisibleLines())
        if (y >= line.Top && y < line.Top + line.Height)
            FEditor->ToggleBookmark(0, line.Number - 1);
}

} // namespace Lexigraf
