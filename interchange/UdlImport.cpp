// UdlImport.cpp - Notepad++ user-defined languages: keyword groups, operators, folders, comments, delimiters,
// numbers, styles and nesting masks mapped onto keyword, start-stop and expression entries.
#include "interchange/UdlImport.h"

#include <array>
#include <cctype>
#include <map>

#include "interchange/Import.h"
#include "interchange/XmlDocument.h"

namespace Lexigraf {

namespace {

// A word character for UDL keywords: an ASCII letter, digit, underscore or any high byte.
// WordStart and WordEnd require that no such byte sits right before or after the match.
constexpr const char* WordClass = "[A-Za-z0-9_\\x80-\\xFF]";
constexpr const char* WordStart = "(?<![A-Za-z0-9_\\x80-\\xFF])";
constexpr const char* WordEnd = "(?![A-Za-z0-9_\\x80-\\xFF])";

// One <WordsStyle> as read: its look, the nesting mask of what may occur inside it, and its source
// line for reports.
struct UdlStyle {
    EntryLook Look;
    std::uint32_t Nesting = 0;
    int Line = 0;
};

// One item of a keyword list: a word, or a phrase in double (any whitespace, across lines) or single quotes.
struct KeywordItem {
    std::string Text;
    char Quote = 0;
};

// One token of the comment and delimiter lists: a two-digit index and its alternatives (several for "((a b))").
struct IndexedToken {
    int Index = 0;
    std::vector<std::string> Alternatives;
};

// Only space, tab, CR and LF separate list items.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A quote starts a quoted item only when a matching quote follows; an unmatched quote is read as
// part of an ordinary word. For example, if "else if" 'a b' gives if, else if (double-quoted) and
// a b (single-quoted).
std::vector<KeywordItem> SplitKeywords(const std::string& text)
{
    std::vector<KeywordItem> items;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const char quote = text[i];
        if ((quote == '"' || quote == '\'') && text.find(quote, i + 1) != std::string::npos) {
            const std::size_t end = text.find(quote, i + 1);
            items.push_back({text.substr(i + 1, end - i - 1), quote});
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        items.push_back({text.substr(i, end - i), 0});
        i = end;
    }
    return items;
}

std::vector<std::string> SplitBlanks(const std::string& text)
{
    std::vector<std::string> words;
    // Quoted items get their quotes back, so each phrase stays one string.
    for (const KeywordItem& item : SplitKeywords(text))
        words.push_back(item.Quote != 0 ? item.Quote + item.Text + item.Quote : item.Text);
    return words;
}

std::vector<IndexedToken> SplitIndexed(const std::string& text)
{
    std::vector<IndexedToken> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        IndexedToken token;
        if (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            token.Index = (text[i] - '0') * 10 + (text[i + 1] - '0');
            i += 2;
        } else {
            token.Index = -1;
        }
        // An unclosed "((" is read as an ordinary key.
        if (text.compare(i, 2, "((") == 0 && text.find("))", i + 2) != std::string::npos) {
            const std::size_t end = text.find("))", i + 2);
            const std::string inner = text.substr(i + 2, end - i - 2);
            token.Alternatives = inner == "EOL" ? std::vector<std::string>{"((EOL))"} : SplitBlanks(inner);
            i = end + 2;
        } else {
            std::size_t end = i;
            while (end < text.size() && !IsBlank(text[end]))
                ++end;
            // Two digits followed directly by a blank leave the token with no alternatives.
            if (end > i)
                token.Alternatives.push_back(text.substr(i, end - i));
            i = end;
        }
        if (token.Index >= 0)
            tokens.push_back(std::move(token));
    }
    return tokens;
}

// The alternatives of one index, in file order.
std::vector<std::string> AlternativesOf(const std::vector<IndexedToken>& tokens, int index)
{
    std::vector<std::string> result;
    for (const IndexedToken& token : tokens)
        if (token.Index == index)
            result.insert(result.end(), token.Alternatives.begin(), token.Alternatives.end());
    return result;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// Maps one <UserLang> onto the imported lists. Run first reads settings, styles and named keyword
// lists into maps, then emits entries from them. Each Emit call reparses the list text, so the
// same list can be emitted at scope 0 and again inside a container's context. FUsedContexts links
// the two passes: EmitNested handles only containers whose rules were emitted.
class UdlReader {
public:
    UdlReader(XmlNode lang, const std::string& file, ImportedLists& lists, ImportReport& report)
        : FLang(lang), FFile(file), FLists(lists), FReport(report)
    {
    }

    void Run()
    {
        ReadSettings();
        ReadStyles();
        ReadKeywordLists();
        FLists.Settings.Separators = WordSeparators();
        // Containers first: a ';' comment or a key the INI cannot keep moves the start-stop list to the
        // expressions before anything else is added to it.
        PlanStartStop();
        // Scope 0 is the top level and the only pass counted in the report; EmitNested then
        // repeats the rules allowed inside each comment or delimiter.
        EmitAll(0, true);
        EmitNested();
        ReportDefaultLook();
        EmitNumbers();
    }

private:
    void ReadSettings()
    {
        // Missing attributes leave keywords case-sensitive, forcePureLC 0 and no prefix groups;
        // FPrefix is indexed from 1.
        const XmlNode settings = FirstChild(FLang, "Settings");
        if (settings == nullptr)
            return;
        if (const XmlNode global = FirstChild(settings, "Global")) {
            FCaseIgnored = AttrOr(global, "caseIgnored", "no") == "yes";
            FForcePureLC = std::atoi(AttrOr(global, "forcePureLC", "0").c_str());
        }
        if (const XmlNode prefix = FirstChild(settings, "Prefix"))
            for (int n = 1; n <= Udl::Groups; ++n)
                FPrefix[n] = AttrOr(prefix, ("Keywords" + std::to_string(n)).c_str(), "no") == "yes";
    }

    void ReadStyles()
    {
        const XmlNode styles = FirstChild(FLang, "Styles");
        if (styles == nullptr)
            return;
        // The DEFAULT background is found first, so any other style with the same background text
        // is read as having none.
        std::string defaultBg;
        for (const XmlNode style : Children(styles, "WordsStyle"))
            if (AttrOr(style, "name", "") == "DEFAULT")
                defaultBg = AttrOr(style, "bgColor", "");
        for (const XmlNode style : Children(styles, "WordsStyle")) {
            UdlStyle s;
            s.Line = LineOf(style);
            const std::string fg = AttrOr(style, "fgColor", "");
            const std::string bg = AttrOr(style, "bgColor", "");
            s.Look.Foreground = ColorFromRgbHex(fg);
            // The page's own background is no colour of the entry's.
            s.Look.Background = bg == defaultBg ? clNone : ColorFromRgbHex(bg);
            const int fontStyle = std::atoi(AttrOr(style, "fontStyle", "0").c_str());
            // Only bold, italic and underline are taken from fontStyle.
            s.Look.Style = static_cast<std::uint8_t>(fontStyle & (fsBold | fsItalic | fsUnderline));
            s.Nesting = static_cast<std::uint32_t>(std::strtoul(AttrOr(style, "nesting", "0").c_str(), nullptr, 10));
            const std::string name = AttrOr(style, "name", "");
            // The text is just " " when both fontName and fontSize are empty or absent. Anything
            // else marks the style with AltFont and is reported by ReportDefaultLook.
            const std::string font = AttrOr(style, "fontName", "") + " " + AttrOr(style, "fontSize", "");
            if (font != " " && name != "DEFAULT") {
                s.Look.Style |= AltFont;
                FFontStyles.push_back({name, s.Line, font});
            }
            // A later style with the same name replaces an earlier one.
            FStyles[name] = s;
        }
    }

    void ReadKeywordLists()
    {
        const XmlNode lists = FirstChild(FLang, "KeywordLists");
        if (lists == nullptr)
            return;
        // Lists are kept as nodes by name; the last of several with the same name wins.
        for (const XmlNode list : Children(lists, "Keywords"))
            FKeywordLists[AttrOr(list, "name", "")] = list;
    }

    [[nodiscard]] XmlNode ListNode(const std::string& name) const
    {
        const auto it = FKeywordLists.find(name);
        return it == FKeywordLists.end() ? nullptr : it->second;
    }
    [[nodiscard]] std::string ListText(const std::string& name) const
    {
        const XmlNode node = ListNode(name);
        // The text is converted with ToCodePage before any splitting; a missing list reads as
        // empty.
        return node == nullptr ? std::string() : ToCodePage(TextOf(node));
    }
    [[nodiscard]] int ListLine(const std::string& name) const
    {
        const XmlNode node = ListNode(name);
        // A missing list is reported at the <UserLang> element's line.
        return node == nullptr ? LineOf(FLang) : LineOf(node);
    }
    [[nodiscard]] UdlStyle StyleOf(const std::string& name) const
    {
        const auto it = FStyles.find(name);
        // A missing style gives an empty look and no nesting.
        return it == FStyles.end() ? UdlStyle{} : it->second;
    }
    [[nodiscard]] EntryLook LookOf(const std::string& style, std::int16_t contextNum, bool matchCase,
                                   bool wholeWords) const
    {
        EntryLook look = StyleOf(style).Look;
        look.ContextNum = contextNum;
        // Only MatchCase and WholeWords are set here; callers add position bits afterwards.
        look.Options = static_cast<std::uint8_t>((matchCase ? MatchCase : 0) | (wholeWords ? WholeWords : 0));
        return look;
    }

    // Whether the start-stop keys must go to the expressions: a key the INI form would lose.
    void PlanStartStop()
    {
        bool unsafe = false;
        // A key is unsafe when IniKeepsKey rejects it. The second argument is true for opening
        // keys: index 0 or 3 among comments, and every multiple of 3 among delimiters. ((EOL))
        // markers never count.
        for (const IndexedToken& token : SplitIndexed(ListText("Comments")))
            for (const std::string& key : token.Alternatives)
                unsafe = unsafe || (key != "((EOL))" && !IniKeepsKey(key, token.Index == 0 || token.Index == 3));
        for (const IndexedToken& token : SplitIndexed(ListText("Delimiters")))
            for (const std::string& key : token.Alternatives)
                unsafe = unsafe || (key != "((EOL))" && !IniKeepsKey(key, token.Index % 3 == 0));
        // One unsafe key moves every start-stop entry to the expression list, which is why this
        // runs before any entry is added.
        if (unsafe)
            FLists.Settings.RegExStartStop = true;
    }

    // All rules with the given scope; first is the one time they are counted in the report.
    void EmitAll(std::int16_t scope, bool first)
    {
        // Folders are emitted only in the counted pass, so no nesting mask repeats them.
        for (int n = 1; n <= Udl::Groups; ++n)
            EmitKeywordGroup(n, scope, first);
        EmitOperators(1, scope, first);
        EmitOperators(2, scope, first);
        if (first)
            EmitFolders();
        EmitComments(scope, first, Udl::CommentsBit | Udl::LineCommentsBit);
        for (int d = 1; d <= Udl::Delimiters; ++d)
            EmitDelimiter(d, scope, first);
    }

    // What a comment or delimiter lets occur inside it, again with its context number as the scope.
    void EmitNested()
    {
        struct Container {
            const char* Style;
            std::int16_t Context;
        };
        std::vector<Container> containers = {{"COMMENTS", Udl::CommentsContext},
                                             {"LINE COMMENTS", Udl::LineCommentsContext}};
        for (int d = 1; d <= Udl::Delimiters; ++d)
            containers.push_back({FDelimiterStyles[d - 1], Udl::DelimiterContext(d)});
        for (const Container& c : containers) {
            const std::uint32_t mask = StyleOf(c.Style).Nesting;
            // A container whose mask is empty, or whose context was never emitted, adds nothing.
            if (mask == 0 || !FUsedContexts[static_cast<std::size_t>(c.Context)])
                continue;
            for (int n = 1; n <= Udl::Groups; ++n)
                if (mask & Udl::KeywordsBit(n))
                    EmitKeywordGroup(n, c.Context, false);
            if (mask & Udl::Operators1Bit)
                EmitOperators(1, c.Context, false);
            if (mask & Udl::Operators2Bit)
                EmitOperators(2, c.Context, false);
            // The comment bits of the mask are passed on directly, so block and line comments are
            // each emitted only when their own bit is set.
            EmitComments(c.Context, false, mask & (Udl::CommentsBit | Udl::LineCommentsBit));
            for (int d = 1; d <= Udl::Delimiters; ++d)
                if (mask & Udl::DelimiterBit(d))
                    EmitDelimiter(d, c.Context, false);
            // The numbers bit cannot be honoured, so it is only reported.
            if (mask & Udl::NumbersBit)
                FReport.Approx(FFile, StyleOf(c.Style).Line,
                               std::string(c.Style) + ": numbers inside it are not coloured (the number "
                                                      "highlighter marks numbers outside every stretch only)");
        }
    }

    void EmitKeywordGroup(int n, std::int16_t scope, bool first)
    {
        const std::string listName = "Keywords" + std::to_string(n);
        const std::string text = ListText(listName);
        const std::vector<KeywordItem> items = SplitKeywords(text);
        if (items.empty())
            return;
        const std::string style = "KEYWORDS" + std::to_string(n);
        const SourcePos from{FFile, ListLine(listName)};
        EntryLook look = LookOf(style, Udl::KeywordsContext(n), !FCaseIgnored, true);
        bool approx = false;
        for (const KeywordItem& item : items) {
            // A plain word in a group without prefix stays an ordinary whole-word keyword; a
            // quoted phrase, or any item of a prefix group, becomes a regex keyword bounded by
            // WordStart and WordEnd.
            if (item.Quote == 0 && !FPrefix[n]) {
                FLists.AddKeyword(item.Text, look, scope, 0, from);
                continue;
            }
            EntryLook regexLook = look;
            // The regex look drops WholeWords, since the expression does its own bounding.
            regexLook.Options = FCaseIgnored ? 0 : MatchCase;
            std::string body;
            if (item.Quote != 0) {
                // Double-quoted phrases join their words with \s+, which can cross line ends, and
                // single-quoted ones with [ \t]+; each word passes through EscapeRegEx.
                for (const std::string& word : SplitBlanks(item.Text))
                    body += (body.empty() ? "" : (item.Quote == '"' ? "\\s+" : "[ \\t]+")) + EscapeRegEx(word);
                approx = approx || item.Quote == '"';
            } else {
                body = EscapeRegEx(item.Text);
            }
            // A prefix group lets any word characters follow the item, so "get" also matches
            // "getValue".
            const std::string tail = FPrefix[n] ? std::string(WordClass) + "*" + WordEnd : std::string(WordEnd);
            FLists.AddRegExKeyword(WordStart + body + tail, regexLook, scope, 0, from);
        }
        if (!first)
            return;
        // The count covers every item, plain and regex alike.
        FReport.Keywords(static_cast<int>(items.size()), 0);
        if (approx)
            FReport.Approx(FFile, from.Line,
                           listName + ": a phrase in double quotes matches within one line only (a paragraph "
                                      "is a line here)");
        else
            FReport.Exact();
    }

    void EmitOperators(int which, std::int16_t scope, bool first)
    {
        const std::string listName = "Operators" + std::to_string(which);
        const std::vector<std::string> items = SplitBlanks(ListText(listName));
        if (items.empty())
            return;
        const SourcePos from{FFile, ListLine(listName)};
        // Operators always match case and never need word bounds.
        EntryLook look =
            LookOf("OPERATORS", which == 1 ? Udl::Operators1Context : Udl::Operators2Context, true, false);
        // Operators1 entries become plain keywords that match anywhere; Operators2 entries must
        // stand between whitespace or the text's ends.
        for (const std::string& op : items) {
            if (which == 1)
                FLists.AddKeyword(op, look, scope, 0, from);
            else
                FLists.AddRegExKeyword("(?<!\\S)" + EscapeRegEx(op) + "(?!\\S)", look, scope, 0, from);
        }
        if (first) {
            FReport.Keywords(static_cast<int>(items.size()), 0);
            FReport.Exact();
        }
    }

    void EmitFolders()
    {
        // Each folder kind has its own style; its open, middle and close lists are all emitted as
        // keywords with that look.
        for (const char* kind : {"code1", "code2", "comment"}) {
            const std::string style = std::string(kind) == "code1"   ? "FOLDER IN CODE1"
                                      : std::string(kind) == "code2" ? "FOLDER IN CODE2"
                                                                     : "FOLDER IN COMMENT";
            int line = 0;
            int count = 0;
            for (const char* part : {"open", "middle", "close"}) {
                const std::string listName = std::string("Folders in ") + kind + ", " + part;
                const std::vector<std::string> items = SplitBlanks(ListText(listName));
                if (items.empty())
                    continue;
                line = ListLine(listName);
                const SourcePos from{FFile, line};
                for (const std::string& item : items) {
                    // An item starting with a letter or digit is matched as a whole word and any
                    // other as plain text; "begin" is whole-word, "{" is not.
                    const bool word = std::isalnum(static_cast<unsigned char>(item.front())) != 0;
                    const EntryLook look = LookOf(style, Udl::FoldersContext, !FCaseIgnored, word);
                    // Comment folders are scoped to the block comment context; code folders are at
                    // the top level.
                    if (std::string(kind) == "comment")
                        FLists.AddKeyword(item, look, Udl::CommentsContext, 0, from);
                    else
                        FLists.AddKeyword(item, look, 0, 0, from);
                }
                count += static_cast<int>(items.size());
            }
            if (count == 0)
                continue;
            FReport.Keywords(count, 0);
            // The report names the line of the last non-empty part.
            FReport.Approx(FFile, line,
                           std::string("Folders in ") + kind +
                               ": coloured as keywords; the text between them does not collapse");
        }
    }

    void EmitComments(std::int16_t scope, bool first, std::uint32_t which)
    {
        const std::vector<IndexedToken> tokens = SplitIndexed(ListText("Comments"));
        const int line = ListLine("Comments");
        const SourcePos from{FFile, line};
        // Comment indices: 00 opens a line comment, 01 continues it, 02 closes it, 03 opens a
        // block comment and 04 closes it.
        const std::vector<std::string> lineOpen = AlternativesOf(tokens, 0);
        const std::vector<std::string> lineContinue = AlternativesOf(tokens, 1);
        const std::vector<std::string> lineClose = AlternativesOf(tokens, 2);
        const std::vector<std::string> blockOpen = AlternativesOf(tokens, 3);
        const std::vector<std::string> blockClose = AlternativesOf(tokens, 4);
        if (!lineOpen.empty() && (which & Udl::LineCommentsBit)) {
            EntryLook look = LookOf("LINE COMMENTS", Udl::LineCommentsContext, !FCaseIgnored, false);
            // forcePureLC 1 and 2 become StartOfPar and FirstNonBlank; any other value adds no
            // position.
            if (FForcePureLC == 1)
                look.Options |= StartOfPar;
            else if (FForcePureLC == 2)
                look.Options |= FirstNonBlank;
            std::string stop;
            // Only the first real close becomes the stop; ((EOL)) closes are skipped, since ParEnd
            // already ends the comment at the line end.
            for (const std::string& close : lineClose)
                if (close != "((EOL))" && stop.empty())
                    stop = close;
            // A one-byte continue character at a line end carries the comment on into the next line.
            const bool continues = !lineContinue.empty() && lineContinue.front().size() == 1;
            // With a one-byte continue character, that byte is also the escape and
            // ContinueAtEscape is set.
            const std::uint8_t flags = continues ? ParEnd | ContinueAtEscape : ParEnd;
            const auto escape = continues ? static_cast<std::uint8_t>(lineContinue.front()[0]) : std::uint8_t{0};
            for (const std::string& open : lineOpen)
                FLists.AddStartStop(open, stop, look, flags, scope, 0, from, escape);
            // Marks the context as emitted, so EmitNested may add what the line comment allows
            // inside it.
            FUsedContexts[Udl::LineCommentsContext] = true;
            if (first) {
                if (!lineContinue.empty() && (!continues || lineContinue.size() > 1))
                    FReport.Approx(FFile, line,
                                   "line comment: only a continue character of one byte is kept ('" +
                                       lineContinue.front() + "')");
                else if (continues)
                    FReport.Approx(FFile, line,
                                   "line comment: the continue character '" + lineContinue.front() +
                                       "' also keeps the next character from ending the comment");
                else if (lineClose.size() > 1)
                    FReport.Approx(FFile, line, "line comment: only the first close '" + stop + "' ends it");
                else
                    FReport.Exact();
            }
        }
        if (!blockOpen.empty() && (which & Udl::CommentsBit)) {
            const EntryLook look = LookOf("COMMENTS", Udl::CommentsContext, !FCaseIgnored, false);
            // A block comment uses only its first close; with none, ParEnd ends it at the line
            // end.
            const std::string stop = blockClose.empty() ? std::string() : blockClose.front();
            for (const std::string& open : blockOpen)
                FLists.AddStartStop(open, stop, look, stop.empty() ? ParEnd : 0, scope, 0, from);
            FUsedContexts[Udl::CommentsContext] = true;
            if (first) {
                if (blockClose.size() > 1)
                    FReport.Approx(FFile, line,
                                   "block comment: closes " + Join(blockClose) + ": only '" + stop + "' ends it");
                else if (blockClose.empty())
                    FReport.Approx(FFile, line, "block comment without a close: it ends at the line end");
                else
                    FReport.Exact();
            }
        }
    }

    void EmitDelimiter(int d, std::int16_t scope, bool first)
    {
        const std::vector<IndexedToken> tokens = SplitIndexed(ListText("Delimiters"));
        // Delimiter d, counted from 1, opens at index 3(d-1), escapes at 3(d-1)+1 and closes at
        // 3(d-1)+2, so delimiter 2 uses 03, 04 and 05.
        const std::vector<std::string> open = AlternativesOf(tokens, 3 * (d - 1));
        if (open.empty())
            return;
        const std::vector<std::string> escape = AlternativesOf(tokens, 3 * (d - 1) + 1);
        const std::vector<std::string> close = AlternativesOf(tokens, 3 * (d - 1) + 2);
        const int line = ListLine("Delimiters");
        const SourcePos from{FFile, line};
        const EntryLook look = LookOf(FDelimiterStyles[d - 1], Udl::DelimiterContext(d), !FCaseIgnored, false);
        std::uint8_t flags = 0;
        std::string stop;
        int stops = 0;
        // ((EOL)) adds ParEnd. Of the other closes only the first becomes the stop, while stops
        // counts them all for the report. For example, closes ", ((EOL)) and ' give stop ", ParEnd
        // and stops 2.
        for (const std::string& c : close) {
            if (c == "((EOL))") {
                flags |= ParEnd;
                continue;
            }
            if (stops++ == 0)
                stop = c;
        }
        if (close.empty())
            flags |= ParEnd;
        // Only the first escape is used, and only when it is exactly one byte.
        const bool escapes = !escape.empty() && escape.front().size() == 1;
        const auto escapeChar = escapes ? static_cast<std::uint8_t>(escape.front()[0]) : std::uint8_t{0};
        for (const std::string& o : open)
            FLists.AddStartStop(o, stop, look, flags, scope, 0, from, escapeChar);
        FUsedContexts[static_cast<std::size_t>(Udl::DelimiterContext(d))] = true;
        if (!first)
            return;
        const std::string name = "delimiter " + std::to_string(d);
        if (!escape.empty() && (!escapes || escape.size() > 1))
            FReport.Approx(FFile, line, name + ": only an escape of one byte is kept ('" + escape.front() + "')");
        else if (stops > 1)
            FReport.Approx(FFile, line, name + ": closes " + Join(close) + ": only '" + stop + "' ends it");
        else if (close.empty())
            FReport.Approx(FFile, line, name + " has no close: it ends at the line end");
        else
            FReport.Exact();
    }

    void EmitNumbers()
    {
        const XmlNode styles = FirstChild(FLang, "Styles");
        // Without a NUMBERS style the number highlighter stays off, whatever the numbers lists
        // hold.
        if (styles == nullptr || FStyles.find("NUMBERS") == FStyles.end())
            return;
        const UdlStyle number = StyleOf("NUMBERS");
        ChainSettings& settings = FLists.Settings;
        settings.Numbers = true;
        settings.NumberForeground = number.Look.Foreground;
        settings.NumberBackground = number.Look.Background;
        // The AltFont bit set for a styled font is not carried into the number style.
        settings.NumberStyle = static_cast<std::uint8_t>(number.Look.Style & ~AltFont);
        std::vector<std::string> extras;
        for (const char* part : {"prefix1", "prefix2", "extras1", "extras2", "suffix1", "suffix2", "range"}) {
            const std::string listName = std::string("Numbers, ") + part;
            const std::vector<std::string> items = SplitBlanks(ListText(listName));
            for (const std::string& item : items) {
                // A 0x or 0X prefix turns on C-style hex. Every other prefix, extra, suffix or
                // range item is reported as lost, including 0x listed outside the prefix lists.
                if ((item == "0x" || item == "0X") && std::string(part).rfind("prefix", 0) == 0)
                    settings.CTypeHex = true;
                else
                    extras.push_back(item);
            }
        }
        if (extras.empty())
            FReport.Exact();
        else
            FReport.Approx(FFile, number.Line,
                           "numbers: the number highlighter marks decimal and 0x/$ hexadecimal words only, not " +
                               Join(extras));
    }

    void ReportDefaultLook()
    {
        const auto it = FStyles.find("DEFAULT");
        // A DEFAULT foreground other than black (read as 0 from "000000"), or a bold, italic or
        // underline DEFAULT, is reported.
        if (it != FStyles.end() &&
            (it->second.Look.Foreground != 0 || (it->second.Look.Style & (fsBold | fsItalic | fsUnderline)) != 0))
            FReport.Approx(FFile, it->second.Line, "DEFAULT: the plain text keeps the window's own colours");
        for (const FontStyle& font : FFontStyles)
            FReport.Approx(FFile, font.Line,
                           font.Style + ": the font '" + font.Font + "' becomes the window's one alternate font");
    }

    struct FontStyle {
        std::string Style;
        int Line = 0;
        std::string Font;
    };

    XmlNode FLang;
    std::string FFile;
    ImportedLists& FLists;
    ImportReport& FReport;
    bool FCaseIgnored = false;
    int FForcePureLC = 0;
    // Indexed by group number from 1; slot 0 is unused.
    std::array<bool, Udl::Groups + 1> FPrefix{};
    std::map<std::string, UdlStyle> FStyles;
    std::map<std::string, XmlNode> FKeywordLists;
    std::vector<FontStyle> FFontStyles;
    // Indexed by context number; set whenever a comment's or delimiter's rules are emitted.
    std::array<bool, 256> FUsedContexts{};
    // Style names of the delimiters, indexed by delimiter number minus 1.
    const std::array<const char*, Udl::Delimiters> FDelimiterStyles = {
        "DELIMITERS1", "DELIMITERS2", "DELIMITERS3", "DELIMITERS4",
        "DELIMITERS5", "DELIMITERS6", "DELIMITERS7", "DELIMITERS8"};
};

} // namespace

std::string WordSeparators(const std::string& extraWordChars)
{
    std::string separators;
    // Every byte from 27 up to 0x7F that is not a letter, digit, underscore or member of
    // extraWordChars becomes a separator.
    for (int c = 27; c < 0x80; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && byte != '_' && extraWordChars.find(static_cast<char>(c)) == std::string::npos)
            separators += static_cast<char>(c);
    }
    return separators;
}

TColor ColorFromRgbHex(const std::string& rrggbb)
{
    // Reads UDL's RRGGBB into a colour with red in the lowest byte: "FF8000" gives 0x0080FF.
    // Anything but six hex digits gives clNone.
    if (rrggbb.size() != 6)
        return clNone;
    for (const char c : rrggbb)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return clNone;
    const unsigned long value = std::stoul(rrggbb, nullptr, 16);
    const unsigned long r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

std::string RgbHexFromColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    char text[8];
    // The reverse of ColorFromRgbHex, so 0x0080FF writes "FF8000"; bits above the low three bytes
    // are ignored.
    std::snprintf(text, sizeof text, "%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    return text;
}

void ImportUdl(const XmlDocument& doc, const ImportOptions& options, ImportedLists& lists, ImportReport& report)
{
    const std::vector<XmlNode> languages = Children(doc.Root(), "UserLang");
    std::vector<XmlNode> chosen;
    std::string names;
    // Every language name is collected for the error texts; with options.Language unset every
    // language is chosen, so a file holding several must be narrowed by name.
    for (const XmlNode lang : languages) {
        const std::string name = AttrOr(lang, "name", "");
        names += (names.empty() ? "" : ", ") + name;
        if (!options.Language || *options.Language == name)
            chosen.push_back(lang);
    }
    if (options.Language && chosen.empty())
        throw EImportError(doc.FileName() + ": no language '" + *options.Language + "' (it holds: " + names + ")");
    if (chosen.empty())
        throw EImportError(doc.FileName() + ": no <UserLang> in the file");
    if (chosen.size() > 1)
        throw EImportError(doc.FileName() + ": " + std::to_string(chosen.size()) + " languages (" + names +
                           "): choose one with --language");
    UdlReader(chosen.front(), doc.FileName(), lists, report).Run();
}

} // namespace Lexigraf
