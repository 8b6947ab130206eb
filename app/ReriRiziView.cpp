// ReriRiziView.cpp - paints the model's visible paragraphs from their runs and turns keys and mouse into edits.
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

constexpr int TabColumns = 8;
constexpr int RightMarginColumns = 80;
constexpr int LeftPadding = 2;
constexpr int FaintAlpha = 80;
constexpr int FontSlots = 32;
constexpr int AltFontSlot = 16;

// -1, 0x1FFFFFFF and the platform's system-colour values (top byte set) leave the view's own colour.
QColor ColourOf(TColor colour)
{
    if (colour < 0 || colour > 0xFFFFFF)
        return {};
    return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

QChar CharOf(unsigned char byte)
{
    return QChar(static_cast<char16_t>(CodePage::Active().ToUnicode(byte)));
}

QColor Faint(QColor colour)
{
    colour.setAlpha(FaintAlpha);
    return colour;
}

QString ForeignString(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Paragraph ends become LF, so the history, the bookmarks and the kept characters count one byte per
// position. A character without a byte in the code page becomes "?" and is kept beside the text.
TReriRiziView::TypedText ToCodePage(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TReriRiziView::TypedText typed;
    for (const uint c : text.toUcs4()) {
        unsigned char byte = 0;
        if (!CodePage::Active().FromUnicode(static_cast<char32_t>(c), byte)) {
            typed.Chars.push_back({static_cast<std::int64_t>(typed.Bytes.size()), static_cast<char32_t>(c)});
            byte = '?';
        }
        typed.Bytes += static_cast<char>(byte);
    }
    return typed;
}

// Ctrl+Shift+digit may arrive as the shifted symbol of a US keyboard.
std::optional<int> DigitOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    constexpr std::string_view Shifted = ")!@#$%^&*(";
    const std::size_t at = key < 0x80 ? Shifted.find(static_cast<char>(key)) : std::string_view::npos;
    if (at != std::string_view::npos)
        return static_cast<int>(at);
    return std::nullopt;
}

bool IsTyping(const QKeyEvent& event)
{
    const QString text = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl+Alt is AltGr on some keyboards and types characters.
    const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
    return !text.isEmpty() && !command &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

TReriRiziView::TReriRiziView(QWidget* parent) : QAbstractScrollArea(parent), FBlink(new QTimer(this)), FAltFont(font())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    SetSeparators(DefaultSeparators);
    connect(FBlink, &QTimer::timeout, this, [this] {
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
    if (FModel)
        FModel->OnRunsChanged = nullptr;
}

void TReriRiziView::SetModel(TReriRizi* model)
{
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
    FShownParCount = FModel ? FModel->ParCount() : 0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit ViewChanged();
}

void TReriRiziView::SetOptions(TpmOptions options)
{
    FOptions = options;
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
    FScanFailed = false;
    const std::int64_t length = FModel->TextLength();
    FCaret = std::min(FCaret, length);
    FAnchor = std::min(FAnchor, length);
    FExtraSpaces = 0;
    UpdatePars(firstPar, lastPar);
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

void TReriRiziView::RebuildFonts()
{
    FMetrics.clear();
    for (int slot = 0; slot < FontSlots; ++slot) {
        QFont slotFont = (slot & AltFontSlot) ? FAltFont : font();
        slotFont.setBold((slot & fsBold) != 0);
        slotFont.setItalic((slot & fsItalic) != 0);
        slotFont.setUnderline((slot & fsUnderline) != 0);
        slotFont.setStrikeOut((slot & fsStrikeOut) != 0);
        slotFont.setKerning(false);
        slotFont.setStyleStrategy(QFont::PreferNoShaping);
        FFonts[slot] = slotFont;
        FMetrics.emplace_back(slotFont, viewport());
    }
    for (auto& advances : FAdvances)
        advances.fill(-1);
    qreal height = 1;
    qreal ascent = 0;
    for (const QFontMetricsF& metrics : FMetrics) {
        height = std::max(height, metrics.height());
        ascent = std::max(ascent, metrics.ascent());
    }
    FLineHeight = static_cast<int>(std::ceil(height));
    FAscent = static_cast<int>(std::ceil(ascent));
    FCharWidth = std::max<qreal>(1, FMetrics[0].horizontalAdvance(u' '));
    FTabWidth = TabColumns * FCharWidth;
    // Widths measured in other fonts say nothing any more.
    FMaxWidth = 0;
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(FCharWidth)));
}

qreal TReriRiziView::Advance(int font, unsigned char byte) const
{
    qreal& advance = FAdvances[font][byte];
    if (advance < 0) {
        advance = FMetrics[font].horizontalAdvance(CharOf(byte));
        // Control bytes may have no glyph; they still take a cell so the caret can stand before and after them.
        if (advance <= 0)
            advance = FMetrics[font].horizontalAdvance(u'?');
    }
    return advance;
}

qreal TReriRiziView::TabEnd(qreal x) const noexcept
{
    // The tolerance keeps x on a tab stop from reaching only that same stop through rounding.
    return (std::floor(x / FTabWidth + 1e-6) + 1) * FTabWidth;
}

TReriRiziView::TextLook TReriRiziView::LookOf(const DynInfo& run) const
{
    const RunLook shown = LookOfRun(run);
    TextLook look;
    look.Font = shown.FontStyle | (shown.AltFont ? AltFontSlot : 0);
    if (shown.Highlight) {
        look.Foreground = palette().color(QPalette::HighlightedText);
        look.Background = palette().color(QPalette::Highlight);
    } else {
        look.Foreground = ColourOf(shown.Foreground);
        look.Background = ColourOf(shown.Background);
    }
    return look;
}

template <typename F>
qreal TReriRiziView::WalkParagraph(int index, F&& f) const
{
    if (!FPainting)
        FModel->EnsureScanned(index);
    const TParagraph& par = *FModel->ItemPtr(index);
    const std::string& text = par.Text();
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
                advance = FMetrics[look.Font].horizontalAdvance(ForeignString(*c));
        f(offset, byte, look, x, advance);
        x += advance;
    }
    return x;
}

qreal TReriRiziView::OffsetX(int index, int offset) const
{
    qreal found = -1;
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
    const int rows = (viewport()->height() + FLineHeight - 1) / FLineHeight;
    return std::max(0, std::min(rows, FModel->ParCount() - FirstVisiblePar()));
}

int TReriRiziView::ParTop(int index) const
{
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
    const int row = point.y() >= 0 ? point.y() / FLineHeight : -1 - (-point.y() - 1) / FLineHeight;
    const int index = std::clamp(FirstVisiblePar() + row, 0, FModel->ParCount() - 1);
    return FModel->ParStartPos(index) + OffsetAtX(index, point.x() - TextLeft());
}

void TReriRiziView::SetCaretPos(std::int64_t position, bool keepAnchor)
{
    if (!FModel)
        return;
    const bool hadSelection = HasSelection();
    const int oldPar = PlaceOf(FCaret).Index;
    FCaret = std::clamp<std::int64_t>(position, 0, FModel->TextLength());
    if (!keepAnchor)
        FAnchor = FCaret;
    FExtraSpaces = 0;
    FDesiredX = -1;
    EnsureCaretVisible();
    RestartBlink();
    if (hadSelection || HasSelection()) {
        viewport()->update();
        return;
    }
    UpdatePars(oldPar, oldPar);
    const int newPar = PlaceOf(FCaret).Index;
    UpdatePars(newPar, newPar);
}

void TReriRiziView::RestartBlink()
{
    FCaretShown = true;
    // A flash time of 0 or less means a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        FBlink->start(flash / 2);
    else
        FBlink->stop();
}

void TReriRiziView::SelectAll()
{
    if (!FModel)
        return;
    SetCaretPos(FModel->TextLength());
    FAnchor = 0;
}

QString TReriRiziView::ShownText(std::int64_t position, std::int64_t length) const
{
    const std::string bytes = FModel->TextRange(position, length);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n')
            text += QStringLiteral("\r\n");
        else if (const std::optional<char32_t> c =
                     byte == '?' ? FForeign.At(position + static_cast<std::int64_t>(i)) : std::nullopt)
            text += ForeignString(*c);
        else
            text += CharOf(byte);
    }
    return text;
}

std::string TReriRiziView::SelectedText() const
{
    if (!FModel || !HasSelection())
        return {};
    const std::string range = FModel->TextRange(SelectionStart(), SelectionEnd() - SelectionStart());
    std::string text;
    text.reserve(range.size());
    for (const char c : range) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

// --- Painting ---

void TReriRiziView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!FModel)
        return;
    const QScopedValueRollback<bool> painting(FPainting, true);
    const int first = FirstVisiblePar();
    const int count = VisibleParCount();
    ScanForPaint(first + count - 1);
    // Only the rows the paint asks for: a keystroke repaints one line.
    const QRect area = event->rect();
    const int firstRow = std::max(0, area.top() / FLineHeight);
    const int endRow = std::min(count, area.bottom() / FLineHeight + 1);
    std::int64_t parStart = firstRow < endRow ? FModel->ParStartPos(first + firstRow) : 0;
    for (int row = firstRow; row < endRow; ++row) {
        PaintLine(painter, first + row, row * FLineHeight, parStart);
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
            if (cell.right() < 0 || cell.left() > right)
                return;
            const bool selected = parStart + offset >= selStart && parStart + offset < selEnd;
            const QColor background = selected ? selBackground : look.Background;
            if (background.isValid())
                painter.fillRect(cell, background);
            const QColor foreground = selected ? selText : look.Foreground.isValid() ? look.Foreground : textColour;
            if (byte == ' ' || byte == '\t') {
                flush();
                PaintMark(painter, cell, byte, foreground);
                return;
            }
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
                pending += ForeignString(*foreign);
            else
                pending += CharOf(byte);
        });
    flush();
    GrowWidth(end);

    const bool last = index == FModel->ParCount() - 1;
    const std::int64_t endPos = parStart + FModel->ItemPtr(index)->ParLength();
    PaintParEnd(painter, QRectF(left + end, top, FCharWidth, FLineHeight), last,
                !last && endPos >= selStart && endPos < selEnd);
}

void TReriRiziView::PaintMark(QPainter& painter, QRectF cell, unsigned char byte, const QColor& colour) const
{
    const QColor faint = Faint(colour);
    const QPointF centre = cell.center();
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
    if (x < 0 || x > viewport()->width())
        return;
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
}

void TReriRiziView::PaintCaret(QPainter& painter) const
{
    const ParPlace place = PlaceOf(FCaret);
    if (place.Index < FirstVisiblePar() || place.Index >= FirstVisiblePar() + VisibleParCount())
        return;
    const QRect caret = CaretRect();
    if (caret.width() == 1) {
        painter.fillRect(caret, palette().color(QPalette::Text));
        return;
    }
    // A block caret inverts the character under it, so the character stays readable.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// --- Scrolling ---

void TReriRiziView::UpdateScrollBars()
{
    const int pars = FModel ? FModel->ParCount() : 0;
    const int full = FullLines();
    QScrollBar* vertical = verticalScrollBar();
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

// --- Editing ---

void TReriRiziView::ReplaceSelection(TypedText text, bool typed, std::optional<CaretState> caretBefore)
{
    const CaretState before = caretBefore.value_or(CaretState{FCaret, FAnchor});
    EditRecord record;
    TextEdit& edit = record.Forward;
    edit = {SelectionStart(), SelectionEnd() - SelectionStart(), std::move(text.Bytes)};
    record.ForwardChars = std::move(text.Chars);
    if (!HasSelection()) {
        const ParPlace caret = PlaceOf(FCaret);
        const int rest = FModel->ItemPtr(caret.Index)->ParLength() - caret.Offset;
        if (typed && !FInsertMode)
            edit.DeleteLength = std::min<std::int64_t>(rest, static_cast<std::int64_t>(edit.Insert.size()));
        if (FExtraSpaces > 0 && !edit.Insert.empty() && edit.Insert.front() != '\n') {
            edit.Insert.insert(0, static_cast<std::size_t>(FExtraSpaces), ' ');
            for (ForeignChar& c : record.ForwardChars)
                c.Offset += FExtraSpaces;
        }
    }
    record.Backward = {edit.Position, 0, FModel->TextRange(edit.Position, edit.DeleteLength)};
    record.BackwardChars = FForeign.Within(edit.Position, edit.DeleteLength);
    record.Backward.DeleteLength = ApplyToModel(edit, record.ForwardChars);
    SetCaretPos(edit.Position + record.Backward.DeleteLength);
    FHistory.Record(std::move(record), before, {FCaret, FAnchor}, typed);
}

std::int64_t TReriRiziView::ApplyToModel(const TextEdit& edit, const std::vector<ForeignChar>& chars)
{
    EditSpan span;
    FModel->PositionToPar(edit.Position, span.FirstPar, span.FirstOffset);
    FModel->PositionToPar(edit.Position + edit.DeleteLength, span.LastPar, span.LastOffset);
    span.LineEnds = static_cast<int>(std::count(edit.Insert.begin(), edit.Insert.end(), '\n'));
    const std::int64_t before = FModel->TextLength();
    FModel->ApplyEdit(edit);
    const std::int64_t inserted = FModel->TextLength() - before + edit.DeleteLength;
    FBookmarks.Follow(span);
    FForeign.FollowEdit(edit.Position, edit.DeleteLength, inserted, chars);
    // The model reports the runs that changed; the text changed here too, and an edit beyond the scanned
    // paragraphs changes no runs.
    const bool linesChanged = span.LastPar != span.FirstPar || span.LineEnds > 0;
    UpdatePars(span.FirstPar, linesChanged ? FModel->ParCount() - 1 : span.FirstPar);
    if (linesChanged)
        LinesChanged();
    return inserted;
}

void TReriRiziView::ReplayStep(const EditStep& step, bool backward)
{
    if (backward) {
        for (auto record = step.Edits.rbegin(); record != step.Edits.rend(); ++record)
            (void)ApplyToModel(record->Backward, record->BackwardChars);
    } else {
        for (const EditRecord& record : step.Edits)
            (void)ApplyToModel(record.Forward, record.ForwardChars);
    }
    const CaretState caret = backward ? step.Before : step.After;
    SetCaretPos(caret.Anchor);
    SetCaretPos(caret.Caret, true);
}

void TReriRiziView::Undo()
{
    if (!FModel)
        return;
    if (const EditStep* step = FHistory.TakeUndo())
        ReplayStep(*step, true);
}

void TReriRiziView::Redo()
{
    if (!FModel)
        return;
    if (const EditStep* step = FHistory.TakeRedo())
        ReplayStep(*step, false);
}

void TReriRiziView::SelectWordAt(std::int64_t position)
{
    if (!FModel)
        return;
    const ParPlace place = PlaceOf(position);
    const std::string& text = FModel->ItemPtr(place.Index)->Text();
    const std::int64_t parStart = position - place.Offset;
    const auto length = static_cast<int>(text.size());
    const auto separatorAt = [&](int offset) { return IsSeparator(static_cast<unsigned char>(text[offset])); };
    if (place.Offset >= length) {
        SetCaretPos(position);
        return;
    }
    int from = place.Offset;
    int to = place.Offset + 1;
    if (!separatorAt(place.Offset)) {
        while (from > 0 && !separatorAt(from - 1))
            --from;
        while (to < length && !separatorAt(to))
            ++to;
    }
    SetCaretPos(parStart + from);
    SetCaretPos(parStart + to, true);
}

std::int64_t TReriRiziView::WordLeft(std::int64_t position) const
{
    const ParPlace place = PlaceOf(position);
    if (place.Offset == 0)
        return std::max<std::int64_t>(0, position - 1);
    const std::string& text = FModel->ItemPtr(place.Index)->Text();
    int offset = place.Offset;
    while (offset > 0 && IsSeparator(static_cast<unsigned char>(text[offset - 1])))
        --offset;
    while (offset > 0 && !IsSeparator(static_cast<unsigned char>(text[offset - 1])))
        --offset;
    return position - place.Offset + offset;
}

std::int64_t TReriRiziView::WordRight(std::int64_t position) const
{
    const ParPlace place = PlaceOf(position);
    const std::string& text = FModel->ItemPtr(place.Index)->Text();
    const auto length = static_cast<int>(text.size());
    if (place.Offset == length)
        return std::min(FModel->TextLength(), position + 1);
    int offset = place.Offset;
    while (offset < length && !IsSeparator(static_cast<unsigned char>(text[offset])))
        ++offset;
    while (offset < length && IsSeparator(static_cast<unsigned char>(text[offset])))
        ++offset;
    return position - place.Offset + offset;
}

void TReriRiziView::ToggleBookmark(int number, int par)
{
    if (!FModel || number < 0 || number >= Bookmarks::Count || par < 0 || par >= FModel->ParCount())
        return;
    FBookmarks.Toggle(number, par);
    emit ViewChanged();
}

void TReriRiziView::GotoBookmark(int number)
{
    if (!FModel || number < 0 || number >= Bookmarks::Count || FBookmarks.Par(number) < 0)
        return;
    SetCaretPos(FModel->ParStartPos(std::min(FBookmarks.Par(number), FModel->ParCount() - 1)));
}

void TReriRiziView::MoveVertically(int lines, bool keepAnchor)
{
    const ParPlace caret = PlaceOf(FCaret);
    const qreal x = FDesiredX >= 0 ? FDesiredX : OffsetX(caret.Index, caret.Offset);
    const int target = std::clamp(caret.Index + lines, 0, FModel->ParCount() - 1);
    // A page moves the view along with the caret.
    if (lines < -1 || lines > 1)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + target - caret.Index);
    SetCaretPos(FModel->ParStartPos(target) + OffsetAtX(target, x), keepAnchor);
    FDesiredX = x;
}

bool TReriRiziView::EditKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if ((control && event->key() == Qt::Key_Z) || event->matches(QKeySequence::Undo)) {
        Undo();
    } else if ((control && event->key() == Qt::Key_Y) || (controlShift && event->key() == Qt::Key_Z) ||
               event->matches(QKeySequence::Redo)) {
        Redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        Copy();
        if (HasSelection())
            ReplaceSelection({});
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        if (FOptions & pmoInsertKeyActive)
            SetInsertMode(!FInsertMode);
    } else if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        ReplaceSelection({"\t", {}}, true);
    } else if (event->key() == Qt::Key_Backspace && FExtraSpaces > 0 && !HasSelection()) {
        // Beyond the end there is nothing to delete: the caret steps back one column.
        --FExtraSpaces;
        RestartBlink();
        viewport()->update();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ReplaceSelection({"\n", {}});
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        const CaretState before{FCaret, FAnchor};
        if (!HasSelection()) {
            const bool back = event->key() == Qt::Key_Backspace;
            if (back ? FCaret == 0 : FCaret == FModel->TextLength())
                return true;
            FAnchor = back ? FCaret - 1 : FCaret + 1;
        }
        ReplaceSelection({}, false, before);
    } else if (IsTyping(*event)) {
        TypedText text = ToCodePage(event->text());
        if (!text.Bytes.empty())
            ReplaceSelection(std::move(text), true);
    } else {
        return BookmarkKey(event);
    }
    return true;
}

bool TReriRiziView::BookmarkKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const std::optional<int> digit = DigitOf(*event);
    if (!digit)
        return false;
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        ToggleBookmark(*digit, PlaceOf(FCaret).Index);
    else if (modifiers == Qt::ControlModifier)
        GotoBookmark(*digit);
    else
        return false;
    return true;
}

bool TReriRiziView::MoveKey(QKeyEvent* event)
{
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const ParPlace caret = PlaceOf(FCaret);
    const std::int64_t parStart = FCaret - caret.Offset;
    const int parLength = FModel->ItemPtr(caret.Index)->ParLength();
    const bool wrap = (FOptions & pmoWrapCaret) != 0;
    switch (event->key()) {
    case Qt::Key_Left:
        if (control)
            SetCaretPos(WordLeft(FCaret), shift);
        else if (HasSelection() && !shift)
            SetCaretPos(SelectionStart());
        else if (FExtraSpaces > 0 && !shift)
            --FExtraSpaces;
        else if (caret.Offset > 0 || wrap)
            SetCaretPos(FCaret - 1, shift);
        return true;
    case Qt::Key_Right:
        if (control)
            SetCaretPos(WordRight(FCaret), shift);
        else if (HasSelection() && !shift)
            SetCaretPos(SelectionEnd());
        else if (caret.Offset < parLength || wrap)
            SetCaretPos(FCaret + 1, shift);
        return true;
    case Qt::Key_Up:
        MoveVertically(-1, shift);
        return true;
    case Qt::Key_Down:
        MoveVertically(1, shift);
        return true;
    case Qt::Key_PageUp:
        MoveVertically(-FullLines(), shift);
        return true;
    case Qt::Key_PageDown:
        MoveVertically(FullLines(), shift);
        return true;
    case Qt::Key_Home:
        SetCaretPos(control ? 0 : parStart, shift);
        return true;
    case Qt::Key_End:
        SetCaretPos(control ? FModel->TextLength() : parStart + parLength, shift);
        return true;
    default:
        return false;
    }
}

void TReriRiziView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl pressed while the mouse rests over the text explains the character under it at once.
    if (FModel && event->key() == Qt::Key_Control && !event->isAutoRepeat()) {
        const QPoint global = QCursor::pos();
        const QPoint point = viewport()->mapFromGlobal(global);
        if (viewport()->rect().contains(point))
            ShowExplanation(point, global);
    }
    if (!FModel) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    bool handled = true;
    RunHandler([&] {
        handled = EditKey(event);
        if (!handled && MoveKey(event)) {
            handled = true;
            FHistory.BreakGroup();
            viewport()->update();
        }
    });
    if (handled)
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void TReriRiziView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        QToolTip::hideText();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void TReriRiziView::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
    if (!FModel)
        return;
    TypedText text = ToCodePage(event->commitString());
    if (!text.Bytes.empty())
        RunHandler([&] { ReplaceSelection(std::move(text), true); });
}

QVariant TReriRiziView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return FModel != nullptr;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TReriRiziView::Copy() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(ShownText(SelectionStart(), SelectionEnd() - SelectionStart()));
}

void TReriRiziView::Paste()
{
    TypedText text = ToCodePage(QGuiApplication::clipboard()->text());
    if (!text.Bytes.empty())
        ReplaceSelection(std::move(text));
}

void TReriRiziView::mousePressEvent(QMouseEvent* event)
{
    if (!FModel || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    FHistory.BreakGroup();
    RunHandler([&] {
        const QPoint point = event->position().toPoint();
        SetCaretPos(PositionAt(point), shift);
        if (!(FOptions & pmoPutExtraSpaces) || shift)
            return;
        // Past a paragraph's end the caret stands at the nearest whole column.
        const qreal beyond = point.x() - TextLeft() - CaretX();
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
        const int next = par.GetRuns().UpperBound(place.Offset);
        const DynInfo& run = next > 0 ? par.GetRuns().AttrAt(next - 1) : par.StartState();
        if (run.Style & StyleHasAttributes)
            shape = PointerShape(run.Cursor);
    }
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
    if (FModel && event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace Lexigraf
