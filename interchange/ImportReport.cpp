// ImportReport.cpp - the report lines and the summary of an import or export.
#include "interchange/ImportReport.h"

#include <ostream>

namespace Lexigraf {

const char* FidelityName(Fidelity kind) noexcept
{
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

void ImportReport::WriteText(std::ostream& out) const
{
    for (const ReportLine& line : FLines)
        out << line.File << ':' << line.Line << ": " << FidelityName(line.Kind) << ": " << line.What << '\n';
    out << Summary() << '\n';
}

} // namespace Lexigraf
