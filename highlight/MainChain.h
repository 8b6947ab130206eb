// MainChain.h - the main window's editor and highlighter chain, wired as the window wires them, without Qt.
#pragma once

#include <string>

#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"

namespace Lexigraf {

inline constexpr const char* MainSeparators = " (),.;[]{}";

// The window and lexigraf-cli both build their highlighting from this, so the two cannot drift.
// Members are declared in chain order: the editor comes last and is destroyed first, leaving its
// highlighter's FEditors itself (the highlighter would detach it in the other order too).
struct MainChain {
    // ExtHighlighter1 with the default lists and the window's separators is ReriRizi1's highlighter;
    // the editor's own lists stay empty.
    MainChain();
    // Deleted so chains can not be copied: the editor holds its highlighter's address.
    MainChain(const MainChain&) = delete;
    MainChain& operator=(const MainChain&) = delete;

    // "Load zynReriRizi INI" once a file is chosen: both lists from the file's sections, then ReapplyLists.
    // A missing file or section empties that list. On a bad line raises EConvertError with the lists as
    // LoadListsFromIni leaves them, and the editor is not re-applied.
    void LoadLists(const std::string& iniFile);

    TExtHighlighter ExtHighlighter1;
    TReriRizi ReriRizi1;
};

} // namespace Lexigraf
