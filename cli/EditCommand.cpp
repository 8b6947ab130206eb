// EditCommand.cpp - scripted editing: each script line is one command of the keyword editor's model, with
// the model's own checks and messages, so every rule of the dialog can be run without a window.
#include "cli/EditCommand.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/Cli.h"
#include "cli/CliPrompts.h"
#include "cli/ListSource.h"
#include "cli/TextOptions.h"
#include "keyeditor/CursorNames.h"
#include "keyeditor/KeysEditor.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// List is the LIST operand with its form and reading options; Commands is the name of the script
// file.
struct EditOptions {
    ListSource List;
    std::string Commands;
};

// Quoted tells an entry text such as "all" from the bare word all, which select treats as a
// keyword.
struct Token {
    std::string Text;
    bool Quoted = false;
};

struct ScriptLine {
    // The 1-based line in the script file, kept for messages although blank and comment lines are
    // dropped.
    int Number = 0;
    std::vector<Token> Tokens;
};

// A script line that cannot run; the caller puts the file and line in front.
class ScriptError : public Exception {
    using Exception::Exception;
};

EditOptions ParseEditArgs(const std::vector<std::string>& args)
{
    EditOptions options;
    const std::vector<std::string> operands = ScanListArgs(args, options.List, false, {"LIST", "COMMANDS"});
    options.List.FileName = operands[0];
    options.List.Form = FormOf(operands[0]);
    options.Commands = operands[1];
    // A binary file names its kind in its signature; the other forms do not.
    if (options.List.Form != FileForm::Binary && !options.List.Kind)
        throw UsageError("an .ini or .txt list needs --kind keywords or --kind startstop");
    return options;
}

// Words are separated by blanks; "..." is one word that may hold blanks, \" and \\. A line whose first
// word begins with '#' is a comment.
std::vector<Token> Tokenize(const std::string& line)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // Only a first word starts a comment, so the '#' in a later word such as set fg #FF0000 is
        // kept as text.
        if (line[i] == '#' && tokens.empty())
            break;
        Token token;
        // A backslash before anything but a quote or a backslash stays as written, so "a\nb" holds
        // four characters. The word ends at the closing quote even when no blank follows: "ab"cd
        // gives the two words ab and cd.
        if (line[i] == '"') {
            token.Quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    token.Text += line[i++];
                else
                    token.Text += ch;
            }
            // Raised without a file and line; ReadScript puts them in front.
            if (!closed)
                throw ScriptError("unterminated quoted text");
        } else {
            // A bare word runs to the next blank, keeping any quote inside it, so ab"c is one
            // word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token.Text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// from_chars must use the whole text, so "12x", "" and "+3" are refused, as is a value beyond the
// range of std::int64_t.
std::int64_t ParseNumber(const std::string& text, const char* what)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        throw ScriptError(std::string(what) + " must be a number, not '" + text + "'");
    return value;
}

// Index 0 is the verb, so argument 1 is the first word after it.
const std::string& Arg(const ScriptLine& line, std::size_t index, const char* what)
{
    if (index >= line.Tokens.size())
        throw ScriptError(std::string("missing ") + what);
    return line.Tokens[index].Text;
}

// count includes the verb, and the first word past it is the one reported.
void ExpectArgs(const ScriptLine& line, std::size_t count)
{
    if (line.Tokens.size() > count)
        throw ScriptError("unexpected '" + line.Tokens[count].Text + "'");
}

class ScriptRunner {
public:
    ScriptRunner(TKeysEditorModel& model, CliPrompts& prompts, std::string listFileName)
        : FModel(model), FPrompts(prompts), FListFileName(std::move(listFileName))
    {
    }

    // Returns true at "ok" or "cancel"; Accepted tells which.
    bool Run(const ScriptLine& line)
    {
        // The window refreshes the panel before the list is drawn again, so before the user's next action.
        FModel.RefreshIfNeeded();
        // ReadScript keeps only lines with at least one word, so Tokens[0] exists.
        const std::string& verb = line.Tokens[0].Text;
        if (verb == "select")
            Select(line);
        else if (verb == "focus")
            Focus(line);
        else if (verb == "set")
            Set(line);
        else if (verb == "insert" || verb == "add")
            Insert(line, verb == "add");
        else if (verb == "text")
            Retype(line);
        else if (verb == "delete")
            Delete(line);
        else if (verb == "move")
            Move(line);
        else if (verb == "load" || verb == "save")
            File(line, verb == "load");
        else if (verb == "ok" || verb == "cancel") {
            // ok and cancel take no arguments; RunEdit refuses any line after them.
            ExpectArgs(line, 1);
            Accepted = verb == "ok";
            return true;
        } else
            throw ScriptError("unknown command '" + verb + "'");
        return false;
    }

    // Set only by ok or cancel, and read by RunEdit after the loop.
    bool Accepted = false;

private:
    // Turns a 1-based entry number into a 0-based index: with five entries "3" gives 2, while "0"
    // and "6" are refused.
    int ItemNumber(const std::string& text) const
    {
        const std::int64_t number = ParseNumber(text, "an entry number");
        if (number < 1 || number > FModel.Count())
            throw ScriptError("no entry " + text + " (the list has " + std::to_string(FModel.Count()) + ")");
        return static_cast<int>(number - 1);
    }

    // select all | none | N | N-M | "text" ... : the new selection; the focus goes to its first entry.
    void Select(const ScriptLine& line)
    {
        // The word itself is not used here; this only requires that at least one word follows
        // select.
        Arg(line, 1, "what to select");
        // The selection is cleared first, and each word then adds to it: select 1 3-4 selects
        // entries 1, 3 and 4, and a later none clears what earlier words chose.
        FModel.SetAllSelected(false);
        for (std::size_t t = 1; t < line.Tokens.size(); ++t) {
            const Token& token = line.Tokens[t];
            if (token.Quoted) {
                bool found = false;
                for (int i = 0; i < FModel.Count(); ++i) {
                    const TListItem& item = FModel.Items()[static_cast<std::size_t>(i)];
                    // Start-stop lists match the start key and keyword lists match the caption,
                    // exactly; every equal entry is selected, not only the first.
                    if ((FModel.ReportStyle() ? item.Start : item.Caption) == token.Text) {
                        FModel.SetSelected(i, true);
                        found = true;
                    }
                }
                if (!found)
                    throw ScriptError("no entry \"" + token.Text + "\"");
            } else if (token.Text == "all") {
                FModel.SetAllSelected(true);
            } else if (token.Text == "none") {
                FModel.SetAllSelected(false);
            } else {
                // The search starts at 1 so that a leading '-' is not a separator. "2-5" selects
                // indexes 1 to 4; "-3" goes whole to ItemNumber and is refused as no entry; "2-"
                // leaves an empty number, which ParseNumber refuses.
                const std::size_t dash = token.Text.find('-', 1);
                const int first = ItemNumber(token.Text.substr(0, dash));
                const int last = dash == std::string::npos ? first : ItemNumber(token.Text.substr(dash + 1));
                if (last < first)
                    throw ScriptError("the range " + token.Text + " ends before it begins");
                for (int i = first; i <= last; ++i)
                    FModel.SetSelected(i, true);
            }
        }
        // FirstSelected is negative when nothing is selected, as after select none, and that value
        // is what SetFocused then gets.
        FModel.SetFocused(FModel.FirstSelected());
    }

    void Focus(const ScriptLine& line)
    {
        const int item = ItemNumber(Arg(line, 1, "an entry number"));
        ExpectArgs(line, 2);
        FModel.SetFocused(item);
    }

    void NeedSelection() const
    {
        if (FModel.FirstSelected() < 0)
            throw ScriptError("no entry is selected");
    }

    void Set(const ScriptLine& line)
    {
        const std::string& what = Arg(line, 1, "what to set");
        const std::string& value = Arg(line, 2, "a value");
        ExpectArgs(line, 3);
        // Every set acts on the selected entries, so each one, the colours and the pointer
        // included, needs a selection.
        NeedSelection();
        static constexpr std::pair<std::string_view, TOptionBox> Boxes[] = {
            {"matchcase", obMatchCase}, {"wholewords", obWholeWords}, {"crosspar", obCrossPar},
            {"bold", obBold},           {"italic", obItalic},         {"underline", obUnderline},
            {"strikeout", obStrikeOut}, {"altfont", obAltFont},       {"highlight", obHighlight},
            {"endatdelimiter", obEndAtDel}, {"collapsible", obCollapsible},
        };
        for (const auto& [name, box] : Boxes) {
            if (what != name)
                continue;
            if (value != "on" && value != "off")
                throw ScriptError("set " + what + " takes on or off");
            // A read-only list still takes the other check boxes; only these two are refused.
            if (FModel.ReadOnly() && (box == obMatchCase || box == obWholeWords))
                throw ScriptError(what + " cannot be changed in this list");
            FModel.SetCheckBox(box, value == "on");
            return;
        }
        if (what == "fg" || what == "bg") {
            const TColorTarget target = what == "fg" ? ctForeground : ctBackground;
            // none clears the colour as the dialog's clear button does; any other value must parse
            // as a colour.
            if (value == "none")
                FModel.ClearColorClick(target);
            else
                FModel.ApplyColor(target, ParseColor(value));
            return;
        }
        static constexpr std::pair<std::string_view, TNumberBox> Numbers[] = {
            {"context", nbContext}, {"scope", nbScope}, {"priority", nbPriority}};
        for (const auto& [name, box] : Numbers) {
            if (what != name)
                continue;
            // The text is typed into the box as the user would type it, then checked when the box
            // is left, as on leaving it in the window.
            FModel.TypeNumber(box, value);
            // A refused number shows its message through the prompts, which raise it.
            (void)FModel.LeaveNumberBox(box);
            return;
        }
        if (what == "cursor") {
            const auto& names = FModel.CursorNames();
            // The value must equal one of the model's pointer names exactly, and its index in that
            // list is what ChooseCursor gets.
            const auto it = std::find(names.begin(), names.end(), value);
            if (it == names.end())
                throw ScriptError("unknown pointer name '" + value + "'");
            FModel.ChooseCursor(static_cast<int>(it - names.begin()));
            return;
        }
        if (what == "position") {
            static constexpr std::string_view Positions[] = {"none", "firstword", "firstnonblank", "startofpar"};
            const auto* it = std::find(std::begin(Positions), std::end(Positions), value);
            if (it == std::end(Positions))
                throw ScriptError("set position takes none, firstword, firstnonblank or startofpar");
            // The index in Positions is passed on, so the order of this array matters: none is 0,
            // firstword 1, firstnonblank 2, startofpar 3.
            FModel.ChoosePosition(static_cast<int>(it - std::begin(Positions)));
            return;
        }
        throw ScriptError("cannot set '" + what + "'");
    }

    // #RRGGBB as written on the web, or the platform's colour value in decimal (red in the lowest byte).
    static TColor ParseColor(const std::string& text)
    {
        // The bytes are swapped so red ends up lowest: "#FF8000" reads as 0xFF8000 and returns
        // 0x0080FF.
        if (text.size() == 7 && text[0] == '#') {
            unsigned rgb = 0;
            const auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
            if (ec == std::errc() && ptr == text.data() + 7)
                return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        } else if (!text.empty() && text[0] != '#') {
            const std::int64_t value = ParseNumber(text, "a colour");
            if (value >= 0 && value <= 0xFFFFFF)
                return static_cast<TColor>(value);
        }
        throw ScriptError("a colour is #RRGGBB, a number from 0 to 16777215, or none; not '" + text + "'");
    }

    // The list takes the keys only at ok; a key it would refuse is refused where it was typed.
    static void CheckKeyLengths(const std::string& start, const std::string& stop)
    {
        TStartStopKeyList::CheckKeyLength("Start", start);
        TStartStopKeyList::CheckKeyLength("Stop", stop);
    }

    // insert|add "keyword"  or, for start-stop keys, insert|add "start" "stop".
    void Insert(const ScriptLine& line, bool add)
    {
        // A read-only list is refused only after the first argument has been checked, so a bare
        // insert reports the missing word first.
        const std::string& first = Arg(line, 1, FModel.ReportStyle() ? "a start key" : "a keyword");
        if (FModel.ReadOnly())
            throw ScriptError("entries cannot be added to this list");
        if (FModel.ReportStyle()) {
            // An omitted stop key is empty.
            const std::string& stop = line.Tokens.size() > 2 ? line.Tokens[2].Text : std::string();
            ExpectArgs(line, 3);
            CheckKeyLengths(first, stop);
            // The two keys are queued for the prompts the model opens during InsertClick.
            FPrompts.Inputs = {first, stop};
            (void)FModel.InsertClick(add);
        } else {
            ExpectArgs(line, 2);
            // InsertClick returns the index of the new entry, whose text is then set through the
            // same in-place edit a user would make.
            const int index = FModel.InsertClick(add);
            (void)FModel.BeginEdit(index);
            FModel.EndEdit(index, first);
        }
    }

    // text "keyword" or, for start-stop keys, text "start" "stop": retypes the focused entry.
    void Retype(const ScriptLine& line)
    {
        const std::string& first = Arg(line, 1, "the new text");
        // F2Target is the entry F2 would edit, and it is negative when no entry has the focus.
        const int target = FModel.F2Target();
        if (FModel.ReadOnly())
            throw ScriptError("entries of this list cannot be retyped");
        if (target < 0)
            throw ScriptError("no entry has the focus");
        if (FModel.ReportStyle()) {
            const TListItem& item = FModel.Items()[static_cast<std::size_t>(target)];
            // An omitted stop key keeps the entry's current one.
            const std::string stop = line.Tokens.size() > 2 ? line.Tokens[2].Text : item.Stop;
            ExpectArgs(line, 3);
            CheckKeyLengths(first, stop);
            // In report style the keys reach the model through the prompts' Inputs when BeginEdit
            // runs, so no EndEdit follows.
            FPrompts.Inputs = {first, stop};
            (void)FModel.BeginEdit(target);
        } else {
            ExpectArgs(line, 2);
            (void)FModel.BeginEdit(target);
            FModel.EndEdit(target, first);
        }
    }

    void Delete(const ScriptLine& line)
    {
        ExpectArgs(line, 1);
        if (FModel.ReadOnly())
            throw ScriptError("entries cannot be deleted from this list");
        NeedSelection();
        // Acts on the whole selection, which NeedSelection requires to hold at least one entry.
        FModel.DeleteClick();
    }

    void Move(const ScriptLine& line)
    {
        const std::string& direction = Arg(line, 1, "up or down");
        ExpectArgs(line, 2);
        if (direction != "up" && direction != "down")
            throw ScriptError("move takes up or down");
        // No selection is checked here; what happens without one is the model's own rule.
        FModel.MoveClick(direction == "up");
    }

    // load|save text|ini|kbn FILE: the File menu's commands.
    void File(const ScriptLine& line, bool load)
    {
        const std::string& form = Arg(line, 1, "text, ini or kbn");
        const std::string& fileName = Arg(line, 2, "a file name");
        ExpectArgs(line, 3);
        if (form != "text" && form != "ini" && form != "kbn")
            throw ScriptError(line.Tokens[0].Text + " takes text, ini or kbn");
        if (load && FModel.ReadOnly())
            throw ScriptError("entries cannot be loaded into this list");
        // LIST is written at ok, whole, or not at all; a save onto it would change it before the end.
        if (!load && IsListFile(fileName))
            throw ScriptError("save cannot write LIST itself (" + FListFileName + "); ok writes it");
        // Replaces any earlier name, so the File command's file prompt is answered with this file.
        FPrompts.FileNames = {fileName};
        if (load && form == "text")
            FModel.LoadListText();
        else if (load)
            FModel.LoadListDef(form == "kbn");
        else if (form == "text")
            FModel.SaveListText();
        else
            FModel.SaveListDef(form == "kbn");
    }

    // The same file as LIST, under any name or link.
    bool IsListFile(const std::string& fileName) const
    {
        // equivalent reports false, setting error, when either file does not exist, as with a save
        // to a new name; the lexical test then still catches "./list.ini" against "list.ini".
        std::error_code error;
        return std::filesystem::equivalent(fileName, FListFileName, error) ||
               std::filesystem::path(fileName).lexically_normal() ==
                   std::filesystem::path(FListFileName).lexically_normal();
    }

    TKeysEditorModel& FModel;
    CliPrompts& FPrompts;
    std::string FListFileName;
};

std::vector<ScriptLine> ReadScript(const std::string& fileName)
{
    // A NUL byte stops the script before any line runs; NulLine gives the 1-based line of the
    // first one, or 0 when there is none.
    const std::string bytes = ReadTextFile(fileName);
    if (const int nulLine = NulLine(bytes); nulLine > 0)
        throw ScriptError(fileName + ":" + std::to_string(nulLine) + ": a NUL byte; a script is text");
    TStringList lines;
    lines.SetText(bytes);
    std::vector<ScriptLine> script;
    // Every line is tokenized before LIST is read, so a syntax error anywhere in the script stops
    // the run before any command runs.
    for (int i = 0; i < lines.GetCount(); ++i) {
        ScriptLine line{i + 1, {}};
        try {
            line.Tokens = Tokenize(lines.Get(i));
        } catch (const ScriptError& e) {
            // Rethrown with the script file and line in front, as RunEdit's own messages are.
            throw ScriptError(fileName + ":" + std::to_string(line.Number) + ": " + e.what());
        }
        if (!line.Tokens.empty())
            script.push_back(std::move(line));
    }
    return script;
}

} // namespace

// The script is read and checked before LIST is read. A failing line reports its file and line,
// flushes the warnings it raised and returns ExitError with LIST untouched. LIST is written only
// after ok, and only when the model reports a change.
int RunEdit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const EditOptions options = ParseEditArgs(args);
    const std::vector<ScriptLine> script = ReadScript(options.Commands);
    LoadedLists lists;
    if (const std::optional<std::string> failure = ReadListSource(options.List, lists)) {
        ReportError(err, *failure);
        return ExitError;
    }

    WarnNulLine(err, options.List.FileName, lists.NulLine);
    WarnLostChars(err, options.List.FileName, lists.Lost);
    CliPrompts prompts;
    std::optional<TKeysEditorModel> model;
    // The keyword list is used when loaded; otherwise the start-stop list is used.
    if (lists.Keywords)
        model.emplace(*lists.Keywords, true, true, prompts);
    else
        model.emplace(*lists.StartStopKeys, true, prompts);
    // Shown as the dialog is shown when it opens, before any script line runs.
    model->FormShow();

    ScriptRunner runner(*model, prompts, options.List.FileName);
    bool ended = false;
    for (const ScriptLine& line : script) {
        if (ended) {
            ReportError(err, options.Commands + ":" + std::to_string(line.Number) + ": nothing may follow " +
                                 (runner.Accepted ? "ok" : "cancel"));
            return ExitError;
        }
        try {
            ended = runner.Run(line);
        } catch (const Exception& e) {
            ReportError(err, options.Commands + ":" + std::to_string(line.Number) + ": " + e.what());
            prompts.ReportWarnings(err);
            return ExitError;
        }
        prompts.ReportWarnings(err);
    }
    if (!runner.Accepted) {
        // A script that ends without ok or cancel leaves LIST unwritten, like cancel, and both
        // count as success.
        out << options.List.FileName << (ended ? ": not written (cancel)\n" : ": not written (the script ends without ok)\n");
        return ExitOk;
    }
    if (!model->Modified()) {
        out << options.List.FileName << ": no change\n";
        return ExitOk;
    }
    if (options.List.Form == FileForm::PlainText)
        ReportError(err, "warning: a plain text list keeps the entry texts only, not their attributes");
    prompts.FileNames = {options.List.FileName};
    // The save goes through the model's File command, with the prompts answering LIST's own name.
    if (options.List.Form == FileForm::PlainText)
        model->SaveListText();
    else
        model->SaveListDef(options.List.Form == FileForm::Binary);
    // Back in the encoding it was read in.
    if (options.List.Form != FileForm::Binary)
        ReencodeListFile(options.List.FileName, lists.Encoding);
    prompts.ReportWarnings(err);
    out << options.List.FileName << ": " << model->Count() << " entries written\n";
    return ExitOk;
}

} // namespace Lexigraf
