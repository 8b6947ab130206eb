// ViewText.h - how the editor view shows the model's bytes: the character of a code-page byte, a character the
// code page has no byte for, and the walk over a paragraph's bytes with their looks and widths. Shared by the
// view's geometry, painting and editing.
#pragma once

#include <QChar>
#include <QString>

#include "app/ReriRiziView.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "platform/CodePage.h"

namespace Lexigraf::ViewText {

inline QChar CharOf(unsigned char byte)
{
    return QChar(static_cast<char16_t>(CodePage::Active().ToUnicode(byte)));
}

inline QString ForeignString(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace Lexigraf::ViewText

namespace Lexigraf {

template <typename F>
qreal TReriRiziView::WalkParagraph(int index, F&& f) const
{
    if (!FPainting)
        FModel->EnsureScanned(index);
    const TParagraph& par = *FModel->ItemPtr(index);
    const std::string_view text = par.Text();
    const TDynInfoArray& runs = par.GetRuns();
    TextLook look = LookOf(par.StartState());
    const std::int64_t parStart = FForeign.Empty() ? 0 : FModel->ParStartPos(index);
    int run = 0;
    qreal x = 0;
    for (int offset = 0; offset < par.ParLength(); ++offset) {
        // Of several runs at one offset the last is in effect.
        if (run < runs.Count() && runs.OffsetAt(run) <= offset) {
            while (run < runs.Count() && runs.OffsetAt(run) <= offset)
                ++run;
            look = LookOf(runs.AttrAt(run - 1));
        }
        const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(offset)]);
        qreal advance = byte == '\t' ? TabEnd(x) - x : Advance(look.Font, byte);
        if (byte == '?' && !FForeign.Empty())
            if (const std::optional<char32_t> c = FForeign.At(parStart + offset))
                advance = FMetrics[look.Font].horizontalAdvance(ViewText::ForeignString(*c));
        f(offset, byte, look, x, advance);
        x += advance;
    }
    return x;
}

} // namespace Lexigraf
