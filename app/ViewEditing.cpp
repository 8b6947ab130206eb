// ViewEditing.cpp - the editor view's caret, keys, clipboard and edits: replacing the selection, undo and redo.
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

// Paragraph ends become LF, so the history, the bookmarks and the kept characters count one byte per
// position. A character without a byte in the code page becomes "?" and is kept beside the text.
TReriRiziView::TypedText ToCodePage(QString text)
{
    // Order matters: CRLF pairs become LF first, then any lone CR. The other way round, "a\r\nb"
    // would become "a\n\nb", which is two paragraph ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TReriRiziView::TypedText typed;
    // Iterating code points rather than UTF-16 units keeps a character outside the BMP to one byte
    // and one kept character, not two.
    for (const uint c : text.toUcs4()) {
        unsigned char byte = 0;
        if (!CodePage::Active().FromUnicode(static_cast<char32_t>(c), byte)) {
            // The offset is the index the "?" takes in Bytes, counted from the start of this text;
            // ReplaceSelection shifts it when it pads with spaces.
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
    // A symbol's index is its digit: ")" is Shift+0, "!" is Shift+1, and so on up to "(" for
    // Shift+9. So Ctrl+Shift+3 arriving as "#" gives 3.
    constexpr std::string_view Shifted = ")!@#$%^&*(";
    // Key codes of 0x80 and above are not looked up, so the narrowing cast to char cannot turn a
    // larger key code into one of these symbols.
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
    // Typing needs some text, no Ctrl or Meta command, and no control character in the text, so
    // keys such as Escape, whose text is a control character, never insert it.
    return !text.isEmpty() && !command &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

void TReriRiziView::SetCaretPos(std::int64_t position, bool keepAnchor)
{
    if (!FModel)
        return;
    const bool hadSelection = HasSelection();
    // Read before FCaret moves, so the paragraph the caret leaves gets repainted.
    const int oldPar = PlaceOf(FCaret).Index;
    // Clamped to 0..TextLength: with 10 bytes, a request for 15 puts the caret at 10 and a request
    // for -1 at 0. Without keepAnchor the selection collapses onto the caret.
    FCaret = std::clamp<std::int64_t>(position, 0, FModel->TextLength());
    if (!keepAnchor)
        FAnchor = FCaret;
    // The columns past the line end and the remembered x are dropped; MoveVertically sets
    // FDesiredX again after this call, so only vertical moves keep it.
    FExtraSpaces = 0;
    FDesiredX = -1;
    EnsureCaretVisible();
    RestartBlink();
    // A selection before or after may span many paragraphs, so the whole viewport repaints;
    // otherwise only the old and new caret paragraphs do.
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
    // The timer runs at half the flash time, so a flash time of 1000 ms gives 500 ms, and it runs
    // only with focus; without focus it stops.
    if (flash > 0 && hasFocus())
        FBlink->start(flash / 2);
    else
        FBlink->stop();
}

void TReriRiziView::SelectAll()
{
    if (!FModel)
        return;
    // The anchor goes to 0 only after SetCaretPos, since SetCaretPos without keepAnchor puts the
    // anchor on the caret; the caret ends at the text end.
    SetCaretPos(FModel->TextLength());
    FAnchor = 0;
}

QString TReriRiziView::ShownText(std::int64_t position, std::int64_t length) const
{
    // Expects a model. Each paragraph end becomes CRLF, and a "?" whose absolute position,
    // position + i, has a kept character shows that character instead of the code-page byte.
    const std::string bytes = FModel->TextRange(position, length);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n')
            text += QStringLiteral("\r\n");
        else if (const std::optional<char32_t> c =
                     byte == '?' ? FForeign.At(position + static_cast<std::int64_t>(i)) : std::nullopt)
            text += ViewText::ForeignString(*c);
        else
            text += ViewText::CharOf(byte);
    }
    return text;
}

std::string TReriRiziView::SelectedText() const
{
    if (!FModel || !HasSelection())
        return {};
    // Unlike ShownText, this keeps the code-page bytes, so kept characters stay "?"; only LF gains
    // a CR before it, and "a\nb" becomes "a\r\nb".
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

void TReriRiziView::ReplaceSelection(TypedText text, bool typed, std::optional<CaretState> caretBefore)
{
    // Backspace and Delete pass the caret from before they widened the anchor, so undo brings back
    // the bare caret rather than a one-character selection.
    const CaretState before = caretBefore.value_or(CaretState{FCaret, FAnchor});
    EditRecord record;
    TextEdit& edit = record.Forward;
    // The forward edit replaces the selection, or an empty range at the caret, with the new bytes;
    // the kept characters' offsets are relative to the inserted text.
    edit = {SelectionStart(), SelectionEnd() - SelectionStart(), std::move(text.Bytes)};
    record.ForwardChars = std::move(text.Chars);
    if (!HasSelection()) {
        const ParPlace caret = PlaceOf(FCaret);
        const int rest = FModel->ItemPtr(caret.Index)->ParLength() - caret.Offset;
        // Overwrite typing deletes as many bytes as it inserts, but never past the paragraph end.
        // At offset 3 of a 5-byte paragraph, typing "abc" deletes min(2, 3) = 2 bytes, so the line
        // end survives.
        if (typed && !FInsertMode)
            edit.DeleteLength = std::min<std::int64_t>(rest, static_cast<std::int64_t>(edit.Insert.size()));
        // With the caret standing past the line end, spaces fill the gap before the text and the
        // kept characters move right by as many: three extra spaces turn "x" into "   x". An
        // inserted line end gets no padding.
        if (FExtraSpaces > 0 && !edit.Insert.empty() && edit.Insert.front() != '\n') {
            edit.Insert.insert(0, static_cast<std::size_t>(FExtraSpaces), ' ');
            for (ForeignChar& c : record.ForwardChars)
                c.Offset += FExtraSpaces;
        }
    }
    // The backward edit is built before the model changes. It reinserts, at the same place, the
    // bytes and kept characters the forward edit removes; its DeleteLength becomes what
    // ApplyToModel reports as inserted, so undo takes out exactly that.
    record.Backward = {edit.Position, 0, FModel->TextRange(edit.Position, edit.DeleteLength)};
    record.BackwardChars = FForeign.Within(edit.Position, edit.DeleteLength);
    record.Backward.DeleteLength = ApplyToModel(edit, record.ForwardChars);
    // The caret lands after the inserted text, which collapses any selection.
    SetCaretPos(edit.Position + record.Backward.DeleteLength);
    // The history keeps the record together with the caret and anchor from before and after the
    // edit; typed goes along with it.
    FHistory.Record(std::move(record), before, {FCaret, FAnchor}, typed);
}

std::int64_t TReriRiziView::ApplyToModel(const TextEdit& edit, const std::vector<ForeignChar>& chars)
{
    EditSpan span;
    // Both ends are located in the old text, before ApplyEdit, since the bookmarks follow the span
    // as it was.
    FModel->PositionToPar(edit.Position, span.FirstPar, span.FirstOffset);
    FModel->PositionToPar(edit.Position + edit.DeleteLength, span.LastPar, span.LastOffset);
    span.LineEnds = static_cast<int>(std::count(edit.Insert.begin(), edit.Insert.end(), '\n'));
    const std::int64_t before = FModel->TextLength();
    FModel->ApplyEdit(edit);
    // The inserted count comes from the length change plus what was deleted: 100 bytes, with 3
    // deleted and 5 inserted, gives 102 - 100 + 3 = 5.
    const std::int64_t inserted = FModel->TextLength() - before + edit.DeleteLength;
    FBookmarks.Follow(span);
    FForeign.FollowEdit(edit.Position, edit.DeleteLength, inserted, chars);
    // The model reports the runs that changed; the text changed here too, and an edit beyond the scanned
    // paragraphs changes no runs.
    const bool linesChanged = span.LastPar != span.FirstPar || span.LineEnds > 0;
    // An edit inside one paragraph that inserts no line end repaints just that paragraph. One that
    // joins or splits paragraphs repaints from there to the last, since every paragraph below it
    // shifts.
    UpdatePars(span.FirstPar, linesChanged ? FModel->ParCount() - 1 : span.FirstPar);
    if (linesChanged)
        LinesChanged();
    return inserted;
}

void TReriRiziView::ReplayStep(const EditStep& step, bool backward)
{
    if (backward) {
        // Undo runs the records last to first, since each record's positions refer to the text
        // left by the records before it.
        for (auto record = step.Edits.rbegin(); record != step.Edits.rend(); ++record)
            (void)ApplyToModel(record->Backward, record->BackwardChars);
    } else {
        for (const EditRecord& record : step.Edits)
            (void)ApplyToModel(record.Forward, record.ForwardChars);
    }
    const CaretState caret = backward ? step.Before : step.After;
    // Placing the anchor first collapses the selection onto it; the caret then moves with
    // keepAnchor, so the stored selection comes back whole.
    SetCaretPos(caret.Anchor);
    SetCaretPos(caret.Caret, true);
}

void TReriRiziView::Undo()
{
    if (!FModel)
        return;
    // TakeUndo gives null when there is nothing to undo, and then nothing changes.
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
    const std::string_view text = FModel->ItemPtr(place.Index)->Text();
    const std::int64_t parStart = position - place.Offset;
    const auto length = static_cast<int>(text.size());
    // Only called with offsets inside the paragraph; the check below keeps place.Offset under
    // length.
    const auto separatorAt = [&](int offset) { return IsSeparator(static_cast<unsigned char>(text[offset])); };
    // At or past the paragraph end there is no character, so the caret just moves there.
    if (place.Offset >= length) {
        SetCaretPos(position);
        return;
    }
    int from = place.Offset;
    int to = place.Offset + 1;
    // On a separator, only that character is selected. On a word, the range grows both ways to the
    // nearest separators, so offset 4 in "ab cd" selects "cd", offsets 3 to 5.
    if (!separatorAt(place.Offset)) {
        while (from > 0 && !separatorAt(from - 1))
            --from;
        while (to < length && !separatorAt(to))
            ++to;
    }
    // The anchor goes to the word start and the caret to its end.
    SetCaretPos(parStart + from);
    SetCaretPos(parStart + to, true);
}

std::int64_t TReriRiziView::WordLeft(std::int64_t position) const
{
    const ParPlace place = PlaceOf(position);
    // At a paragraph start, the caret steps back over the line end onto the previous paragraph's
    // end; at position 0 it stays.
    if (place.Offset == 0)
        return std::max<std::int64_t>(0, position - 1);
    const std::string_view text = FModel->ItemPtr(place.Index)->Text();
    int offset = place.Offset;
    // Separators left of the caret are skipped first, then the word: in "ab cd", offset 3 passes
    // the space to 2 and then goes to 0.
    while (offset > 0 && IsSeparator(static_cast<unsigned char>(text[offset - 1])))
        --offset;
    while (offset > 0 && !IsSeparator(static_cast<unsigned char>(text[offset - 1])))
        --offset;
    return position - place.Offset + offset;
}

std::int64_t TReriRiziView::WordRight(std::int64_t position) const
{
    const ParPlace place = PlaceOf(position);
    const std::string_view text = FModel->ItemPtr(place.Index)->Text();
    const auto length = static_cast<int>(text.size());
    // At the paragraph end, the caret steps over the line end, but never past the text end.
    if (place.Offset == length)
        return std::min(FModel->TextLength(), position + 1);
    int offset = place.Offset;
    // The rest of the word goes first, then the separators, so the caret stops at the next word's
    // start: in "ab cd", offset 0 goes to 2 and then to 3.
    while (offset < length && !IsSeparator(static_cast<unsigned char>(text[offset])))
        ++offset;
    while (offset < length && IsSeparator(static_cast<unsigned char>(text[offset])))
        ++offset;
    return position - place.Offset + offset;
}

void TReriRiziView::ToggleBookmark(int number, int par)
{
    // A number outside 0..Bookmarks::Count-1, or a paragraph outside the text, is ignored.
    if (!FModel || number < 0 || number >= Bookmarks::Count || par < 0 || par >= FModel->ParCount())
        return;
    FBookmarks.Toggle(number, par);
    emit ViewChanged();
}

void TReriRiziView::GotoBookmark(int number)
{
    if (!FModel || number < 0 || number >= Bookmarks::Count || FBookmarks.Par(number) < 0)
        return;
    // A stored paragraph past the last one is clamped to the last, so the jump stays inside the
    // text.
    SetCaretPos(FModel->ParStartPos(std::min(FBookmarks.Par(number), FModel->ParCount() - 1)));
}

void TReriRiziView::MoveVertically(int lines, bool keepAnchor)
{
    const ParPlace caret = PlaceOf(FCaret);
    // The remembered x outlives short lines: moving down through an empty line and on returns to
    // the starting column.
    const qreal x = FDesiredX >= 0 ? FDesiredX : OffsetX(caret.Index, caret.Offset);
    // One paragraph is one row, so the target is a paragraph index, clamped to the text.
    const int target = std::clamp(caret.Index + lines, 0, FModel->ParCount() - 1);
    // A page moves the view along with the caret.
    if (lines < -1 || lines > 1)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + target - caret.Index);
    // OffsetAtX turns the x into an offset in the target paragraph; FDesiredX is set afterwards,
    // since SetCaretPos clears it.
    SetCaretPos(FModel->ParStartPos(target) + OffsetAtX(target, x), keepAnchor);
    FDesiredX = x;
}

bool TReriRiziView::EditKey(QKeyEvent* event)
{
    // The keypad bit is dropped so keypad keys compare like the main ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Z and Ctrl+Y are tested by key as well as through the platform's sequences, so they
    // work where the platform binds other keys.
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
        // Cut copies, then deletes the selection by replacing it with nothing; without a
        // selection, neither step does anything.
        if (HasSelection())
            ReplaceSelection({});
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        if (FOptions & pmoInsertKeyActive)
            SetInsertMode(!FInsertMode);
    } else if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        // Tab counts as typing, so in overwrite mode it replaces a character.
        ReplaceSelection({"\t", {}}, true);
    } else if (event->key() == Qt::Key_Backspace && FExtraSpaces > 0 && !HasSelection()) {
        // Beyond the end there is nothing to delete: the caret steps back one column.
        --FExtraSpaces;
        RestartBlink();
        viewport()->update();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return is not typing, so it inserts a line end even in overwrite mode.
        ReplaceSelection({"\n", {}});
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        const CaretState before{FCaret, FAnchor};
        if (!HasSelection()) {
            const bool back = event->key() == Qt::Key_Backspace;
            // With no selection, the anchor widens by one character so that ReplaceSelection
            // deletes it. At the text start for Backspace, or the end for Delete, the key is taken
            // and nothing changes.
            if (back ? FCaret == 0 : FCaret == FModel->TextLength())
                return true;
            FAnchor = back ? FCaret - 1 : FCaret + 1;
        }
        ReplaceSelection({}, false, before);
    } else if (IsTyping(*event)) {
        // Characters the code page lacks become "?", with the character kept beside the text.
        TypedText text = ToCodePage(event->text());
        if (!text.Bytes.empty())
            ReplaceSelection(std::move(text), true);
    } else {
        // Keys not handled so far may toggle or jump to a bookmark; false lets keyPressEvent try
        // the movement keys.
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
    // Ctrl+Shift+digit toggles that bookmark on the caret's paragraph, and Ctrl+digit jumps to it;
    // other modifiers leave the key unhandled.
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
    // Shift and Control are tested as bits, so extra modifiers do not stop a move.
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const ParPlace caret = PlaceOf(FCaret);
    const std::int64_t parStart = FCaret - caret.Offset;
    const int parLength = FModel->ItemPtr(caret.Index)->ParLength();
    const bool wrap = (FOptions & pmoWrapCaret) != 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left: Ctrl moves by word; a selection without Shift collapses to its start; a column
        // past the line end steps back; at offset 0 the caret crosses to the previous paragraph
        // only with pmoWrapCaret.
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
        // Right mirrors Left, except that it never moves into columns past the line end.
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
        // Home and End go to the paragraph's ends; with Ctrl they go to the text's ends.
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
    // Move keys are tried only when EditKey leaves the key. A move ends the history group and
    // repaints the whole viewport, since the selection may have changed.
    RunHandler([&] {
        handled = EditKey(event);
        if (!handled && MoveKey(event)) {
            handled = true;
            FHistory.BreakGroup();
            viewport()->update();
        }
    });
    // Unhandled keys go to the scroll area's own handling.
    if (handled)
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void TReriRiziView::keyReleaseEvent(QKeyEvent* event)
{
    // Releasing Ctrl hides the explanation that pressing it showed.
    if (event->key() == Qt::Key_Control)
        QToolTip::hideText();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void TReriRiziView::inputMethodEvent(QInputMethodEvent* event)
{
    // The event is accepted even without a model; only the committed string is inserted, as typed
    // text.
    event->accept();
    if (!FModel)
        return;
    TypedText text = ToCodePage(event->commitString());
    if (!text.Bytes.empty())
        RunHandler([&] { ReplaceSelection(std::move(text), true); });
}

QVariant TReriRiziView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are enabled only while there is a text to edit.
    if (query == Qt::ImEnabled)
        return FModel != nullptr;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TReriRiziView::Copy() const
{
    // The clipboard gets the shown text: line ends as CRLF and kept characters back in place of
    // "?".
    if (HasSelection())
        QGuiApplication::clipboard()->setText(ShownText(SelectionStart(), SelectionEnd() - SelectionStart()));
}

void TReriRiziView::Paste()
{
    TypedText text = ToCodePage(QGuiApplication::clipboard()->text());
    // Pasted text is converted like typed text but is not typing, so it inserts even in overwrite
    // mode.
    if (!text.Bytes.empty())
        ReplaceSelection(std::move(text));
}

} // namespace Lexigraf
