// ExplainCommand.cpp - scans a text, explains one character and prints the explanation as text or JSON.
#include "cli/ExplainCommand.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/ChainOptions.h"
#include "cli/Cli.h"
#include "cli/CommandInput.h"
#include "cli/ListJson.h"
#include "highlight/MainChain.h"
#include "highlight/RunExplanation.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

struct ExplainOptions {
    ChainOptions Chain;
    bool Json = false;
    std::string FileName;
    int Line = 0;
    int Column = 0;
};

// "LINE:COLUMN", both from 1.
void ParsePoint(const std::string& text, ExplainOptions& options)
{
    const std::size_t colon = text.find(':');
    const auto number = [&](std::size_t from, std::size_t to, int& value) {
        const auto result = std::from_chars(text.data() + from, text.data() + to, value);
        return from < to && result.ec == std::errc() && result.ptr == text.data() + to && value >= 1;
    };
    if (colon == std::string::npos || !number(0, colon, options.Line) ||
        !number(colon + 1, text.size(), options.Column))
        throw UsageError("expected LINE:COLUMN, two numbers from 1, not '" + text + "'");
}

ExplainOptions ParseExplainArgs(const std::vector<std::string>& args)
{
    ExplainOptions options;
    int operands = 0;
    ArgScanner scan(args);
    while (scan.Next()) {
        if (options.Chain.Take(scan) || TakeTextOrJsonFormat(scan, options.Json))
            continue;
        if (scan.IsOption())
            scan.RejectOption();
        else if (operands == 0) {
            options.FileName = scan.Current();
            ++operands;
        } else if (operands == 1) {
            ParsePoint(scan.Current(), options);
            ++operands;
        } else
            scan.RejectOperand();
    }
    if (operands < 2)
        throw UsageError(operands == 0 ? "missing FILE" : "missing LINE:COLUMN");
    options.Chain.Check();
    return options;
}

std::string Utf8(std::string_view text)
{
    return CodePage::Active().ToUtf8(text);
}

nlohmann::ordered_json PointJson(const TextPoint& point)
{
    return {{"line", point.Par + 1}, {"column", point.Offset + 1}};
}

nlohmann::ordered_json EntryJson(const ExplainedEntry& entry)
{
    nlohmann::ordered_json json;
    json["highlighter"] = entry.Owner;
    json["kind"] = entry.Number ? "number" : entry.Keyword ? "keyword" : "startstop";
    if (entry.Index >= 0) {
        json["entry"] = entry.Index + 1;
        if (entry.Keyword)
            json["text"] = CodePageText(entry.Text);
        else {
            json["start"] = CodePageText(entry.Text);
            json["stop"] = CodePageText(entry.StopKey);
        }
    }
    return json;
}

void PrintJson(const TReriRizi& editor, const RunExplanation& ex, std::ostream& out)
{
    nlohmann::ordered_json json = PointJson(ex.At);
    const std::string& text = editor.ItemPtr(ex.At.Par)->Text();
    json["character"] = ex.At.Offset < static_cast<int>(text.size())
                            ? CodePageText(text.substr(static_cast<std::size_t>(ex.At.Offset), 1))
                            : nlohmann::ordered_json();
    json["plain"] = ex.Plain;
    json["run"] = {{"Style", int{ex.Run.Style}},       {"Level", int{ex.Run.Level}},
                   {"Background", ex.Run.Background}, {"Foreground", ex.Run.Foreground},
                   {"ContextNum", ex.Run.ContextNum}, {"Cursor", int{ex.Run.Cursor}}};
    nlohmann::ordered_json nesting = nlohmann::ordered_json::array();
    for (const ExplainedLevel& level : ex.Nesting) {
        nlohmann::ordered_json item = {{"level", level.Level}, {"context", int{level.ContextId}}};
        item.update(EntryJson(level.Entry));
        item["begin"] = PointJson(level.Begin);
        if (level.Entry.Keyword)
            item["end"] = PointJson({level.End.Par, level.End.Offset - 1});
        nesting.push_back(std::move(item));
    }
    json["nesting"] = std::move(nesting);
    nlohmann::ordered_json refused = nlohmann::ordered_json::array();
    for (const KeywordRefusal& refusal : ex.Refused) {
        nlohmann::ordered_json item = EntryJson(refusal.Entry);
        item["begin"] = PointJson(refusal.Begin);
        item["end"] = PointJson({refusal.End.Par, refusal.End.Offset - 1});
        item["reason"] = RefusalReasonName(refusal.Reason);
        item["detail"] = Utf8(refusal.Detail);
        refused.push_back(std::move(item));
    }
    json["refused"] = std::move(refused);
    out << json.dump() << '\n';
}

} // namespace

int RunExplain(const std::vector<std::string>& args, std::ostream& out, std::ostream& /*err*/)
{
    const ExplainOptions options = ParseExplainArgs(args);
    const std::unique_ptr<MainChain> chain = options.Chain.MakeChain();
    TReriRizi& editor = chain->ReriRizi1;
    // The explanation scans up to the line: its runs depend only on the lines before it.
    editor.SetText(ReadInputBytes(options.FileName));
    if (options.Line > editor.ParCount())
        throw Exception("line " + std::to_string(options.Line) + " lies beyond the text, which has " +
                        std::to_string(editor.ParCount()) + " lines");
    const int length = editor.ItemPtr(options.Line - 1)->ParLength();
    if (options.Column > length + 1)
        throw Exception("column " + std::to_string(options.Column) + " lies beyond line " +
                        std::to_string(options.Line) + ", which has " + std::to_string(length) + " characters");
    const RunExplanation explanation = ExplainCharacter(editor, options.Line - 1, options.Column - 1);
    if (options.Json)
        PrintJson(editor, explanation, out);
    else
        out << ExplanationText(editor, explanation);
    return ExitOk;
}

} // namespace Lexigraf
