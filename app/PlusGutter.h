// PlusGutter.h - the strip beside the editor that numbers its lines.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QPlainTextEdit;

namespace Lexigraf {

class TPlusGutter : public QWidget {
    Q_OBJECT

public:
    struct LineMark {
        int Number; // 1-based
        int Top;    // gutter coordinates
        int Height;
    };

    explicit TPlusGutter(QWidget* parent = nullptr);

    // Not owned; the gutter repaints when the editor scrolls or changes. nullptr detaches.
    void SetEditor(QPlainTextEdit* editor);
    [[nodiscard]] QPlainTextEdit* Editor() const noexcept;

    // The editor's lines that show beside the gutter, top to bottom; a last empty line counts.
    [[nodiscard]] std::vector<LineMark> VisibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QPlainTextEdit> FEditor;
};

} // namespace Lexigraf
