// PlusGutter.cpp - line numbers beside a plain text editor, placed by the editor's own cursor rectangles.
#include "app/PlusGutter.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace Lexigraf {

namespace {

constexpr int RightMargin = 4;

} // namespace

TPlusGutter::TPlusGutter(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TPlusGutter::SetEditor(QPlainTextEdit* editor)
{
    if (FEditor)
        disconnect(FEditor, nullptr, this, nullptr);
    FEditor = editor;
    if (FEditor) {
        connect(FEditor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
        connect(FEditor, &QPlainTextEdit::blockCountChanged, this, [this] { update(); });
    }
    update();
}

QPlainTextEdit* TPlusGutter::Editor() const noexcept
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
    for (QTextBlock block = FEditor->cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRect rect = FEditor->cursorRect(QTextCursor(block));
        if (rect.top() >= viewport->height())
            break;
        lines.push_back({block.blockNumber() + 1, rect.top() + offset, rect.height()});
    }
    return lines;
}

void TPlusGutter::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const LineMark& line : VisibleLines()) {
        const QRect rect(0, line.Top, width() - RightMargin, line.Height);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line.Number));
    }
}

} // namespace Lexigraf
