// HelpWindow.h - the help pages that ship with the program, shown in a window of their own.
#pragma once

#include <QString>

class QWidget;

namespace Lexigraf {

// The resource page for a help keyword ("Keywords editor"); empty when none ships.
[[nodiscard]] QString HelpPageFor(const QString& keyword);
// Opens (or raises) the help window on the keyword's page; a keyword without a page shows a short note.
// The window lies wholly on the screen, over its parent when there is one; Esc closes it.
// Returns the window.
QWidget* ShowHelpWindow(QWidget* parent, const QString& keyword);

} // namespace Lexigraf
