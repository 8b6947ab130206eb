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
    // Accepts only a whole, non-empty decimal of at least 1. The check from < to rejects an empty
    // side, and the ptr test rejects trailing bytes. For "12:5", Line becomes 12 and Column 5.
    // "12:", "0:3" and "12:5:7" all raise UsageError; in the last, the column side "5:7" stops at
    // the second colon.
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
    // Line and Column stay 0 until ParsePoint sets them, and the operand count below refuses to
    // return options without both.
    ExplainOptions options;
    int operands = 0;
    ArgScanner scan(args);
    while (scan.Next()) {
        // Chain options and --format are tried before anything else. Any other option is refused.
        // The first operand is FILE, the second is the point, and a third is refused.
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

// Refusal details are held in code-page bytes, so they go through the active code page before they
// become JSON strings.
std::string Utf8(std::string_view text)
{
    return CodePage::Active().ToUtf8(text);
}

void WritePoint(JsonObjectWriter& json, std::string_view name, const TextPoint& point)
{
    json.Name(name);
    JsonObjectWriter at(json.Out());
    at.Member("line", point.Par + 1);
    at.Member("column", point.Offset + 1);
    at.End();
}

// The members that name an entry.
void WriteEntry(JsonObjectWriter& json, const ExplainedEntry& entry)
{
    json.Member("highlighter", entry.Owner);
    // Number is tested before Keyword, so an entry with both set is reported as "number". An entry
    // with neither set is "startstop".
    json.Member("kind", entry.Number ? "number" : entry.Keyword ? "keyword" : "startstop");
    // A negative Index leaves only highlighter and kind. Otherwise the entry is numbered from 1, a
    // keyword writes its text, and a start-stop pair writes both its keys.
    if (entry.Index >= 0) {
        json.Member("entry", entry.Index + 1);
        if (entry.Keyword)
            json.Member("text", CodePageText(entry.Text));
        else {
            json.Member("start", CodePageText(entry.Text));
            json.Member("stop", CodePageText(entry.StopKey));
        }
    }
}

void PrintJson(const TReriRizi& editor, const RunExplanation& ex, std::ostream& out)
{
    JsonObjectWriter json(out);
    json.Member("line", ex.At.Par + 1);
    json.Member("column", ex.At.Offset + 1);
    const std::string_view text = editor.ItemPtr(ex.At.Par)->Text();
    // RunExplain accepts the column just after the last character. There Offset equals the text
    // size, so character is written as JSON null instead of a one-byte substring.
    json.Member("character", ex.At.Offset < static_cast<int>(text.size())
                                 ? CodePageText(text.substr(static_cast<std::size_t>(ex.At.Offset), 1))
                                 : nlohmann::ordered_json());
    json.Member("plain", ex.Plain);
    json.Name("run");
    JsonObjectWriter run(out);
    // The byte-sized run fields are widened with int{} so they print as numbers, not as
    // characters.
    run.Member("Style", int{ex.Run.Style});
    run.Member("Level", int{ex.Run.Level});
    run.Member("Background", ex.Run.Background);
    run.Member("Foreground", ex.Run.Foreground);
    run.Member("ContextNum", ex.Run.ContextNum);
    run.Member("Cursor", int{ex.Run.Cursor});
    run.End();
    json.ArrayMember("nesting", ex.Nesting.size(), [&ex](std::ostream& to, std::size_t i) {
        const ExplainedLevel& level = ex.Nesting[i];
        JsonObjectWriter item(to);
        item.Member("level", level.Level);
        item.Member("context", int{level.ContextId});
        WriteEntry(item, level.Entry);
        WritePoint(item, "begin", level.Begin);
        // Only keyword levels get an end. It is written one offset before End, so End.Offset 8
        // gives column 8, which is the column of offset 7.
        if (level.Entry.Keyword)
            WritePoint(item, "end", {level.End.Par, level.End.Offset - 1});
        // The escapes array is left out entirely when a level has none, rather than written empty.
        if (!level.Escapes.empty()) {
            item.ArrayMember("escapes", level.Escapes.size(), [&level](std::ostream& at, std::size_t e) {
                JsonObjectWriter point(at);
                point.Member("line", level.Escapes[e].Par + 1);
                point.Member("column", level.Escapes[e].Offset + 1);
                point.End();
            });
        }
        item.End();
    });
    json.ArrayMember("refused", ex.Refused.size(), [&ex](std::ostream& to, std::size_t i) {
        const KeywordRefusal& refusal = ex.Refused[i];
        JsonObjectWriter item(to);
        WriteEntry(item, refusal.Entry);
        WritePoint(item, "begin", refusal.Begin);
        // Every refusal has an end, computed the same way as a keyword level's end, one offset
        // before End.
        WritePoint(item, "end", {refusal.End.Par, refusal.End.Offset - 1});
        item.Member("reason", RefusalReasonName(refusal.Reason));
        item.Member("detail", Utf8(refusal.Detail));
        item.End();
    });
    json.End();
    out << '\n';
}

} // namespace

int RunExplain(const std::vector<std::string>& args, std::ostream& out, std::ostream& /*err*/)
{
    const ExplainOptions options = ParseExplainArgs(args);
    // The editor is a reference into the chain, so it lives only as long as chain does.
    const std::unique_ptr<MainChain> chain = options.Chain.MakeChain();
    TReriRizi& editor = chain->ReriRizi1;
    // The explanation scans up to the line: its runs depend only on the lines before it.
    // One character is one position whatever its encoding took, so COLUMN counts characters.
    editor.SetSharedText(ShareString(ReadInputText(options.FileName, options.Chain.Encoding)));
    // ParsePoint has already guaranteed Line >= 1, so after this check ItemPtr(Line - 1) is in
    // range.
    if (options.Line > editor.ParCount())
        throw Exception("line " + std::to_string(options.Line) + " lies beyond the text, which has " +
                        std::to_string(editor.ParCount()) + " lines");
    const int length = editor.ItemPtr(options.Line - 1)->ParLength();
    // The column may sit one past the last character: a line of 10 characters accepts column 11
    // and rejects 12.
    if (options.Column > length + 1)
        throw Exception("column " + std::to_string(options.Column) + " lies beyond line " +
                        std::to_string(options.Line) + ", which has " + std::to_string(length) + " characters");
    // The 1-based command-line point becomes the 0-based paragraph and offset the explanation
    // works in.
    const RunExplanation explanation = ExplainCharacter(editor, options.Line - 1, options.Column - 1);
    if (options.Json)
        PrintJson(editor, explanation, out);
    else
        out << ExplanationText(editor, explanation);
    return ExitOk;
}

} // namespace Lexigraf
