// EditsFileFuzz.cpp - lexigraf-cli's edits file reader, then the edits it read on the window's chain.
// A malformed line ends with the reader's message, an edit outside the text with the editor's; after
// the edits the runs equal those of a fresh scan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandInput.h"
#include "editor/RunCompare.h"
#include "fuzz/FuzzInput.h"
#include "highlight/MainChain.h"
#include "platform/Exceptions.h"

using namespace Lexigraf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<TextEdit> edits;
    try {
        edits = ParseEdits(std::string_view(reinterpret_cast<const char*>(data), size), "edits");
    } catch (const Exception&) {
        return 0;
    }
    MainChain chain;
    chain.ReriRizi1.SetText("(define (f x) ; note\r\n  \"text\" (+ x 1))\n");
    chain.ReriRizi1.ScanAll();
    for (const TextEdit& edit : edits) {
        // Inserted texts stay small, so the scans stay quick however large the numbers are.
        if (edit.Insert.size() > 4096)
            continue;
        try {
            chain.ReriRizi1.ApplyEdit(edit);
        } catch (const EListError&) {
            Fuzz::Check(edit.Position > chain.ReriRizi1.TextLength() ||
                            edit.DeleteLength > chain.ReriRizi1.TextLength() - edit.Position,
                        "an edit inside the text was refused");
        }
    }
    MainChain fresh;
    fresh.ReriRizi1.SetText(chain.ReriRizi1.Text());
    if (const auto difference = FirstRunDifference(chain.ReriRizi1, fresh.ReriRizi1))
        Fuzz::Fail("after the edits: " + *difference);
    return 0;
}
