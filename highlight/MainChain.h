// MainChain.h - the main window's editor and highlighter chain, wired as the window wires them, without Qt.
#pragma once

#include <string>

#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"
#include "highlight/NumberHilit.h"
#include "highlight/RegExHilit.h"

namespace Lexigraf {

inline constexpr const char* MainSeparators = " (),.;[]{}";
inline constexpr const char* RegExSeparators = " ,.;";

// The window and lexigraf-cli both build their highlighting from this, so the two cannot drift.
// Members are declared in chain order: the editor comes last and is destroyed first, leaving its
// highlighter's FEditors itself (the highlighter would detach it in the other order too).
struct MainChain {
    // ExtHighlighter1 with the default lists and the window's separators is ReriRizi1's highlighter, and
    // RegExHighlighter1 (no entries) its sub-highlighter. NumberHighlighter1 is attached to nothing; the
    // editor's own lists stay empty.
    MainChain();
    // Deleted so chains can not be copied: the editor holds its highlighter's address.
    MainChain(const MainChain&) = delete;
    MainChain& operator=(const MainChain&) = delete;

    // "Load zynReriRizi INI" once a file is chosen: both lists from the file's sections, then ReapplyLists.
    // A missing file or section empties that list. On a bad line raises EConvertError with the lists as
    // LoadListsFromIni leaves them, and the editor is not re-applied. Returns the line where a NUL byte
    // ended the file's reading, or 0.
    int LoadLists(const std::string& iniFile);
    // The same for RegExHighlighter1's lists.
    int LoadRegExLists(const std::string& iniFile);
    // The editor's UpperCaseType and the CaseMode of every list of the chain, then ReapplyLists: with
    // pmuAnsi, caseless entries match the code page's letters in either case.
    void SetUpperCase(TpmUpperCase mode);

    TExtHighlighter ExtHighlighter1;
    TRegExHighlighter RegExHighlighter1;
    TNumberHighlighter NumberHighlighter1;
    TReriRizi ReriRizi1;
};

} // namespace Lexigraf
