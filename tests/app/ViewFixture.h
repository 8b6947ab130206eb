// ViewFixture.h - an editor view over the window's chain, driven by keys and read back as marked text.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/ReriRiziView.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/MainChain.h"

namespace Lexigraf {

// A key with modifiers, or text typed one character at a time.
struct Key {
    Qt::Key Code = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    const char* Typed = nullptr; // UTF-8
};

inline Key Type(const char* utf8)
{
    return {Qt::Key_unknown, Qt::NoModifier, utf8};
}

inline Key Press(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {code, modifiers, nullptr};
}

inline std::string Repeat(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

inline QImage Render(TReriRiziView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view.viewport()->render(&image);
    return image;
}

inline int CountPixels(const QImage& image, QRect area, const std::function<bool(QColor)>& pick)
{
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += pick(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

inline std::function<bool(QColor)> Exactly(QColor colour)
{
    return [colour](QColor pixel) { return pixel.rgb() == colour.rgb(); };
}

class ReriRiziViewTest : public testing::Test {
protected:
    ReriRiziViewTest()
    {
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(16);
        font.setStyleHint(QFont::Monospace);
        FView.setFont(font);
        FView.resize(400, 200);
        FView.SetModel(&FChain.ReriRizi1);
        FView.show();
    }

    TReriRizi& Model() { return FChain.ReriRizi1; }

    // '|' marks the caret, '^' the anchor (the caret's place when absent); paragraphs end with '\n'. The text
    // is scanned whole, so the keys that follow exercise the re-scan after an edit.
    void Load(std::string_view marked)
    {
        std::string text;
        std::optional<std::int64_t> caret;
        std::optional<std::int64_t> anchor;
        for (const char c : marked) {
            if (c == '|')
                caret = static_cast<std::int64_t>(text.size());
            else if (c == '^')
                anchor = static_cast<std::int64_t>(text.size());
            else
                text += c;
        }
        Model().SetText(text);
        Model().ScanAll();
        // A new text starts a new undo history.
        FView.SetModel(&Model());
        FView.SetCaretPos(anchor.value_or(caret.value_or(0)));
        FView.SetCaretPos(caret.value_or(0), true);
    }

    // The text with '|' at the caret and '^' at the anchor when there is a selection.
    std::string Marked()
    {
        std::string text = Model().TextRange(0, Model().TextLength());
        const auto caret = static_cast<std::size_t>(FView.CaretPos());
        const auto anchor = static_cast<std::size_t>(FView.AnchorPos());
        if (anchor > caret)
            text.insert(anchor, 1, '^');
        text.insert(caret, 1, '|');
        if (anchor < caret)
            text.insert(anchor, 1, '^');
        return text;
    }

    void Send(const Key& key)
    {
        if (!key.Typed) {
            QTest::keyClick(&FView, key.Code, key.Modifiers);
            return;
        }
        for (const QChar c : QString::fromUtf8(key.Typed)) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(&FView, QString(c));
                continue;
            }
            // QTest types Latin-1 only.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&FView, &press);
        }
    }

    void ExpectRunsOfAFreshScan()
    {
        MainChain fresh;
        fresh.ReriRizi1.SetText(Model().Text());
        const std::optional<std::string> difference = FirstRunDifference(Model(), fresh.ReriRizi1);
        EXPECT_FALSE(difference.has_value()) << difference.value_or("");
    }

    // The pixels of the characters between two positions of one paragraph.
    QRect Cells(std::int64_t from, std::int64_t to) const
    {
        const QRect start = FView.PositionRect(from);
        return {QPoint(start.left(), start.top()), QPoint(FView.PositionRect(to).left() - 1, start.bottom())};
    }

    MainChain FChain;
    TReriRiziView FView;
};

} // namespace Lexigraf
