// ExplainCommand.cpp - scans a text, explains one character and prints the explanation as text or JSON.
#include "cli/ExplainCommand.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/ChainOptions.h"
#include "cli/Cli.h"
#include "cli/HighlightCommand.h"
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

std::string Quoted(std::string_view text)
{
    return CodePageText(text).dump();
}

std::string PointText(const TextPoint& point)
{
    return std::to_string(point.Par + 1) + ':' + std::to_string(point.Offset + 1);
}

nlohmann::ordered_json PointJson(const TextPoint& point)
{
    return {{"line", point.Par + 1}, {"column", point.Offset + 1}};
}

// -1, 0x1FFFFFFF and values beyond 24 bits are no colour.
std::string ColourText(TColor colour)
{
    if (colour < 0 || colour > 0xFFFFFF)
        return "none";
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return std::string(text) + " (" + std::to_string(colour) + ')';
}

std::string StyleText(std::uint8_t style)
{
    static constexpr std::pair<std::uint8_t, const char*> Names[] = {
        {fsBold, "bold"},        {fsItalic, "italic"},     {fsUnderline, "underline"},
        {fsStrikeOut, "strike-out"}, {Highlight, "highlight"}, {AltFont, "alternate font"}};
    std::string text;
    for (const auto& [bit, name] : Names)
        if ((style & bit) != 0)
            text += (text.empty() ? "" : ", ") + std::string(name);
    return text.empty() ? "none" : text;
}

std::string EntryText(const ExplainedEntry& entry)
{
    if (entry.Number)
        return entry.Owner + " number";
    if (entry.Index < 0)
        return "an entry of no list";
    std::string text = entry.Owner + (entry.Keyword ? " keyword entry " : " start-stop entry ") +
                       std::to_string(entry.Index + 1) + ' ' + Quoted(entry.Text);
    if (!entry.Keyword)
        text += entry.StopKey.empty() ? " (no stop key)" : " to " + Quoted(entry.StopKey);
    return text;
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

std::string CharacterText(const TReriRizi& editor, const TextPoint& at)
{
    const std::string& text = editor.ItemPtr(at.Par)->Text();
    return at.Offset < static_cast<int>(text.size()) ? Quoted(text.substr(static_cast<std::size_t>(at.Offset), 1))
                                                     : "end of line";
}

void PrintText(const TReriRizi& editor, const RunExplanation& ex, std::ostream& out)
{
    out << PointText(ex.At) << ' ' << CharacterText(editor, ex.At) << '\n';
    if (ex.Plain) {
        out << "plain text\n";
    } else {
        const DynInfo& run = ex.Run;
        out << "run in effect: style " << StyleText(run.Style) << ", foreground " << ColourText(run.Foreground)
            << ", background " << ColourText(run.Background) << ", context number " << run.ContextNum
            << ", pointer " << run.Cursor << '\n';
    }
    if (!ex.Nesting.empty())
        out << "nesting, outside in:\n";
    for (const ExplainedLevel& level : ex.Nesting) {
        out << "  level " << level.Level << ": " << EntryText(level.Entry);
        if (level.Entry.Keyword)
            out << ", match " << PointText(level.Begin) << '-' << PointText({level.End.Par, level.End.Offset - 1});
        else
            out << ", stretch from " << PointText(level.Begin);
        out << '\n';
    }
    if (!ex.Refused.empty())
        out << "refused here:\n";
    for (const KeywordRefusal& refusal : ex.Refused)
        out << "  " << EntryText(refusal.Entry) << " at " << PointText(refusal.Begin) << '-'
            << PointText({refusal.End.Par, refusal.End.Offset - 1}) << ": " << RefusalReasonName(refusal.Reason)
            << ": " << Utf8(refusal.Detail) << '\n';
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
        PrintText(editor, explanation, out);
    return ExitOk;
}

} // namespace Lexigraf
