// RunCompare.cpp - first difference between the runs of two editors.
#include "editor/RunCompare.h"

#include <sstream>

#include "editor/ReriRizi.h"

namespace Lexigraf {

// Formats runs as text and compares the highlighting of two editors. DescribeRun turns one run's
// fields into a single line. FirstRunDifference and FirstSharedOffset each call ScanAll first, so
// every paragraph's runs are current before they are read. The first walks both editors paragraph
// by paragraph and returns the first mismatch it finds: in the count, the text, the start state, a
// run's presence, or a run's offset or attributes. The second reports neighbouring runs that share
// an offset.
std::string DescribeRun(const DynInfo& r)
{
    std::ostringstream s;
    s << "Offset=" << r.Offset << " Style=" << int(r.Style) << " Level=" << int(r.Level)
      << " CollapseDepth=" << int(r.CollapseDepth) << " CollapseStart=" << int(r.CollapseStart)
      << " Background=" << r.Background << " Foreground=" << r.Foreground << " ContextNum=" << r.ContextNum
      << " Cursor=" << r.Cursor << " Contexts=[";
    // Only contexts up to Level are printed, and never past ContextSlots; a Level below 0 prints
    // "[]".
    for (int i = 0; i <= r.Level && i < ContextSlots; ++i)
        s << (i > 0 ? "," : "") << r.Contexts[i];
    s << "] StartLen=" << r.StartLen << " StopLen=" << r.StopLen;
    return s.str();
}

std::optional<std::string> FirstRunDifference(TReriRizi& actual, TReriRizi& expected)
{
    actual.ScanAll();
    expected.ScanAll();
    // The counts are checked before any paragraph, so the loop below can index both editors by the
    // same p.
    if (actual.ParCount() != expected.ParCount())
        return "paragraph count " + std::to_string(actual.ParCount()) + " vs " + std::to_string(expected.ParCount());
    for (int p = 0; p < actual.ParCount(); ++p) {
        const TParagraph& a = *actual.ItemPtr(p);
        const TParagraph& e = *expected.ItemPtr(p);
        const std::string where = "paragraph " + std::to_string(p) + ": ";
        if (a.Text() != e.Text())
            return where + "text differs";
        if (!SameRun(a.StartState(), e.StartState()))
            return where + "start state " + DescribeRun(a.StartState()) + " vs " + DescribeRun(e.StartState());
        // Looping to the larger count reports a missing or extra run instead of skipping it; for
        // example, 3 runs against 4 reports run 3 missing.
        const int n = std::max(a.RunCount(), e.RunCount());
        for (int i = 0; i < n; ++i) {
            if (i >= a.RunCount())
                return where + "run " + std::to_string(i) + " missing, expected " + DescribeRun(e.GetRuns().Get(i));
            if (i >= e.RunCount())
                return where + "run " + std::to_string(i) + " extra: " + DescribeRun(a.GetRuns().Get(i));
            const DynInfo ra = a.GetRuns().Get(i);
            const DynInfo re = e.GetRuns().Get(i);
            if (ra.Offset != re.Offset || !SameRun(ra, re))
                return where + "run " + std::to_string(i) + " " + DescribeRun(ra) + " vs " + DescribeRun(re);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FirstSharedOffset(TReriRizi& editor)
{
    editor.ScanAll();
    for (int p = 0; p < editor.ParCount(); ++p) {
        const TDynInfoArray& runs = editor.ItemPtr(p)->GetRuns();
        // Each run is compared with the one before it, so a paragraph with zero or one run reports
        // nothing.
        for (int i = 1; i < runs.Count(); ++i)
            if (runs.OffsetAt(i) == runs.OffsetAt(i - 1))
                return "paragraph " + std::to_string(p) + ": runs " + std::to_string(i - 1) + " and " +
                       std::to_string(i) + " at offset " + std::to_string(runs.OffsetAt(i));
    }
    return std::nullopt;
}

} // namespace Lexigraf
