// NumberFuzz.cpp - the number highlighter on a text from the input, decimal and hexadecimal; an edit
// leaves the runs of a fresh scan.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "fuzz/FuzzInput.h"
#include "highlight/NumberHilit.h"

using namespace Lexigraf;

namespace {

// The bytes of every text, drawn from the input: digits, hexadecimal letters, signs, exponent
// letters and separator-like bytes, so that number-shaped stretches and their boundaries turn up
// often.
constexpr std::string_view Alphabet = "0123456789abcdefxX$.,;() \n-+eE";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput in(data, size);
    // Two input bytes pick the options by their low bits.
    const bool hex = in.Byte() % 2 == 1;
    const bool separators = in.Byte() % 2 == 1;
    // Both highlighters get the same options; otherwise the fresh scan would differ from the
    // edited one for reasons that have nothing to do with the edits.
    const auto make = [&](TNumberHighlighter& h) {
        h.SetCTypeHex(hex);
        if (separators)
            h.SetSeparators(" (),.;[]{}");
    };
    TNumberHighlighter highlighter;
    make(highlighter);
    TReriRizi editor;
    editor.SetHighlighter(&highlighter);
    editor.SetText(in.Text(300, Alphabet));
    editor.ScanAll();
    while (!in.Empty()) {
        const std::int64_t length = editor.TextLength();
        TextEdit edit;
        edit.Position = static_cast<std::int64_t>(in.Below(static_cast<std::uint32_t>(length) + 1));
        // Capped at length - Position, so a deletion never runs past the end of the text.
        edit.DeleteLength = std::min<std::int64_t>(in.Below(4), length - edit.Position);
        edit.Insert = in.Text(4, Alphabet);
        editor.ApplyEdit(edit);
    }
    TNumberHighlighter freshHighlighter;
    make(freshHighlighter);
    TReriRizi fresh;
    fresh.SetHighlighter(&freshHighlighter);
    fresh.SetText(editor.Text());
    // Any difference between the runs kept through the edits and those of a fresh scan of the same
    // final text is a finding.
    if (const auto difference = FirstRunDifference(editor, fresh))
        Fuzz::Fail("after the edits: " + *difference);
    return 0;
}
