// LexigrafBench.cpp - Google Benchmark timings of the main chain: first layout, HTML output, one-character
// edits and run memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "editor/TextEdit.h"
#include "highlight/MainChain.h"
#include "highlight/ExtHilit.h"
#include "keywords/StartStopKeyList.h"
#include "lint/ListLint.h"
#include "platform/IniFile.h"
#include "output/RunOutput.h"
#include "output/Statistics.h"

namespace Lexigraf {
namespace {

constexpr std::size_t CorpusBytes = 10'000'000;
constexpr std::size_t EditParagraphs = 200'000;
constexpr std::uint64_t CorpusSeed = 1;
constexpr std::uint64_t EditSeed = 42;
constexpr std::size_t EditPositions = 1 << 16;

const std::string& TenMegabytes()
{
    static const std::string text = MakeNewLispCorpus(CorpusBytes, CorpusSeed);
    return text;
}

// Takes everything written to it and keeps only the count, so output speed is the formatting alone.
class CountingBuffer : public std::streambuf {
public:
    [[nodiscard]] std::int64_t Count() const noexcept { return FCount; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        FCount += count;
        return count;
    }
    int_type overflow(int_type ch) override
    {
        ++FCount;
        return traits_type::not_eof(ch);
    }

private:
    std::int64_t FCount = 0;
};

void BM_FirstLayoutScan(benchmark::State& state)
{
    const std::string& text = TenMegabytes();
    MainChain chain;
    for (auto _ : state) {
        state.PauseTiming();
        chain.ReriRizi1.SetText(text);
        state.ResumeTiming();
        chain.ReriRizi1.ScanAll();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FirstLayoutScan)->Unit(benchmark::kMillisecond);

void BM_HighlightHtml(benchmark::State& state)
{
    const std::string& text = TenMegabytes();
    MainChain chain;
    CountingBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        chain.ReriRizi1.SetText(text);
        WriteRunOutput(chain.ReriRizi1, RunFormat::Html, out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["html_bytes_per_text_byte"] =
        static_cast<double>(sink.Count()) / static_cast<double>(state.iterations() * text.size());
}
BENCHMARK(BM_HighlightHtml)->Unit(benchmark::kMillisecond);

// The output alone, on a text scanned once: what the HTML format adds to the scan.
void BM_HtmlOutputOnly(benchmark::State& state)
{
    const std::string& text = TenMegabytes();
    MainChain chain;
    chain.ReriRizi1.SetText(text);
    chain.ReriRizi1.ScanAll();
    CountingBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state)
        WriteRunOutput(chain.ReriRizi1, RunFormat::Html, out);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_HtmlOutputOnly)->Unit(benchmark::kMillisecond);

bool HoldsTestKey(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return lower.find("test") != std::string::npos;
}

// A scanned 200,000-paragraph document and seeded positions inside its paragraphs. Each position takes an
// insert and then a delete of that letter, so the text returns to what it was after every pair. Paragraphs
// that hold a Test1 or Test2 key are left out: cutting one would open a stretch into later paragraphs.
struct EditDocument {
    EditDocument()
    {
        Chain.ReriRizi1.SetText(MakeNewLispParagraphs(EditParagraphs, CorpusSeed));
        Chain.ReriRizi1.ScanAll();
        std::mt19937_64 random(EditSeed);
        constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        while (Positions.size() < EditPositions) {
            const int par = static_cast<int>(random() % EditParagraphs);
            const std::string_view text = Chain.ReriRizi1.ItemPtr(par)->Text();
            if (HoldsTestKey(text))
                continue;
            const auto offset = static_cast<std::int64_t>(random() % (text.size() + 1));
            Positions.push_back(Chain.ReriRizi1.ParStartPos(par) + offset);
            Letters.push_back(letters[random() % letters.size()]);
        }
    }

    MainChain Chain;
    std::vector<std::int64_t> Positions;
    std::string Letters;
    std::size_t Next = 0; // counts edits; odd while a letter is in the text
};


void BM_OneCharEdit(benchmark::State& state)
{
    static EditDocument document;
    TReriRizi& editor = document.Chain.ReriRizi1;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    TextEdit edit;
    for (auto _ : state) {
        const std::size_t pair = (document.Next / 2) % EditPositions;
        edit.Position = document.Positions[pair];
        const bool insert = document.Next % 2 == 0;
        edit.DeleteLength = insert ? 0 : 1;
        edit.Insert.assign(insert ? 1 : 0, document.Letters[pair]);
        const auto start = std::chrono::steady_clock::now();
        editor.ApplyEdit(edit);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        ++document.Next;
    }
    if (document.Next % 2 != 0) { // take the last letter out again, untimed
        editor.DeleteText(document.Positions[(document.Next / 2) % EditPositions], 1);
        ++document.Next;
    }
    state.counters["paragraphs"] = editor.ParCount();
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(BM_OneCharEdit)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Keystrokes in the middle of one 64 KB line of code (the corpus with its line ends and comment keys turned
// into blanks): a letter typed, then taken back, at a few places near each other. From the third edit on,
// each re-scans the stretch around it, not the line.
void BM_KeystrokeInLongLine(benchmark::State& state)
{
    std::string line = MakeNewLispCorpus(64 * 1024, CorpusSeed);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == ';'; }, ' ');
    MainChain chain;
    TReriRizi& editor = chain.ReriRizi1;
    editor.SetText(line);
    editor.ScanAll();
    std::vector<double> micros;
    micros.reserve(1 << 20);
    const auto middle = static_cast<std::int64_t>(line.size() / 2);
    TextEdit edit;
    std::size_t next = 0;
    for (auto _ : state) {
        const bool insert = next % 2 == 0;
        edit.Position = middle + static_cast<std::int64_t>(next / 2 % 8);
        edit.DeleteLength = insert ? 0 : 1;
        edit.Insert.assign(insert ? 1 : 0, 'q');
        const auto start = std::chrono::steady_clock::now();
        editor.ApplyEdit(edit);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        ++next;
    }
    state.counters["line_bytes"] = static_cast<double>(line.size());
    state.counters["median_us"] = Percentile(micros, 0.5);
}
BENCHMARK(BM_KeystrokeInLongLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One line of the default lists' stretch "Test1 a Test2" over and over, with the number highlighter, which
// keeps the scan off its one-pass path: a stop search that does not match case looks at the bytes up to its
// stop, so the scan grows with the line, not with its square.
void BM_StopSearchLongLine(benchmark::State& state)
{
    std::string line;
    while (line.size() < static_cast<std::size_t>(state.range(0)))
        line += "Test1 a Test2 ";
    MainChain chain;
    chain.RegExHighlighter1.SetSubHighlighter(&chain.NumberHighlighter1);
    for (auto _ : state) {
        state.PauseTiming();
        chain.ReriRizi1.SetText(line);
        state.ResumeTiming();
        chain.ReriRizi1.ScanAll();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
    state.SetComplexityN(static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_StopSearchLongLine)->RangeMultiplier(2)->Range(256 << 10, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);

// lint on start-stop lists whose entries all nest in each other, and INI text of many sections: both grow
// with the list, not with its square.
void BM_LintNestingList(benchmark::State& state)
{
    TExtStartStopList list;
    for (int i = 0; i < state.range(0); ++i) {
        const std::string number = std::to_string(i);
        list.AddExtKey(std::string(1, '(').append(number), std::string(1, ')').append(number), 0, 0, 1, 0, 1, 0,
                       clNone, clNone, 0);
    }
    TExtHighlighter target;
    target.SetSeparators(" ");
    for (auto _ : state)
        benchmark::DoNotOptimize(LintLists(nullptr, &list, target));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LintNestingList)->RangeMultiplier(2)->Range(2000, 16000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_IniManySections(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < state.range(0); ++i) {
        text += "[s";
        text += std::to_string(i);
        text += "]\r\nk=v\r\n";
    }
    for (auto _ : state) {
        TMemIniFile ini;
        ini.SetText(text);
        benchmark::DoNotOptimize(ini.ReadString("s1", "k", ""));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniManySections)->RangeMultiplier(4)->Range(10000, 160000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_RunMemory(benchmark::State& state)
{
    const std::string& text = TenMegabytes();
    MainChain chain;
    for (auto _ : state) {
        chain.ReriRizi1.SetText(text);
        chain.ReriRizi1.ScanAll();
    }
    state.counters["run_bytes_per_text_byte"] =
        static_cast<double>(chain.ReriRizi1.RunMemoryBytes()) / static_cast<double>(text.size());
}
BENCHMARK(BM_RunMemory)->Iterations(2)->Unit(benchmark::kMillisecond);

// The first-layout scan with RegExHighlighter1 holding twenty typical keyword expressions. The scans after
// the first compile nothing: "compiles_per_scan" stays 0.
void BM_RegExScan(benchmark::State& state)
{
    const std::string& text = TenMegabytes();
    MainChain chain;
    chain.LoadRegExLists(LEXIGRAF_BENCH_DATA "/regex20.ini");
    chain.ReriRizi1.SetText(text);
    chain.ReriRizi1.ScanAll();
    const std::uint64_t compiled = chain.RegExHighlighter1.CompileCount();
    for (auto _ : state) {
        state.PauseTiming();
        chain.ReriRizi1.SetText(text);
        state.ResumeTiming();
        chain.ReriRizi1.ScanAll();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["expressions"] = chain.RegExHighlighter1.Keywords().GetCount();
    state.counters["compiles_per_scan"] =
        static_cast<double>(chain.RegExHighlighter1.CompileCount() - compiled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RegExScan)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Lexigraf
