// DialogDriver.h - runs the keyword editor from a command with test actions in place of its modal loop.
#pragma once

#include <QTest>
#include <functional>

#include "app/KeysEditorDialog.h"

namespace Lexigraf {

// Runs command; when it opens the keyword editor, the dialog is shown and activated and actions run on it,
// their result being the dialog's. True when the dialog opened.
inline bool DriveKeysEditor(const std::function<void()>& command, const std::function<int(TDlgExtKeysEditor&)>& actions)
{
    bool opened = false;
    const auto previous = TDlgExtKeysEditor::SetRunHook([&](TDlgExtKeysEditor& dialog) {
        opened = true;
        dialog.show();
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog, 1000);
        return actions(dialog);
    });
    command();
    TDlgExtKeysEditor::SetRunHook(previous);
    return opened;
}

// Types text into a number box as a user does: focus, select what it holds, type.
inline void TypeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keyClicks(box, text);
}

} // namespace Lexigraf
