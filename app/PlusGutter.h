// PlusGutter.h - the strip beside the editor that numbers its lines.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace Lexigraf {

class TReriRiziView;

class TPlusGutter : public QWidget {
    Q_OBJECT

public:
    struct LineMark {
        int Number; // 1-based paragraph number
        int Top;    // gutter coordinates
        int Height;
    };

    explicit TPlusGutter(QWidget* parent = nullptr);

    // Not owned; the gutter repaints when the editor scrolls or changes. nullptr detaches.
    void SetEditor(TReriRiziView* editor);
    [[nodiscard]] TReriRiziView* Editor() const noexcept;

    // The editor's paragraphs that show beside the gutter, top to bottom; a last empty paragraph counts.
    [[nodiscard]] std::vector<LineMark> VisibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TReriRiziView> FEditor;
};

} // namespace Lexigraf
