// PlusGutter.h - the strip beside the editor that numbers its lines and shows their bookmarks.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QPainter;

namespace Lexigraf {

class TReriRiziView;

class TPlusGutter : public QWidget {
    Q_OBJECT

public:
    struct LineMark {
        int Number; // 1-based paragraph number
        int Top;    // gutter coordinates
        int Height;
        std::vector<int> Bookmarks; // numbers of the bookmarks on the paragraph
    };

    explicit TPlusGutter(QWidget* parent = nullptr);

    // Not owned; the gutter repaints when the editor scrolls or changes. nullptr detaches.
    void SetEditor(TReriRiziView* editor);
    [[nodiscard]] TReriRiziView* Editor() const noexcept;

    // The editor's paragraphs that show beside the gutter, top to bottom; a last empty paragraph counts.
    [[nodiscard]] std::vector<LineMark> VisibleLines() const;
    // The font the numbers are painted in: the gutter's own, made smaller for long numbers, never below a
    // readable size.
    [[nodiscard]] QFont NumberFont() const;
    // The width that holds the editor's largest paragraph number at least at the readable size; the window
    // gives the gutter that much room when its designed width is too small.
    [[nodiscard]] int WantedWidth(int designedWidth) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click beside a paragraph toggles bookmark 0 on it.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PaintBookmark(QPainter& painter, QRect cell, int number) const;

    QPointer<TReriRiziView> FEditor;
};

} // namespace Lexigraf
