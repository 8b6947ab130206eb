// DumpCommand.cpp - reads a binary, plain text or INI list file and prints its lists as JSON.
#include "cli/DumpCommand.h"

#include <optional>
#include <ostream>

#include "cli/Cli.h"
#include "cli/ListJson.h"
#include "cli/ListSource.h"
#include "cli/TextOptions.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// Holds only the list source: FILE with its form and the reading options ScanListArgs fills.
struct DumpOptions {
    ListSource Source;
};

DumpOptions ParseDumpArgs(const std::vector<std::string>& args)
{
    DumpOptions options;
    // FILE is the one operand, and its form comes from its name.
    options.Source.FileName = ScanListArgs(args, options.Source, true, {"FILE"})[0];
    options.Source.Form = FormOf(options.Source.FileName);
    RequireKindForPlainText(options.Source);
    return options;
}

} // namespace

// The JSON is written before failure is looked at, so entries read before a read error are still
// printed. codePage always comes first; keywords and startstop appear only for the lists that were
// loaded. Warnings follow the JSON on err, and the read error comes last with ExitError.
int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const DumpOptions options = ParseDumpArgs(args);
    LoadedLists lists;
    const std::optional<std::string> failure = ReadListSource(options.Source, lists);

    JsonObjectWriter json(out);
    json.Member("codePage", CodePage::Active().Number());
    if (lists.Keywords) {
        json.Name("keywords");
        WriteKeywordListJson(out, *lists.Keywords);
    }
    if (lists.StartStopKeys) {
        json.Name("startstop");
        WriteStartStopListJson(out, *lists.StartStopKeys);
    }
    json.End();
    out << '\n';

    if (lists.ReplacedChars > 0)
        ReportError(err, "warning: " + std::to_string(lists.ReplacedChars) +
                             " characters had no code-page byte and were read as '?'");
    WarnNulLine(err, options.Source.FileName, lists.NulLine);
    WarnLostChars(err, options.Source.FileName, lists.Lost);
    if (failure) {
        ReportError(err, *failure);
        return ExitError;
    }
    return ExitOk;
}

} // namespace Lexigraf
