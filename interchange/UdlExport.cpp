// UdlExport.cpp - the lists as a Notepad++ user-defined language (UDL 2.1): keywords grouped by look, start-stop
// entries as comments and delimiters, scopes as nesting masks.
#include "interchange/Import.h"

#include <map>
#include <tuple>

#include "interchange/UdlImport.h"
#include "interchange/XmlDocument.h"
#include "keywords/ListFiles.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// Lookbehind and lookahead for a byte that is no ASCII letter, digit, underscore or high byte; the
// import wraps whole-word regex keywords in exactly this text, and KeywordOfExpression strips it
// to read the keyword back.
constexpr const char* WordStartForm = "(?<![A-Za-z0-9_\\x80-\\xFF])";
constexpr const char* WordEndForm = "(?![A-Za-z0-9_\\x80-\\xFF])";
// The import puts this before WordEndForm for a prefix group, so a match may run on over further
// word characters.
constexpr const char* PrefixTail = "[A-Za-z0-9_\\x80-\\xFF]*";

// The colours and font style one UDL style line carries; compared field by field to decide which
// keywords share a group and which entries share a container.
struct Look {
    TColor Foreground = clNone;
    TColor Background = clNone;
    std::uint8_t Style = 0;
    friend bool operator<(const Look& a, const Look& b)
    {
        return std::tie(a.Foreground, a.Background, a.Style) < std::tie(b.Foreground, b.Background, b.Style);
    }
    friend bool operator==(const Look&, const Look&) = default;
};

// clDefault is turned into clNone so StyleLine writes its fallback colour; only bold, italic and
// underline survive into the style.
Look LookOf(const KeyInfo& info)
{
    const auto colour = [](TColor c) { return c == clDefault ? clNone : c; };
    return {colour(info.Foreground), colour(info.Background),
            static_cast<std::uint8_t>(info.Style & (fsBold | fsItalic | fsUnderline))};
}

// The literal text of an expression EscapeRegEx wrote; nullopt for any other expression.
std::optional<std::string> UnescapeLiteral(const std::string& expression)
{
    std::string text;
    // Walks the expression once. An unescaped metacharacter means a real pattern, so nullopt. "\t"
    // and "\xHH" give their bytes. An escaped letter or digit, such as \d or \s, also gives
    // nullopt. Any other escaped character stands for itself, so "a\.b" gives "a.b".
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c != '\\') {
            if (std::string(".^$|?*+()[]{}").find(c) != std::string::npos)
                return std::nullopt;
            text += c;
            continue;
        }
        // A lone backslash at the end is no literal.
        if (++i == expression.size())
            return std::nullopt;
        const char e = expression[i];
        if (e == 't') {
            text += '\t';
        } else if (e == 'x' && i + 2 < expression.size()) {
            text += static_cast<char>(std::stoi(expression.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's ++i then moves past the second one.
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(e))) {
            return std::nullopt;
        } else {
            text += e;
        }
    }
    return text;
}

// Removes head and tail only when both are present and do not overlap; on false the text is left
// untouched. For example "(?<!\S)++(?!\S)" with those bounds becomes "++".
bool StripAround(std::string& text, const std::string& head, const std::string& tail)
{
    if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    text = text.substr(head.size(), text.size() - head.size() - tail.size());
    return true;
}

// One keyword as UDL writes it, and the list it goes to.
struct UdlKeyword {
    std::string Text;
    // False for a literal without word bounds; CollectKeywords sends such keywords, and Operators2
    // ones, to the operator lists rather than to a keyword group.
    bool WholeWord = true;
    bool Prefix = false;
    bool Operators2 = false;
};

// The keyword forms the import writes as expressions, read back; nullopt for other expressions.
std::optional<UdlKeyword> KeywordOfExpression(std::string expression)
{
    // The whitespace-bounded form is the one the import writes for Operators2 entries.
    if (StripAround(expression, "(?<!\\S)", "(?!\\S)")) {
        const auto text = UnescapeLiteral(expression);
        return text ? std::optional<UdlKeyword>({*text, false, false, true}) : std::nullopt;
    }
    if (!StripAround(expression, WordStartForm, WordEndForm)) {
        // A literal the INI form could not keep as a keyword of its own.
        const auto text = UnescapeLiteral(expression);
        return text ? std::optional<UdlKeyword>({*text, false, false, false}) : std::nullopt;
    }
    // A prefix group's expression ends in PrefixTail; it is removed so the words can be read, and
    // the flag carries the group's prefix setting back.
    bool prefix = false;
    if (expression.size() > std::string(PrefixTail).size() &&
        expression.compare(expression.size() - std::string(PrefixTail).size(), std::string::npos, PrefixTail) == 0) {
        expression.resize(expression.size() - std::string(PrefixTail).size());
        prefix = true;
    }
    // A phrase: words joined by [ \t]+ (within a line) or \s+.
    std::string phrase;
    // Splits on whichever separator comes first, [ \t]+ or \s+; each piece must be a literal, or
    // the whole expression is refused.
    std::size_t pos = 0;
    bool quoted = false;
    while (pos <= expression.size()) {
        std::size_t next = expression.find("[ \\t]+", pos);
        // 6 and 3 are the lengths of the separator texts "[ \t]+" and "\s+" in the expression.
        std::size_t len = 6;
        const std::size_t anyBlank = expression.find("\\s+", pos);
        if (anyBlank < next) {
            next = anyBlank;
            len = 3;
        }
        const auto word = UnescapeLiteral(expression.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (!word)
            return std::nullopt;
        phrase += (phrase.empty() ? "" : " ") + *word;
        if (next == std::string::npos)
            break;
        quoted = true;
        pos = next + len;
    }
    // A phrase is quoted the way UDL lists write it: in double quotes when any \s+ joins its
    // words, otherwise in single quotes. For example, the bounded expression for if\s+not reads
    // back as if not in double quotes, with WholeWord set.
    if (quoted)
        phrase = (expression.find("\\s+") != std::string::npos ? "\"" : "'") + phrase +
                 (expression.find("\\s+") != std::string::npos ? "\"" : "'");
    return UdlKeyword{phrase, true, prefix, false};
}

// Escapes the four characters that would break element text or a double-quoted attribute;
// apostrophes pass through unchanged.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Zero-padded to two digits, the form of UDL comment and delimiter indices: 4 gives "04" and 11
// gives "11".
std::string TwoDigits(int index)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", index);
    return text;
}

// Builds one UDL document in two passes. Write first collects keyword and start-stop entries into
// groups, operator lists and containers, recording each loss in the report. Render then turns
// these into XML. Scoped entries are held back until Render, where ApplyScopes can find the groups
// and containers that hold their text.
class UdlWriter {
public:
    UdlWriter(const ImportedLists& lists, const std::string& file, ImportReport& report)
        : FLists(lists), FFile(file), FReport(report)
    {
    }

    std::string Write(const std::string& name)
    {
        CollectKeywords(FLists.Keywords, false, KeywordsSection);
        CollectKeywords(FLists.RegExKeywords, true, RegExKeywordsSection);
        CollectStartStop(FLists.StartStopKeys, FLists.Settings.RegExStartStop && false, SectionsSection);
        CollectStartStop(FLists.RegExStartStopKeys, FLists.Settings.RegExStartStop, RegExSectionsSection);
        return Render(name);
    }

private:
    // All keywords that share a look and a prefix setting; the group's position in FGroups gives
    // its Keywords number.
    struct Group {
        Look GroupLook;
        bool Prefix = false;
        std::vector<std::string> Items;
        std::int16_t Context = 0;
    };
    // Start-stop entries that share look, close, end-of-line rule, position and escape; each
    // container becomes one delimiter, or the line comment.
    struct Container {
        Look GroupLook;
        std::vector<std::string> Opens;
        std::string Stop;
        bool ParEnd = false;
        std::uint8_t Positional = 0;
        std::uint8_t Escape = 0;
        bool Continues = false;
        std::int16_t Context = 0;
        std::uint32_t Nesting = 0;
    };

    int LineOfEntry(const char* section, int index)
    {
        if (FLines.count(section) == 0) {
            std::vector<int> numbers;
            try {
                numbers = TMemIniFile(FFile).SectionLineNumbers(section);
            } catch (const Exception&) {
            }
            FLines[section] = std::move(numbers);
        }
        const std::vector<int>& numbers = FLines[section];
        return static_cast<std::size_t>(index) < numbers.size() ? numbers[static_cast<std::size_t>(index)] : 0;
    }

    void CollectKeywords(const TKeywordList& list, bool expressions, const char* section)
    {
        for (int i = 0; i < list.GetCount(); ++i) {
            const TKeyInfoLen& entry = list.Item(i);
            const int line = LineOfEntry(section, i);
            // Entries with context number 0 are left out without a report.
            if (entry.ContextNum == 0)
                continue;
            UdlKeyword keyword{entry.Keyword, (entry.Options & WholeWords) != 0, false, false};
            if (expressions) {
                // A regex keyword is exported only when it has one of the forms the import writes;
                // any other is dropped.
                const auto read = KeywordOfExpression(entry.Keyword);
                if (!read) {
                    FReport.Drop(FFile, line, "expression '" + entry.Keyword + "': a user language has no expressions");
                    continue;
                }
                keyword = *read;
            }
            if (entry.Options & (FirstWordOfPar | FirstNonBlank | StartOfPar))
                FReport.Approx(FFile, line, "keyword '" + keyword.Text + "': its position in the line is not kept");
            if (entry.Style & (AltFont | Highlight | fsStrikeOut))
                FReport.Approx(FFile, line, "keyword '" + keyword.Text + "': alternate font, highlight and strike-out are not kept");
            // Both flags are kept so Render can tell when entries disagree on case, which the
            // language's single caseIgnored setting cannot express.
            FCaseIgnored = FCaseIgnored || (entry.Options & MatchCase) == 0;
            FCaseSensitive = FCaseSensitive || (entry.Options & MatchCase) != 0;
            const Look look = LookOf(entry);
            // A scoped entry is held back for ApplyScopes, which can place it only once all groups
            // and containers exist.
            if (entry.Scope != 0) {
                FScoped.push_back({entry.Scope, look, keyword.Text, line});
                continue;
            }
            // A keyword without word bounds goes to Operators1 and a whitespace-bounded one to
            // Operators2. UDL colours both with the one OPERATORS style, so the first operator's
            // look is kept and any differing look is reported.
            if (keyword.Operators2 || !keyword.WholeWord) {
                auto& ops = keyword.Operators2 ? FOperators2 : FOperators1;
                if (!FOperatorLook) {
                    FOperatorLook = look;
                    FOperatorContext = entry.ContextNum;
                }
                if (!(*FOperatorLook == look))
                    FReport.Approx(FFile, line, "operator '" + keyword.Text + "': all operators take one look, the first one's");
                ops.push_back(keyword.Text);
                FReport.Exact();
                continue;
            }
            Group* group = nullptr;
            // The last group with the same look and prefix setting takes the keyword. With none, a
            // new group opens, unless all Udl::Groups slots are used, in which case the keyword is
            // dropped.
            for (Group& g : FGroups)
                if (g.GroupLook == look && g.Prefix == keyword.Prefix)
                    group = &g;
            if (group == nullptr) {
                if (FGroups.size() == Udl::Groups) {
                    FReport.Drop(FFile, line, "keyword '" + keyword.Text + "': a ninth look needs a ninth keyword group");
                    continue;
                }
                FGroups.push_back({look, keyword.Prefix, {}, static_cast<std::int16_t>(entry.ContextNum)});
                group = &FGroups.back();
            }
            // A phrase with a space that is not already quoted is wrapped in single quotes, so UDL
            // reads it as one item rather than separate words.
            group->Items.push_back(keyword.Text.find(' ') != std::string::npos && keyword.Text.front() != '"' &&
                                           keyword.Text.front() != '\''
                                       ? "'" + keyword.Text + "'"
                                       : keyword.Text);
            FReport.Exact();
        }
    }

    void CollectStartStop(const TStartStopKeyList& list, bool expressions, const char* section)
    {
        for (int i = 0; i < list.Count(); ++i) {
            const StartStopInfo& entry = *list.ItemPtr(i);
            const int line = LineOfEntry(section, i);
            std::string start = entry.StartKey, stop = entry.StopKey;
            if (expressions) {
                // Regex start-stop entries are exported only when both keys are plain literals;
                // the NeverMatches stop becomes an empty close.
                const auto s = UnescapeLiteral(start);
                const auto e = stop == NeverMatches ? std::optional<std::string>("") : UnescapeLiteral(stop);
                if (!s || !e) {
                    FReport.Drop(FFile, line, "start-stop expression '" + start + "': a user language has no expressions");
                    continue;
                }
                start = *s;
                stop = *e;
            }
            const Look look = LookOf(entry);
            const bool parEnd = (entry.Flags & ParEnd) != 0;
            const std::uint8_t positional = entry.Options & (FirstWordOfPar | FirstNonBlank | StartOfPar);
            if (entry.Scope != 0) {
                FScoped.push_back({entry.Scope, look, start, line});
                continue;
            }
            Container* container = nullptr;
            // The last container matching on look, close, end-of-line rule, position and escape
            // character takes the entry.
            for (Container& c : FContainers)
                if (c.GroupLook == look && c.Stop == stop && c.ParEnd == parEnd && c.Positional == positional &&
                    c.Escape == entry.EscapeChar)
                    container = &c;
            if (container == nullptr) {
                // The first new container that ends at the paragraph end with no close becomes the
                // line comment; FLineComment then holds its index plus one.
                const bool lineComment = parEnd && stop.empty() && !FLineComment;
                // A position in the line survives only on the line comment, and only for
                // StartOfPar or FirstNonBlank, which Render writes as forcePureLC.
                if (positional != 0 && !(lineComment && (positional & (StartOfPar | FirstNonBlank)) != 0))
                    FReport.Approx(FFile, line, "start key '" + start + "': only a line comment keeps a position in the line");
                // The line comment does not count against the delimiter limit; once every
                // delimiter slot is used, a further container is dropped.
                if (!lineComment && FContainers.size() - (FLineComment ? 1 : 0) == Udl::Delimiters) {
                    FReport.Drop(FFile, line, "start key '" + start + "': a ninth delimiter");
                    continue;
                }
                FContainers.push_back({look, {}, stop, parEnd, positional, entry.EscapeChar,
                                       (entry.Flags & ContinueAtEscape) != 0,
                                       static_cast<std::int16_t>(entry.ContextNum), 0});
                container = &FContainers.back();
                if (lineComment)
                    FLineComment = FContainers.size();
            }
            if (entry.Flags & Collapsible)
                FReport.Approx(FFile, line, "start key '" + start + "': folding is not kept");
            if (!parEnd && stop.empty())
                FReport.Approx(FFile, line, "start key '" + start + "': a delimiter without a close ends at its line's end");
            container->Opens.push_back(start);
            FReport.Exact();
        }
    }

    // The nesting bit of the group, operator list or container that holds text with this look.
    std::uint32_t NestingBitOf(const Look& look, const std::string& text)
    {
        // Keyword groups are searched first, then the two operator lists, then the containers; a
        // text found in several places takes the first bit reached.
        for (std::size_t g = 0; g < FGroups.size(); ++g)
            if (FGroups[g].GroupLook == look)
                for (const std::string& item : FGroups[g].Items)
                    if (item == text)
                        return Udl::KeywordsBit(static_cast<int>(g) + 1);
        for (const std::string& op : FOperators1)
            if (op == text)
                return Udl::Operators1Bit;
        for (const std::string& op : FOperators2)
            if (op == text)
                return Udl::Operators2Bit;
        // Delimiter numbers skip the line comment container, so d rises only for the other
        // containers and starts at 1, matching the DELIMITERS numbering Render writes.
        int d = 0;
        for (std::size_t c = 0; c < FContainers.size(); ++c) {
            const bool line = FLineComment == c + 1;
            if (!line)
                ++d;
            for (const std::string& open : FContainers[c].Opens)
                if (open == text && FContainers[c].GroupLook == look)
                    return line ? Udl::LineCommentsBit : Udl::DelimiterBit(d);
        }
        // 0 means the text, with this look, is in no exported list.
        return 0;
    }

    void ApplyScopes()
    {
        // A scoped entry becomes a nesting bit on the container whose context number equals the
        // scope, the last such container if several match. Without such a container, or without
        // the entry's text exported elsewhere, the entry is reported and lost.
        for (const Scoped& s : FScoped) {
            Container* outer = nullptr;
            for (Container& c : FContainers)
                if (c.Context == s.Scope)
                    outer = &c;
            const std::uint32_t bit = NestingBitOf(s.EntryLook, s.Text);
            if (outer == nullptr || bit == 0) {
                FReport.Approx(FFile, s.Line, "'" + s.Text + "': scope " + std::to_string(s.Scope) +
                                                  " is no nesting of a delimiter with the same text outside it");
                continue;
            }
            outer->Nesting |= bit;
            FReport.Exact();
        }
    }

    static std::string StyleLine(const std::string& name, const Look& look, std::uint32_t nesting)
    {
        // A missing foreground is written as black and a missing background as white. For example,
        // {clNone, clNone, 1} writes fgColor "000000", bgColor "FFFFFF" and fontStyle "1".
        const TColor fg = look.Foreground == clNone ? 0 : look.Foreground;
        const std::string bg = look.Background == clNone ? "FFFFFF" : RgbHexFromColor(look.Background);
        return "            <WordsStyle name=\"" + name + "\" fgColor=\"" + RgbHexFromColor(fg) + "\" bgColor=\"" + bg +
               "\" colorStyle=\"1\" fontName=\"\" fontStyle=\"" + std::to_string(look.Style) +
               "\" nesting=\"" + std::to_string(nesting) + "\" />\n";
    }

    std::string Render(const std::string& name)
    {
        // Scopes must be applied before the containers are written, since their nesting masks go
        // into the style lines.
        ApplyScopes();
        if (FCaseIgnored && FCaseSensitive)
            FReport.Approx(FFile, 0, "keywords: some match case and some do not; the language ignores case for all");
        std::string comments, delimiters;
        std::string styles = StyleLine("DEFAULT", {}, 0);
        Look commentLook, lineLook;
        std::uint32_t lineNesting = 0;
        int forcePureLC = 0;
        int d = 0;
        std::vector<std::pair<Look, std::uint32_t>> delimiterLooks;
        for (std::size_t c = 0; c < FContainers.size(); ++c) {
            const Container& container = FContainers[c];
            if (FLineComment == c + 1) {
                // The line comment's opens use index 00 and its continue character 01; the
                // character is written only when the entry continues at its escape.
                for (const std::string& open : container.Opens)
                    comments += "00" + open + " ";
                if (container.Escape != 0 && container.Continues)
                    comments += "01" + std::string(1, static_cast<char>(container.Escape)) + " ";
                lineLook = container.GroupLook;
                lineNesting = container.Nesting;
                // StartOfPar maps to forcePureLC 1 and FirstNonBlank to 2, the same mapping the
                // import reads; StartOfPar wins when both bits are set.
                forcePureLC = (container.Positional & StartOfPar) ? 1 : (container.Positional & FirstNonBlank) ? 2 : 0;
                continue;
            }
            // Each other container takes the next delimiter slot d, counted from 0. Its opens get
            // index 3d, its escape 3d+1 and its close 3d+2, so the second delimiter uses 03, 04
            // and 05.
            const std::string openIndex = TwoDigits(d * 3);
            const std::string closeIndex = TwoDigits(d * 3 + 2);
            for (const std::string& open : container.Opens)
                delimiters += openIndex + open + " ";
            if (container.Escape != 0)
                delimiters += TwoDigits(d * 3 + 1) + std::string(1, static_cast<char>(container.Escape)) + " ";
            if (!container.Stop.empty())
                delimiters += closeIndex + container.Stop + " ";
            // A container that ends at the paragraph end, or has no close, also gets the ((EOL))
            // close.
            if (container.ParEnd || container.Stop.empty())
                delimiters += closeIndex + "((EOL)) ";
            delimiterLooks.emplace_back(container.GroupLook, container.Nesting);
            ++d;
        }
        std::string keywordLists;
        std::string prefix;
        // All Udl::Groups keyword lists and Prefix attributes are written, as empty lists and "no"
        // for unused slots.
        for (int n = 1; n <= Udl::Groups; ++n) {
            std::string words;
            if (static_cast<std::size_t>(n) <= FGroups.size())
                for (const std::string& item : FGroups[static_cast<std::size_t>(n - 1)].Items)
                    words += (words.empty() ? "" : " ") + item;
            keywordLists += "            <Keywords name=\"Keywords" + std::to_string(n) + "\">" + XmlEscape(FromCodePage(words)) + "</Keywords>\n";
            const bool isPrefix = static_cast<std::size_t>(n) <= FGroups.size() && FGroups[static_cast<std::size_t>(n - 1)].Prefix;
            prefix += " Keywords" + std::to_string(n) + "=\"" + (isPrefix ? "yes" : "no") + "\"";
        }
        const auto joined = [](const std::vector<std::string>& items) {
            std::string text;
            for (const std::string& item : items)
                text += (text.empty() ? "" : " ") + item;
            return text;
        };
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<NotepadPlus>\n";
        xml += "    <UserLang name=\"" + XmlEscape(FromCodePage(name)) + "\" ext=\"\" udlVersion=\"2.1\">\n";
        xml += "        <Settings>\n";
        // caseIgnored is "yes" only when some keyword ignored case and none matched it; no
        // keywords at all also gives "no".
        xml += "            <Global caseIgnored=\"" + std::string(FCaseIgnored && !FCaseSensitive ? "yes" : "no") +
               "\" allowFoldOfComments=\"no\" foldCompact=\"no\" forcePureLC=\"" + std::to_string(forcePureLC) +
               "\" decimalSeparator=\"0\" />\n";
        xml += "            <Prefix" + prefix + " />\n";
        xml += "        </Settings>\n        <KeywordLists>\n";
        xml += "            <Keywords name=\"Comments\">" + XmlEscape(FromCodePage(comments)) + "</Keywords>\n";
        // The only number prefix written is "0x", when the lists use C-style hexadecimal.
        xml += "            <Keywords name=\"Numbers, prefix1\">" + std::string(FLists.Settings.CTypeHex ? "0x" : "") + "</Keywords>\n";
        xml += "            <Keywords name=\"Operators1\">" + XmlEscape(FromCodePage(joined(FOperators1))) + "</Keywords>\n";
        xml += "            <Keywords name=\"Operators2\">" + XmlEscape(FromCodePage(joined(FOperators2))) + "</Keywords>\n";
        xml += keywordLists;
        xml += "            <Keywords name=\"Delimiters\">" + XmlEscape(FromCodePage(delimiters)) + "</Keywords>\n";
        xml += "        </KeywordLists>\n        <Styles>\n";
        xml += styles;
        xml += StyleLine("COMMENTS", commentLook, 0);
        xml += StyleLine("LINE COMMENTS", lineLook, lineNesting);
        // Only the low three style bits are written for numbers.
        if (FLists.Settings.Numbers)
            xml += StyleLine("NUMBERS", {FLists.Settings.NumberForeground, FLists.Settings.NumberBackground,
                                         static_cast<std::uint8_t>(FLists.Settings.NumberStyle & 7)}, 0);
        for (int n = 1; n <= Udl::Groups; ++n)
            xml += StyleLine("KEYWORDS" + std::to_string(n),
                             static_cast<std::size_t>(n) <= FGroups.size() ? FGroups[static_cast<std::size_t>(n - 1)].GroupLook : Look{}, 0);
        xml += StyleLine("OPERATORS", FOperatorLook.value_or(Look{}), 0);
        // Unused delimiter slots get default style lines with no nesting.
        for (int i = 1; i <= Udl::Delimiters; ++i) {
            const auto& entry = static_cast<std::size_t>(i) <= delimiterLooks.size() ? delimiterLooks[static_cast<std::size_t>(i - 1)] : std::pair<Look, std::uint32_t>{};
            xml += StyleLine("DELIMITERS" + std::to_string(i), entry.first, entry.second);
        }
        xml += "        </Styles>\n    </UserLang>\n</NotepadPlus>\n";
        return xml;
    }

    struct Scoped {
        std::int32_t Scope;
        Look EntryLook;
        std::string Text;
        int Line;
    };

    const ImportedLists& FLists;
    std::string FFile;
    ImportReport& FReport;
    // Source line numbers per section name, filled lazily by LineOfEntry.
    std::map<std::string, std::vector<int>> FLines;
    std::vector<Group> FGroups;
    std::vector<std::string> FOperators1;
    std::vector<std::string> FOperators2;
    std::optional<Look> FOperatorLook;
    std::int32_t FOperatorContext = 0;
    std::vector<Container> FContainers;
    std::size_t FLineComment = 0; // index + 1 of the container written as the line comment
    std::vector<Scoped> FScoped;
    bool FCaseIgnored = false;
    bool FCaseSensitive = false;
};

} // namespace

// Returns the whole UDL XML as a string; listsFile is read only to give reported entries their
// source lines.
std::string ExportUdl(const ImportedLists& lists, const std::string& name, const std::string& listsFile,
                      ImportReport& report)
{
    return UdlWriter(lists, listsFile, report).Write(name);
}

} // namespace Lexigraf
