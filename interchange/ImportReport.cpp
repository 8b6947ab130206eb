// ImportReport.cpp - the report lines and the summary of an import or export.
#include "interchange/ImportReport.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace Lexigraf {

const char* FidelityName(Fidelity kind) noexcept
{
    // No default case, so Dropped and any value outside the three enumerators both return
    // "dropped".
    switch (kind) {
    case Fidelity::Exact:
        return "exact";
    case Fidelity::Approx:
        return "approx";
    case Fidelity::Dropped:
        break;
    }
    return "dropped";
}

void ImportReport::Approx(const std::string& file, int line, const std::string& what)
{
    // The counter and the line are added together, so ApproxRules() always equals the number of
    // Approx lines; Exact adds no line.
    ++FApprox;
    FLines.push_back({file, line, Fidelity::Approx, what});
}

void ImportReport::Drop(const std::string& file, int line, const std::string& what)
{
    ++FDropped;
    FLines.push_back({file, line, Fidelity::Dropped, what});
}

std::string ImportReport::Summary() const
{
    return "rules: " + std::to_string(FExact) + " exact, " + std::to_string(FApprox) + " approx, " +
           std::to_string(FDropped) + " dropped; keywords: " + std::to_string(FKeywords) + " imported, " +
           std::to_string(FKeywordsDropped) + " dropped";
}

namespace {

void WriteLine(std::ostream& out, const ReportLine& line)
{
    out << line.File << ':' << line.Line << ": " << FidelityName(line.Kind) << ": " << line.What << '\n';
}

} // namespace

void ImportReport::WriteText(std::ostream& out) const
{
    for (const ReportLine& line : FLines)
        WriteLine(out, line);
    out << Summary() << '\n';
}

std::string ImportReport::Digest(std::size_t maxLines) const
{
    std::ostringstream out;
    // Example: with 12 lines and maxLines 10, ten lines are written, then "... 2 more", then the
    // summary.
    const std::size_t shown = std::min(maxLines, FLines.size());
    for (std::size_t i = 0; i < shown; ++i)
        WriteLine(out, FLines[i]);
    if (shown < FLines.size())
        out << "... " << FLines.size() - shown << " more\n";
    // Unlike WriteText, this leaves no newline after the summary.
    out << Summary();
    return out.str();
}

} // namespace Lexigraf
