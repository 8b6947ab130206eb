// RegexFuzz.cpp - the regular-expression highlighter with expressions and a text from the input.
// An expression that does not compile or exceeds the engine's limits ends with ERegExpr; anything else
// (a crash, a hang, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/ReriRizi.h"
#include "fuzz/FuzzInput.h"
#include "highlight/RegExHilit.h"
#include "platform/RegExpr.h"

using namespace Lexigraf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput in(data, size);
    TRegExHighlighter highlighter;
    const std::uint8_t modifiers = in.Byte();
    highlighter.SetRegExStartStop((modifiers & 1) != 0);
    highlighter.SetExtendedSyntax((modifiers & 2) != 0);
    highlighter.SetGreedyStyle((modifiers & 4) == 0);
    highlighter.SetRussianAlphaChars((modifiers & 8) != 0);
    for (std::uint32_t n = in.Below(4); n > 0; --n)
        highlighter.Keywords().AddExtKeyword(in.Text(24), in.Byte(), 1, 1, 0, 0, 0, clNone, 255);
    for (std::uint32_t n = in.Below(3); n > 0; --n)
        highlighter.StartStopKeys().AddExtKey(in.Text(12), in.Text(12), in.Byte(), 2, 1, 0, 0, 0, clNone, 128,
                                              in.Byte());
    TReriRizi editor;
    editor.SetHighlighter(&highlighter);
    // The engine bounds the backtracking of the searches over a paragraph by its length, so texts of any
    // length the fuzzer makes must end within its timeout.
    editor.SetText(in.Rest());
    try {
        editor.ScanAll();
        editor.InsertText(editor.TextLength() / 2, "a(b)\n1");
    } catch (const ERegExpr&) {
    }
    return 0;
}
