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
    // Short texts: every start position may spend the engine's whole backtracking limit, so the time of a
    // paragraph grows with its length times that limit (a known open finding, see docs/limits.md). Crashes
    // and engine misuse show on short texts as well.
    std::string text = in.Rest();
    text.resize(std::min<std::size_t>(text.size(), 256));
    editor.SetText(text);
    try {
        editor.ScanAll();
        editor.InsertText(editor.TextLength() / 2, "a(b)\n1");
    } catch (const ERegExpr&) {
    }
    return 0;
}
