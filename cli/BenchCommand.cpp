// BenchCommand.cpp - times a full scan and seeded single-character edits of the main chain.
#include "cli/BenchCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "cli/ChainOptions.h"
#include "cli/Cli.h"
#include "cli/CommandInput.h"
#include "cli/InstructionCounter.h"
#include "output/RunOutput.h"
#include "output/Statistics.h"
#include "editor/TextEdit.h"
#include "highlight/MainChain.h"

namespace Lexigraf {

namespace {

constexpr int DefaultEdits = 1000;
// Fixed, so two runs on the same text time the same edits.
constexpr std::uint64_t EditSeed = 42;
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

using Clock = std::chrono::steady_clock;

struct BenchOptions {
    ChainOptions Chain;
    int Edits = DefaultEdits;
    std::string Input;
};

int ParseEditCount(const std::string& value)
{
    int count = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() || count < 0)
        throw UsageError(std::string("--edits takes a count of 0 or more, not '") + value + "'");
    return count;
}

BenchOptions ParseBenchArgs(const std::vector<std::string>& args)
{
    BenchOptions options;
    bool haveInput = false;
    ArgScanner scan(args);
    while (scan.Next()) {
        if (options.Chain.Take(scan))
            continue;
        if (scan.IsValueOption("--edits"))
            options.Edits = ParseEditCount(scan.OptionValue());
        else if (scan.IsOption())
            scan.RejectOption();
        else if (haveInput)
            scan.RejectOperand();
        else {
            options.Input = scan.Current();
            haveInput = true;
        }
    }
    if (!haveInput)
        throw UsageError("missing INPUT");
    options.Chain.Check();
    return options;
}

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// Alternately a random letter inserted and one character deleted, each at a random position; a delete
// may take a paragraph end and join two paragraphs. Returns each edit's time in microseconds.
std::vector<double> TimeEdits(TReriRizi& editor, int count)
{
    std::mt19937_64 random(EditSeed);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t length = editor.TextLength();
        TextEdit edit;
        if (i % 2 == 0 || length == 0) {
            edit.Position = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(length + 1));
            edit.Insert.assign(1, Letters[random() % Letters.size()]);
        } else {
            edit.Position = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(length));
            edit.DeleteLength = 1;
        }
        const Clock::time_point start = Clock::now();
        editor.ApplyEdit(edit);
        micros.push_back(Seconds(Clock::now() - start) * 1e6);
    }
    return micros;
}

// Takes whatever is written and keeps none of it: the page is made in full, but not stored.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct Measured {
    double Seconds = 0;
    std::optional<std::uint64_t> Instructions;
};

template <typename Work>
Measured Measure(InstructionCounter& counter, Work&& work)
{
    Measured measured;
    counter.Start();
    const Clock::time_point start = Clock::now();
    work();
    measured.Seconds = Seconds(Clock::now() - start);
    measured.Instructions = counter.Stop();
    return measured;
}

void AppendField(std::string& json, const char* name, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    json += json.empty() ? "{\"" : ",\"";
    json += name;
    json += "\":";
    json += text;
}

void AppendRate(std::string& json, const char* speedName, const char* countName, const Measured& measured, double bytes)
{
    AppendField(json, speedName, "%.2f", measured.Seconds > 0 ? bytes / 1e6 / measured.Seconds : 0.0);
    if (measured.Instructions && bytes > 0)
        AppendField(json, countName, "%.1f", static_cast<double>(*measured.Instructions) / bytes);
    else {
        json += ",\"";
        json += countName;
        json += "\":null";
    }
}

} // namespace

int RunBench(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const BenchOptions options = ParseBenchArgs(args);
    std::unique_ptr<MainChain> owned = options.Chain.MakeChain(&err);
    MainChain& chain = *owned;
    std::string text = ReadInputText(options.Input, options.Chain.Encoding);
    const double bytes = static_cast<double>(text.size());
    InstructionCounter counter;

    // The text is loaded first; the figure is the first-layout scan alone.
    // Handed over, not copied: the editor's paragraphs view the one copy of the text. A whole-text scan
    // needs no paragraph objects: blocks keep the runs of paragraphs nothing asked for.
    chain.ReriRizi1.SetSharedText(ShareString(std::move(text)));
    const Measured scan = Measure(counter, [&] { chain.ReriRizi1.ScanAll(); });
    const int paragraphs = chain.ReriRizi1.ParCount();
    const double runBytes = static_cast<double>(chain.ReriRizi1.RunMemoryBytes());

    const std::vector<double> micros = TimeEdits(chain.ReriRizi1, options.Edits);
    // Gone before the page is made, so the peak memory is that of one text, as for highlight.
    owned.reset();

    // What highlight --format html does after its start: read, split into paragraphs, scan, write the page;
    // the new chain is freed after the measure, as the command leaves it to the system.
    std::unique_ptr<MainChain> page = options.Chain.MakeChain();
    DiscardBuffer discard;
    std::ostream sink(&discard);
    const Measured html = Measure(counter, [&] {
        const ForeignChars foreign = LoadInput(page->ReriRizi1, options.Input, options.Chain.Encoding);
        WriteRunOutput(page->ReriRizi1, RunFormat::Html, sink, &foreign);
    });
    page.reset();

    std::string json;
    AppendField(json, "bytes", "%.0f", bytes);
    AppendField(json, "paragraphs", "%.0f", paragraphs);
    AppendField(json, "full_scan_s", "%.6f", scan.Seconds);
    AppendRate(json, "mb_per_s", "instructions_per_byte", scan, bytes);
    AppendField(json, "html_s", "%.6f", html.Seconds);
    AppendRate(json, "html_mb_per_s", "html_instructions_per_byte", html, bytes);
    AppendField(json, "edits", "%.0f", options.Edits);
    AppendField(json, "edit_median_us", "%.2f", Percentile(micros, 0.5));
    AppendField(json, "edit_p99_us", "%.2f", Percentile(micros, 0.99));
    AppendField(json, "run_bytes_per_text_byte", "%.4f", bytes > 0 ? runBytes / bytes : 0.0);
    // Where the counts come from, or why there are none: said in the figures, where they are read.
    json += ",\"instruction_counter\":";
    json += nlohmann::json(counter.Available() ? std::string("perf_event_open") : "none, " + counter.Reason()).dump();
    json += "}\n";
    out << json;
    return ExitOk;
}

} // namespace Lexigraf
