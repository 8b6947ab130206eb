// ImportCommand.cpp - imports and exports language definitions of other editors, with their reports.
#include "cli/ImportCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "interchange/Import.h"
#include "platform/CodePage.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// Text goes through the report's own writer. JSON is one object on one line. It holds a "report"
// array (file, line, kind, and the message turned from the code page into UTF-8) and a "summary"
// of five counts.
void PrintReport(const ImportReport& report, bool json, std::ostream& out)
{
    if (!json) {
        report.WriteText(out);
        return;
    }
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const ReportLine& line : report.Lines()) {
        nlohmann::ordered_json item;
        item["file"] = line.File;
        item["line"] = line.Line;
        item["kind"] = FidelityName(line.Kind);
        item["message"] = CodePage::Active().ToUtf8(line.What);
        lines.push_back(std::move(item));
    }
    nlohmann::ordered_json document;
    document["report"] = std::move(lines);
    document["summary"] = {{"exact", report.ExactRules()},
                       {"approx", report.ApproxRules()},
                       {"dropped", report.DroppedRules()},
                       {"keywords", report.KeywordsImported()},
                       {"keywords_dropped", report.KeywordsDropped()}};
    out << document.dump() << '\n';
}

// Any option reaching here is refused. An operand beyond the count of names is refused too.
// Otherwise the operand is appended in order.
std::vector<std::string> Operands(ArgScanner& scan, std::vector<std::string>& operands,
                                  const std::vector<const char*>& names)
{
    if (scan.IsOption())
        scan.RejectOption();
    if (operands.size() == names.size())
        scan.RejectOperand();
    operands.push_back(scan.Current());
    return operands;
}

// Names the first missing operand. Import given only IN reports "missing OUT.ini", and given
// nothing reports "missing IN".
void RequireOperands(const std::vector<std::string>& operands, const std::vector<const char*>& names)
{
    if (operands.size() < names.size())
        throw UsageError(std::string("missing ") + names[operands.size()]);
}

} // namespace

int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream&)
{
    ImportOptions options;
    bool json = false;
    std::vector<std::string> operands;
    const std::vector<const char*> names = {"IN", "OUT.ini"};
    ArgScanner scan(args);
    while (scan.Next()) {
        // --language and --scheme fill ImportOptions. The format option is tried next, and
        // whatever is left goes to Operands.
        if (scan.IsValueOption("--language"))
            options.Language = scan.OptionValue();
        else if (scan.IsValueOption("--scheme"))
            options.Scheme = scan.OptionValue();
        else if (!TakeTextOrJsonFormat(scan, json))
            Operands(scan, operands, names);
    }
    RequireOperands(operands, names);
    ImportedLists lists;
    ImportReport report;
    // The definition is read fully into lists and report before OUT.ini is written. The report is
    // printed only after that write returns.
    ImportDefinition(operands[0], options, lists, report);
    WriteImportedIni(lists, operands[1], report);
    PrintReport(report, json, out);
    return ExitOk;
}

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream&)
{
    std::optional<std::string> format;
    std::string name;
    bool json = false;
    std::vector<std::string> operands;
    const std::vector<const char*> names = {"LISTS.ini", "OUT.xml"};
    ArgScanner scan(args);
    while (scan.Next()) {
        // --format carries two meanings here: udl picks the file's form, while text or json picks
        // the report's. Both can appear, as in "--format udl --format json".
        if (scan.IsValueOption("--format")) {
            const std::string value = scan.OptionValue();
            if (value == "json" || value == "text")
                json = value == "json";
            else if (value == "udl")
                format = value;
            else
                throw UsageError("--format takes udl (the file) or text|json (the report), not '" + value + "'");
        } else if (scan.IsValueOption("--name")) {
            name = scan.OptionValue();
        } else {
            Operands(scan, operands, names);
        }
    }
    // Checked after the loop, so --format udl may appear anywhere among the arguments.
    if (!format)
        throw UsageError("export needs --format udl");
    RequireOperands(operands, names);
    // An empty name falls back to OUT's stem: "out/Rust.xml" gives "Rust".
    if (name.empty())
        name = std::filesystem::path(operands[1]).stem().string();
    {
        // Opening LISTS.ini for reading and closing it at once makes an unopenable file fail from
        // the stream's constructor. This happens before the lists are read or OUT.xml is written.
        const TFileStream probe(operands[0], TFileStream::fmOpenRead);
    }
    ImportedLists lists;
    ReadImportedIni(operands[0], lists);
    ImportReport report;
    // The name arrives in UTF-8 and is turned into code-page bytes like the list text. LISTS.ini
    // is passed so the report can name it.
    const std::string xml = ExportUdl(lists, CodePage::Active().FromUtf8(name), operands[0], report);
    // The XML is saved before the report is printed, so a failed save prints no report.
    SaveFileAtomically(operands[1], xml);
    PrintReport(report, json, out);
    return ExitOk;
}

} // namespace Lexigraf
