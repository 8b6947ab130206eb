// HighlightCommand.cpp - scans a text with the main chain, replays an edits file and prints the runs.
#include "cli/HighlightCommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/ChainOptions.h"
#include "cli/Cli.h"
#include "cli/CommandInput.h"
#include "output/RunOutput.h"
#include "editor/RunCompare.h"
#include "editor/TextEdit.h"
#include "highlight/MainChain.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// Input starts as "-", which the usage treats as standard input. Edits stays empty when --edits is
// absent.
struct HighlightOptions {
    ChainOptions Chain;
    RunFormat Format = RunFormat::Runs;
    std::optional<std::string> Edits;
    bool VerifyIncremental = false;
    std::string Input = "-";
};

HighlightOptions ParseHighlightArgs(const std::vector<std::string>& args)
{
    HighlightOptions options;
    bool haveInput = false;
    ArgScanner scan(args);
    while (scan.Next()) {
        // Chain options are tried first, then --format, --edits and --verify-incremental. The
        // single operand becomes Input, and a second operand is refused.
        if (options.Chain.Take(scan))
            continue;
        if (scan.IsValueOption("--format")) {
            const std::string name = scan.OptionValue();
            const std::optional<RunFormat> format = RunFormatNamed(name);
            // Any name RunFormatNamed does not know is a usage error. The message names the
            // accepted runs, html and ansi.
            if (!format)
                throw UsageError(std::string("--format takes runs, html or ansi, not '") + name + "'");
            options.Format = *format;
        } else if (scan.IsValueOption("--edits"))
            options.Edits = scan.OptionValue();
        else if (scan.IsFlag("--verify-incremental"))
            options.VerifyIncremental = true;
        else if (scan.IsOption())
            scan.RejectOption();
        else if (haveInput)
            scan.RejectOperand();
        else {
            options.Input = scan.Current();
            haveInput = true;
        }
    }
    options.Chain.Check();
    return options;
}

// Applies the edits in order; with a checker, compares after each edit with a fresh scan of the new text.
// Returns the one-line report of the first difference, or nothing.
std::optional<std::string> ApplyEdits(MainChain& chain, const std::vector<TextEdit>& edits,
                                      const std::vector<std::vector<ForeignChar>>& chars, ForeignChars& foreign,
                                      MainChain* fresh)
{
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::int64_t before = chain.ReriRizi1.TextLength();
        chain.ReriRizi1.ApplyEdit(edits[i]);
        // The inserted length is recovered from the change in text length. From 100 characters,
        // deleting 3 and ending at 102 gives 102 - 100 + 3 = 5. chars is indexed in step with
        // edits, so each edit needs its own entry.
        const std::int64_t inserted = chain.ReriRizi1.TextLength() - before + edits[i].DeleteLength;
        // FollowEdit moves the foreign characters with each edit, so the positions later passed to
        // WriteRunOutput match the edited text.
        foreign.FollowEdit(edits[i].Position, edits[i].DeleteLength, inserted, chars[i]);
        if (fresh == nullptr)
            continue;
        // The fresh chain rescans the whole edited text from scratch. The first run difference
        // stops the loop, so later edits are not applied, and the report reads like "edit 3: ...".
        fresh->ReriRizi1.SetText(chain.ReriRizi1.Text());
        if (const std::optional<std::string> difference = FirstRunDifference(chain.ReriRizi1, fresh->ReriRizi1)) {
            std::string report = "edit ";
            report += std::to_string(i + 1);
            report += ": ";
            report += *difference;
            return report;
        }
    }
    return std::nullopt;
}

} // namespace

int RunHighlight(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const HighlightOptions options = ParseHighlightArgs(args);
    // Read everything first, so a bad file stops the command before any work.
    std::vector<std::vector<ForeignChar>> editChars;
    // The edits file is parsed before the chain is built. ParseEdits fills editChars alongside the
    // edits that ApplyEdits indexes in step.
    const std::vector<TextEdit> edits = options.Edits ? ParseEdits(ReadInputBytes(*options.Edits), *options.Edits, &editChars)
                                                      : std::vector<TextEdit>();
    std::unique_ptr<MainChain> chain = options.Chain.MakeChain(&err);
    ForeignChars foreign = LoadInput(chain->ReriRizi1, options.Input, options.Chain.Encoding);
    // The whole text is scanned before any edit, so each edit updates runs that already exist.
    chain->ReriRizi1.ScanAll();

    // A second chain is built only when verifying with at least one edit. Otherwise it is null,
    // and ApplyEdits skips every comparison.
    const std::unique_ptr<MainChain> fresh =
        options.VerifyIncremental && !edits.empty() ? options.Chain.MakeChain() : nullptr;
    if (const std::optional<std::string> difference = ApplyEdits(*chain, edits, editChars, foreign, fresh.get())) {
        ReportError(err, *difference);
        return ExitError;
    }
    WriteRunOutput(chain->ReriRizi1, options.Format, out, &foreign);
    // release() drops ownership without destroying the chain, leaving its memory to process exit.
    if (MemoryLeftToExit())
        (void)chain.release();
    return ExitOk;
}

} // namespace Lexigraf
