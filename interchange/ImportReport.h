// ImportReport.h - what an import or export could not carry over exactly, rule by rule.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace Lexigraf {

enum class Fidelity { Exact, Approx, Dropped };

// One rule of the source that did not come over exactly: "FILE:LINE: approx|dropped: what and why".
struct ReportLine {
    std::string File;
    int Line = 0;
    Fidelity Kind = Fidelity::Approx;
    std::string What;
};

class ImportReport {
public:
    // Every rule is counted once, by how it came over; Approx and Drop also add its line.
    void Exact() { ++FExact; }
    void Approx(const std::string& file, int line, const std::string& what);
    void Drop(const std::string& file, int line, const std::string& what);
    void Keywords(int imported, int dropped)
    {
        FKeywords += imported;
        FKeywordsDropped += dropped;
    }

    [[nodiscard]] const std::vector<ReportLine>& Lines() const noexcept { return FLines; }
    [[nodiscard]] int ExactRules() const noexcept { return FExact; }
    [[nodiscard]] int ApproxRules() const noexcept { return FApprox; }
    [[nodiscard]] int DroppedRules() const noexcept { return FDropped; }
    [[nodiscard]] int KeywordsImported() const noexcept { return FKeywords; }
    [[nodiscard]] int KeywordsDropped() const noexcept { return FKeywordsDropped; }
    [[nodiscard]] bool AllExact() const noexcept { return FApprox == 0 && FDropped == 0 && FKeywordsDropped == 0; }

    // "rules: 12 exact, 3 approx, 1 dropped; keywords: 140 imported, 2 dropped"
    [[nodiscard]] std::string Summary() const;
    // The lines, then the summary line.
    void WriteText(std::ostream& out) const;
    // For a message box: the first maxLines lines, how many more there are, then the summary.
    [[nodiscard]] std::string Digest(std::size_t maxLines) const;

private:
    std::vector<ReportLine> FLines;
    int FExact = 0;
    int FApprox = 0;
    int FDropped = 0;
    int FKeywords = 0;
    int FKeywordsDropped = 0;
};

[[nodiscard]] const char* FidelityName(Fidelity kind) noexcept;

} // namespace Lexigraf
