// AppBench.cpp - the main window with large texts on the offscreen platform: opening a 10 MB file up to the
// first painted screen, one keystroke in a 100,000-line text, and scrolling by a page.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ReriRiziView.h"
#include "bench/Corpus.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {
namespace {

constexpr std::size_t FileBytes = 10'000'000;
constexpr std::size_t KeystrokeParagraphs = 100'000;
constexpr std::uint64_t CorpusSeed = 1;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Median and worst of the per-operation times, as counters beside Google Benchmark's mean.
void ReportTimes(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["max_us"] = times.back();
}

// Paints what is due, as the event loop would before the next event.
[[gnu::noinline]] void PaintPending()
{
    QCoreApplication::processEvents();
}

[[gnu::noinline]] void SendKey(QWidget* target, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

// From `lexigraf FILE` with a 10 MB file to the first screen painted: the window, the file read and split
// into paragraphs, and one paint of the window, which scans only the paragraphs it shows.
void BM_OpenTenMegabytesToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("corpus.lsp"));
    {
        const std::string text = MakeNewLispCorpus(FileBytes, CorpusSeed);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TForm1 form;
        form.OpenTextFile(path.toStdString());
        form.show();
        form.repaint();
        times.push_back(Microseconds(Clock::now() - start));
        benchmark::DoNotOptimize(form.Chain().ReriRizi1.ScannedCount());
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileBytes));
    ReportTimes(state, std::move(times));
}
BENCHMARK(BM_OpenTenMegabytesToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A window showing the middle of a 100,000-line text, every paragraph above it scanned once already.
struct LargeTextWindow {
    LargeTextWindow()
    {
        Form.Chain().ReriRizi1.SetText(MakeNewLispParagraphs(KeystrokeParagraphs, CorpusSeed));
        Form.ReriRizi1->SetModel(&Form.Chain().ReriRizi1);
        Form.show();
        Form.ReriRizi1->setFocus();
        const TReriRizi& model = Form.Chain().ReriRizi1;
        const int middle = model.ParCount() / 2;
        Form.ReriRizi1->SetCaretPos(model.ParStartPos(middle) + model.ItemPtr(middle)->ParLength() / 2);
        Form.repaint();
        PaintPending();
    }
    TForm1 Form;
};

// One keystroke: the model's edit and re-scan, then the paint of what changed. Typing and Backspace take
// turns, so the line keeps its length.
void BM_KeystrokeIn100kLines(benchmark::State& state)
{
    LargeTextWindow window;
    QWidget* view = window.Form.ReriRizi1;
    std::vector<double> times;
    bool typing = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (typing)
            SendKey(view, Qt::Key_A, QStringLiteral("a"));
        else
            SendKey(view, Qt::Key_Backspace);
        PaintPending();
        times.push_back(Microseconds(Clock::now() - start));
        typing = !typing;
    }
    ReportTimes(state, std::move(times));
}
BENCHMARK(BM_KeystrokeIn100kLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One page down and its paint, from the top of a 100,000-line text into paragraphs not scanned yet; at the
// end the view goes back to the top, outside the timing.
void BM_ScrollPageIn100kLines(benchmark::State& state)
{
    LargeTextWindow window;
    QScrollBar* bar = window.Form.ReriRizi1->verticalScrollBar();
    bar->setValue(0);
    PaintPending();
    std::vector<double> times;
    for (auto _ : state) {
        if (bar->value() == bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            PaintPending();
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        bar->setValue(bar->value() + bar->pageStep());
        PaintPending();
        times.push_back(Microseconds(Clock::now() - start));
    }
    ReportTimes(state, std::move(times));
}
BENCHMARK(BM_ScrollPageIn100kLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace Lexigraf

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Lexigraf::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
