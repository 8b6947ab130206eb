// LangImport.cpp - GtkSourceView language files: contexts become expressions, keywords and start-stop
// entries; a container's included contexts get its context number as their scope.
#include "interchange/LangImport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "interchange/Import.h"
#include "interchange/StyleScheme.h"
#include "interchange/UdlImport.h"
#include "interchange/XmlDocument.h"
#include "platform/RegExpr.h"

namespace Lexigraf {

namespace {

// The first context number given to a container; those below are left to hand-written lists.
constexpr std::int16_t FirstContainerContext = 1000;
constexpr int MaxRegexDepth = 16;

struct Language {
    std::unique_ptr<XmlDocument> Doc;
    std::string Id;
    std::map<std::string, std::string> StyleMapTo; // style id -> map-to ("" when none)
    std::map<std::string, XmlNode> Contexts;       // context id -> node
    std::map<std::string, XmlNode> Regexes;        // define-regex id -> node
    bool CaseSensitive = true;
    bool Extended = false;
    std::string WordClass = "[A-Za-z0-9_\\x80-\\xFF]";
};

void IndexContexts(Language& lang, XmlNode node)
{
    for (const XmlNode child : Children(node)) {
        if (IsElement(child, "context"))
            if (const auto id = Attr(child, "id"))
                lang.Contexts.emplace(*id, child);
        if (IsElement(child, "define-regex"))
            if (const auto id = Attr(child, "id"))
                lang.Regexes.emplace(*id, child);
        IndexContexts(lang, child);
    }
}

bool IsWordKeyword(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::string ByteCodePoints(const std::string& regex);

// An expression on one line: comments of the extended syntax dropped, line breaks as blanks (extended) or \n.
std::string OneLine(const std::string& regex, bool extended)
{
    std::string out;
    bool inClass = false;
    for (std::size_t i = 0; i < regex.size(); ++i) {
        const char c = regex[i];
        if (c == '\\' && i + 1 < regex.size()) {
            // \%[ and \%] are word edges, not a class: the '#' after them still starts a comment.
            const bool wordEdge =
                regex[i + 1] == '%' && i + 2 < regex.size() && (regex[i + 2] == '[' || regex[i + 2] == ']');
            if (regex[i + 1] == '\n')
                out += extended ? " " : "\\n";
            else
                out += regex.substr(i, wordEdge ? 3 : 2);
            i += wordEdge ? 2 : 1;
        } else if (c == '[' && !inClass) {
            inClass = true;
            out += c;
            if (i + 1 < regex.size() && regex[i + 1] == ']')
                out += regex[++i];
        } else if (c == ']' && inClass) {
            inClass = false;
            out += c;
        } else if (extended && !inClass && c == '#') {
            while (i + 1 < regex.size() && regex[i + 1] != '\n')
                ++i;
        } else if (c == '\n' || c == '\r') {
            out += extended ? " " : "\\n";
        } else {
            out += c;
        }
    }
    return ByteCodePoints(out);
}

// The value of a \x{HEX} escape at i, and its length; nullopt when there is none.
std::optional<std::pair<unsigned long, std::size_t>> CodePointEscapeAt(const std::string& regex, std::size_t i)
{
    if (regex.compare(i, 3, "\\x{") != 0)
        return std::nullopt;
    const std::size_t close = regex.find('}', i + 3);
    if (close == std::string::npos || close == i + 3 || close - i > 12)
        return std::nullopt;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(regex.data() + i + 3, regex.data() + close, value, 16);
    if (error != std::errc() || end != regex.data() + close)
        return std::nullopt;
    return std::make_pair(value, close + 1 - i);
}

// The length of the class item at i (a character, an escape or a \x{HEX} escape).
std::size_t ClassItemLength(const std::string& regex, std::size_t i)
{
    if (const auto escape = CodePointEscapeAt(regex, i))
        return escape->second;
    return regex[i] == '\\' && i + 1 < regex.size() ? 2 : 1;
}

// The expression for the engine's bytes: a code point beyond 0xFF (\x{2E2F}), which no byte of the code page
// is as the engine reads it, matches nothing: outside a class it becomes (?!), in a class it leaves it (a range
// that starts below 0x100 ends at \xFF), and a class left empty matches nothing (negated: every byte).
std::string ByteCodePoints(const std::string& regex)
{
    std::string out;
    bool inClass = false;
    std::size_t classStart = 0;
    for (std::size_t i = 0; i < regex.size();) {
        const auto escape = CodePointEscapeAt(regex, i);
        if (escape && escape->first > 0xFF) {
            i += escape->second;
            if (!inClass) {
                out += "(?!)";
            } else if (out.size() > classStart && out.back() == '-') {
                out.back() = '\\';
                out += "xFF";
            } else if (i + 1 < regex.size() && regex[i] == '-' && regex[i + 1] != ']') {
                i += 1 + ClassItemLength(regex, i + 1);
            }
            continue;
        }
        if (inClass && regex[i] == ']') {
            inClass = false;
            const std::string content = out.substr(classStart);
            if (content.empty() || content == "^")
                out.replace(classStart - 1, std::string::npos, content.empty() ? "(?!)" : "[\\x00-\\xFF]");
            else
                out += ']';
            ++i;
            continue;
        }
        if (!inClass && regex[i] == '[') {
            inClass = true;
            out += '[';
            ++i;
            if (i < regex.size() && regex[i] == '^')
                out += regex[i++];
            classStart = out.size() - (out.back() == '^' ? 1 : 0);
            if (i < regex.size() && regex[i] == ']')
                out += regex[i++];
            continue;
        }
        const std::size_t length = ClassItemLength(regex, i);
        out += regex.substr(i, length);
        i += length;
    }
    return out;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The first position from i, outside escapes and classes, that visit accepts; the size when there is none.
template <typename Visit>
std::size_t FindOutsideClasses(const std::string& expression, std::size_t i, Visit visit)
{
    bool inClass = false;
    for (; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '\\') {
            ++i;
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
            if (i + 1 < expression.size() && expression[i + 1] == ']')
                ++i;
        } else if (visit(i)) {
            return i;
        }
    }
    return expression.size();
}

// The end of the group that opens at i (an escape, a class or a nested group does not end it).
std::size_t GroupEnd(const std::string& expression, std::size_t i)
{
    int depth = 0;
    const std::size_t close = FindOutsideClasses(expression, i, [&](std::size_t at) {
        depth += expression[at] == '(' ? 1 : expression[at] == ')' ? -1 : 0;
        return expression[at] == ')' && depth == 0;
    });
    return std::min(close + 1, expression.size());
}

// Whether an expression can match nothing but the empty string: without its lookarounds (unless
// alwaysMatches), anchors, blanks and option groups nothing is left. With alwaysMatches: nothing is left but
// blanks and option groups, so it matches everywhere.
bool MatchesOnlyEmpty(const std::string& expression, bool alwaysMatches = false)
{
    static constexpr const char* Lookarounds[] = {"(?=", "(?!", "(?<=", "(?<!", "(*pla:", "(*nla:", "(*plb:", "(*nlb:"};
    std::size_t i = 0;
    while (i < expression.size()) {
        const char c = expression[i];
        if (c == ' ' || c == '\t' || c == ')' || (!alwaysMatches && (c == '^' || c == '$'))) {
            ++i;
            continue;
        }
        if (!alwaysMatches && c == '\\' && i + 1 < expression.size() &&
            std::string_view("bBAzZG").find(expression[i + 1]) != std::string_view::npos) {
            i += 2;
            continue;
        }
        bool lookaround = false;
        for (const char* opener : Lookarounds)
            lookaround = lookaround || expression.compare(i, std::strlen(opener), opener) == 0;
        if (lookaround && !alwaysMatches) {
            i = GroupEnd(expression, i);
            continue;
        }
        if (c != '(' || i + 1 >= expression.size() || expression[i + 1] != '?')
            return false;
        std::size_t j = i + 2;
        while (j < expression.size() &&
               (std::isalpha(static_cast<unsigned char>(expression[j])) || expression[j] == '-'))
            ++j;
        if (j >= expression.size() || (expression[j] != ')' && expression[j] != ':'))
            return false;
        i = j + 1;
    }
    return true;
}

// The texts a plain group can match: a class of characters ([\"'`]) or an alternation of words (a|bc), escapes
// of punctuation allowed; none for anything else (a range, a repeat, a nested group, more than 8 texts).
std::vector<std::string> PlainTexts(const std::string& group)
{
    constexpr std::size_t MaxTexts = 8;
    const auto plain = [](char c) { return std::string_view(".^$*+?()[]{}|\\-").find(c) == std::string_view::npos; };
    const auto punctuation = [](char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::string> texts;
    const bool isClass = group.size() > 2 && group.front() == '[' && group.back() == ']' && group[1] != '^';
    std::string text;
    for (std::size_t i = isClass ? 1 : 0; i < group.size() - (isClass ? 1 : 0); ++i) {
        const char c = group[i];
        if (c == '\\' && i + 1 < group.size() && punctuation(group[i + 1])) {
            text += group[++i];
        } else if (!isClass && c == '|') {
            if (text.empty())
                return {};
            texts.push_back(text);
            text.clear();
            continue;
        } else if (plain(c) || (isClass && (c == '|' || c == '.' || c == '$' || c == '*' || c == '+' || c == '?' ||
                                            c == '(' || c == ')' || c == '{' || c == '}'))) {
            text += c;
        } else {
            return {};
        }
        if (isClass) {
            texts.push_back(text);
            text.clear();
        }
    }
    if (!isClass) {
        if (text.empty())
            return {};
        texts.push_back(text);
    }
    return texts.size() <= MaxTexts ? texts : std::vector<std::string>();
}

// Where capturing group n of an expression lies (n = 0: all of it), as [open, end); nullopt when it has none.
std::optional<std::pair<std::size_t, std::size_t>> CapturingGroup(const std::string& expression, int n)
{
    if (n == 0)
        return std::make_pair(std::size_t(0), expression.size());
    int count = 0;
    const std::size_t open = FindOutsideClasses(expression, 0, [&](std::size_t at) {
        return expression[at] == '(' && (at + 1 >= expression.size() || expression[at + 1] != '?') && ++count == n;
    });
    if (open == expression.size())
        return std::nullopt;
    return std::make_pair(open, GroupEnd(expression, open));
}

// An end that is a back reference to a group of its start, \%{n@start}, where that group matches one of a few
// texts: one start and end per text, the group written as that text. None otherwise.
std::vector<std::pair<std::string, std::string>> BackReferencePairs(const std::string& start, const std::string& end)
{
    const std::size_t first = end.find_first_not_of(" \t\r\n");
    const std::size_t last = end.find_last_not_of(" \t\r\n");
    if (first == std::string::npos || end.compare(first, 3, "\\%{") != 0 || end.compare(last - 6, 7, "@start}") != 0)
        return {};
    int n = -1;
    const auto [ptr, error] = std::from_chars(end.data() + first + 3, end.data() + last - 6, n);
    if (error != std::errc() || ptr != end.data() + last - 6)
        return {};
    const auto group = CapturingGroup(start, n);
    if (!group)
        return {};
    const std::size_t inner = n == 0 ? group->first : group->first + 1;
    const std::size_t innerEnd = n == 0 ? group->second : group->second - 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& text : PlainTexts(start.substr(inner, innerEnd - inner))) {
        std::string literal = EscapeRegEx(text);
        pairs.emplace_back(start.substr(0, inner) + literal + start.substr(innerEnd), literal);
    }
    return pairs;
}

// Copies the expressions of one import's lists to the end of another's, all fields and origins kept.
void AppendRegExKeywords(const ImportedLists& from, ImportedLists& to)
{
    for (int i = 0; i < from.RegExKeywords.GetCount(); ++i) {
        const TKeyInfoLen& entry = from.RegExKeywords.Item(i);
        to.RegExKeywords.AddExtKeyword(
            entry.Keyword, entry.Options, entry.Style, static_cast<std::int16_t>(entry.ContextNum),
            static_cast<std::int16_t>(entry.Scope), static_cast<std::int16_t>(entry.Priority), entry.Cursor,
            entry.Background, entry.Foreground);
        to.RegExKeywordOrigins.push_back(from.RegExKeywordOrigins[static_cast<std::size_t>(i)]);
    }
}

// The id of a language file; "" when it cannot be read.
std::string LanguageIdOf(const std::string& fileName)
{
    try {
        const XmlDocument doc(fileName);
        return AttrOr(doc.Root(), "id", "");
    } catch (const Exception&) {
        return "";
    }
}

class LangReader {
public:
    LangReader(const XmlDocument& doc, const ImportOptions& options, ImportedLists& lists, ImportReport& report)
        : FOptions(options), FLists(lists), FReport(report), FFolder(std::filesystem::path(doc.FileName()).parent_path())
    {
        LoadScheme();
        FMain = AddLanguage(nullptr, doc.FileName());
    }

    void Run()
    {
        Language& main = *FLanguages[FMain];
        FLists.Settings.Separators = WordSeparators();
        FLists.Settings.RegExStartStop = true;
        const auto it = main.Contexts.find(main.Id);
        if (it == main.Contexts.end()) {
            // A language of parts that others include (its contexts have other ids) colours nothing itself.
            FReport.Drop(main.Doc->FileName(), LineOf(main.Doc->Root()),
                         "language '" + main.Id + "': no context with the language's id, so nothing applies on its own");
            return;
        }
        EmitContext(main, it->second, 0, 0);
        // Expressions that apply right after a start go first: at the same place they win over the rest of their
        // context, as GtkSourceView is already inside the context they stand for there.
        ImportedLists ordered;
        AppendRegExKeywords(FLeadIns, ordered);
        AppendRegExKeywords(FLists, ordered);
        FLists.RegExKeywords.Assign(ordered.RegExKeywords);
        FLists.RegExKeywordOrigins = std::move(ordered.RegExKeywordOrigins);
    }

private:
    void LoadScheme()
    {
        if (FOptions.Scheme) {
            FScheme = StyleScheme::FromFile(*FOptions.Scheme);
            return;
        }
        for (const std::string& dir : FOptions.SchemeDirs) {
            const std::filesystem::path classic = std::filesystem::path(dir) / "classic.xml";
            if (std::filesystem::exists(classic)) {
                FScheme = StyleScheme::FromFile(classic.string());
                return;
            }
        }
        FScheme = StyleScheme::BuiltIn();
    }

    // Reads a language file; doc is the already parsed file of the language imported.
    std::string AddLanguage(const XmlDocument* parsed, const std::string& fileName)
    {
        auto lang = std::make_unique<Language>();
        lang->Doc = std::make_unique<XmlDocument>(fileName);
        (void)parsed;
        const XmlNode root = lang->Doc->Root();
        if (!IsElement(root, "language"))
            throw EImportError(fileName + ": the root element is <" + NameOf(root) + ">, not <language>");
        lang->Id = AttrOr(root, "id", "");
        if (const XmlNode styles = FirstChild(root, "styles"))
            for (const XmlNode style : Children(styles, "style"))
                lang->StyleMapTo[AttrOr(style, "id", "")] = AttrOr(style, "map-to", "");
        if (const XmlNode options = FirstChild(root, "default-regex-options")) {
            lang->CaseSensitive = AttrOr(options, "case-sensitive", "true") != "false";
            lang->Extended = AttrOr(options, "extended", "false") == "true";
        }
        if (const XmlNode wordClass = FirstChild(root, "keyword-char-class"))
            lang->WordClass = ToCodePage(TextOf(wordClass));
        IndexContexts(*lang, root);
        const std::string id = lang->Id;
        FLanguages[id] = std::move(lang);
        return id;
    }

    // The language of the id, loaded from the folder of the file or the language folders; nullptr when absent.
    Language* FindLanguage(const std::string& id)
    {
        const auto it = FLanguages.find(id);
        if (it != FLanguages.end())
            return it->second.get();
        if (FMissing.count(id) != 0)
            return nullptr;
        std::vector<std::string> dirs = {FFolder.string()};
        dirs.insert(dirs.end(), FOptions.LanguageDirs.begin(), FOptions.LanguageDirs.end());
        for (const std::string& dir : dirs) {
            const std::filesystem::path file = std::filesystem::path(dir.empty() ? "." : dir) / (id + ".lang");
            if (std::filesystem::exists(file)) {
                const std::string loaded = AddLanguage(nullptr, file.string());
                if (loaded == id)
                    return FLanguages[id].get();
            }
        }
        // A file named otherwise: the folders' files by their ids, read once.
        if (!FScanned) {
            FScanned = true;
            for (const std::string& dir : dirs) {
                std::error_code error;
                for (const auto& item : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error))
                    if (item.path().extension() == ".lang" && FLanguages.count(item.path().stem().string()) == 0)
                        FFilesById.emplace(LanguageIdOf(item.path().string()), item.path().string());
            }
        }
        const auto file = FFilesById.find(id);
        if (file != FFilesById.end() && AddLanguage(nullptr, file->second) == id)
            return FLanguages[id].get();
        FMissing.insert(id);
        return nullptr;
    }

    // A style reference of lang resolved through map-to chains to the scheme.
    EntryLook LookOf(Language& lang, const std::optional<std::string>& styleRef)
    {
        EntryLook look;
        if (!styleRef)
            return look;
        std::string id = styleRef->find(':') == std::string::npos ? lang.Id + ":" + *styleRef : *styleRef;
        for (int hops = 0; hops < 16; ++hops) {
            if (const auto found = FScheme.Find(id)) {
                look.Foreground = found->Foreground;
                look.Background = found->Background;
                look.Style = found->Style;
                return look;
            }
            const std::size_t colon = id.find(':');
            Language* owner = FindLanguage(id.substr(0, colon));
            if (owner == nullptr)
                return look;
            const auto it = owner->StyleMapTo.find(id.substr(colon + 1));
            if (it == owner->StyleMapTo.end() || it->second.empty())
                return look;
            id = it->second.find(':') == std::string::npos ? owner->Id + ":" + it->second : it->second;
        }
        return look;
    }

    // GtkSourceView's regular expression in the engine's dialect; raises nothing, returns nullopt with why.
    std::optional<std::string> Translate(Language& lang, const std::string& regex, std::string& why, int depth = 0)
    {
        if (depth > MaxRegexDepth) {
            why = "its \\%{...} references nest too deep";
            return std::nullopt;
        }
        std::string out;
        for (std::size_t i = 0; i < regex.size(); ++i) {
            if (regex[i] == '\\' && i + 1 < regex.size() && regex[i + 1] != '%') {
                out += regex.substr(i, 2);
                ++i;
                continue;
            }
            if (regex.compare(i, 3, "\\%[") == 0) {
                out += "(?<!" + lang.WordClass + ")(?=" + lang.WordClass + ")";
                i += 2;
            } else if (regex.compare(i, 3, "\\%]") == 0) {
                out += "(?<=" + lang.WordClass + ")(?!" + lang.WordClass + ")";
                i += 2;
            } else if (regex.compare(i, 3, "\\%{") == 0) {
                const std::size_t end = regex.find('}', i + 3);
                if (end == std::string::npos) {
                    why = "an unclosed \\%{";
                    return std::nullopt;
                }
                const std::string name = regex.substr(i + 3, end - i - 3);
                if (name.find('@') != std::string::npos) {
                    why = "it refers back to its start match (\\%{" + name + "})";
                    return std::nullopt;
                }
                const std::size_t colon = name.find(':');
                Language* owner = colon == std::string::npos ? &lang : FindLanguage(name.substr(0, colon));
                const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
                const auto it = owner != nullptr ? owner->Regexes.find(local) : lang.Regexes.end();
                if (owner == nullptr || it == owner->Regexes.end()) {
                    why = "the regular expression '" + name + "' it refers to cannot be found";
                    return std::nullopt;
                }
                const bool extended = AttrOr(it->second, "extended", owner->Extended ? "true" : "false") == "true";
                const auto inner = Translate(*owner, OneLine(ToCodePage(TextOf(it->second)), extended), why, depth + 1);
                if (!inner)
                    return std::nullopt;
                out += "(?" + InlineFlags(*owner, it->second) + ":" + *inner + ")";
                i = end;
            } else {
                out += regex[i];
            }
        }
        return out;
    }

    // Inline flags for an element's own options ("x" when extended, "i" when case-insensitive).
    static std::string RegexFlags(const Language& lang, XmlNode node)
    {
        std::string flags;
        if (AttrOr(node, "extended", lang.Extended ? "true" : "false") == "true")
            flags += 'x';
        if (AttrOr(node, "case-sensitive", lang.CaseSensitive ? "true" : "false") == "false")
            flags += 'i';
        return flags.empty() ? "" : flags;
    }

    // The flags of an expression inlined into another, those it has not turned off: a define-regex keeps its own
    // options inside an expression with others ("#" and blanks are literal in one that is not extended).
    static std::string InlineFlags(const Language& lang, XmlNode node)
    {
        const std::string on = RegexFlags(lang, node);
        std::string off;
        for (const char flag : {'x', 'i'})
            if (on.find(flag) == std::string::npos)
                off += flag;
        return off.empty() ? on : on + "-" + off;
    }

    // The element's expression, translated, with its options inline; nullopt (why set) when it cannot be.
    // text, when given, stands for the element's own.
    std::optional<std::string> ExpressionOf(Language& lang, XmlNode node, std::string& why,
                                            const std::string* text = nullptr)
    {
        const bool extended = AttrOr(node, "extended", lang.Extended ? "true" : "false") == "true";
        const auto translated =
            Translate(lang, OneLine(text != nullptr ? *text : ToCodePage(TextOf(node)), extended), why);
        if (!translated)
            return std::nullopt;
        std::string flags = RegexFlags(lang, node);
        std::string expression = flags.empty() ? *translated : "(?" + flags + ")" + *translated;
        if (!Compiles(expression, why))
            return std::nullopt;
        return expression;
    }

    static bool Compiles(const std::string& expression, std::string& why)
    {
        try {
            TRegExpr probe;
            probe.SetExpression(expression);
            probe.Exec(std::string_view());
        } catch (const ERegExpr& e) {
            why = std::string("the expression does not compile here: ") + e.what();
            return false;
        }
        return true;
    }

    std::uint8_t CaseOption(Language& lang) const { return lang.CaseSensitive ? MatchCase : 0; }

    // look, when given, replaces the context's own style (a reference's style-ref or ignore-style).
    void EmitContext(Language& lang, XmlNode node, std::int16_t scope, int depth,
                     const std::optional<EntryLook>& look = std::nullopt)
    {
        if (depth > 64)
            return;
        if (const auto ref = Attr(node, "ref")) {
            EmitReference(lang, node, *ref, scope, depth);
            return;
        }
        const std::string lookKey = look ? std::to_string(look->Foreground) + "/" + std::to_string(look->Background) +
                                               "/" + std::to_string(look->Style)
                                         : std::string();
        if (!FVisited.insert({node, scope, lookKey}).second)
            return;
        if (FirstChild(node, "match") != nullptr)
            EmitMatch(lang, node, scope, look);
        else if (FirstChild(node, "start") != nullptr)
            EmitContainer(lang, node, scope, depth, look);
        else if (FirstChild(node, "keyword") != nullptr)
            EmitKeywords(lang, node, scope, look);
        else
            EmitIncluded(lang, node, scope, depth);
    }

    void EmitReference(Language& lang, XmlNode node, const std::string& ref, std::int16_t scope, int depth)
    {
        const std::size_t colon = ref.find(':');
        Language* owner = colon == std::string::npos ? &lang : FindLanguage(ref.substr(0, colon));
        std::string local = colon == std::string::npos ? ref : ref.substr(colon + 1);
        if (local == "*" && owner != nullptr)
            local = owner->Id;
        const auto it = owner != nullptr ? owner->Contexts.find(local) : lang.Contexts.end();
        if (owner == nullptr || it == owner->Contexts.end()) {
            if (FReported.insert(node).second)
                FReport.Drop(lang.Doc->FileName(), LineOf(node),
                             "context '" + ref + "': " +
                                 (owner == nullptr ? "its language cannot be found" : "no such context"));
            return;
        }
        // ignore-style shows the style of the context it is in; style-ref one of the referring language's.
        std::optional<EntryLook> look;
        const bool ignoreStyle = AttrOr(node, "ignore-style", "false") == "true";
        if (ignoreStyle) {
            const auto outer = FContextLooks.find(scope);
            look = outer != FContextLooks.end() ? outer->second : EntryLook();
        } else if (const auto styleRef = Attr(node, "style-ref")) {
            look = LookOf(lang, styleRef);
        }
        if (ignoreStyle && FirstChild(it->second, "include") != nullptr && FReported.insert(node).second)
            FReport.Approx(lang.Doc->FileName(), LineOf(node),
                           "context '" + ref +
                               "': ignore-style takes its own style only; the contexts inside it "
                               "keep theirs");
        EmitContext(*owner, it->second, scope, depth + 1, look);
    }

    void EmitMatch(Language& lang, XmlNode node, std::int16_t scope, const std::optional<EntryLook>& ownLook)
    {
        const bool first = FCounted.insert(node).second;
        std::string why;
        const auto expression = ExpressionOf(lang, FirstChild(node, "match"), why);
        const std::string file = lang.Doc->FileName();
        const std::string name = "context '" + AttrOr(node, "id", "match") + "'";
        if (!expression) {
            if (first)
                FReport.Drop(file, LineOf(node), name + ": " + why);
            return;
        }
        EntryLook look = ownLook ? *ownLook : LookOf(lang, Attr(node, "style-ref"));
        look.Options = CaseOption(lang);
        look.ContextNum = 1;
        AddExpression(*expression, look, scope, {file, LineOf(node)});
        if (!first)
            return;
        if (HasSubPatterns(node))
            FReport.Approx(file, LineOf(node), name + ": the whole match takes one style; its sub-patterns' styles are lost");
        else
            FReport.Exact();
    }

    // With keysOnly, whole start and end keys (sub-pattern 0 of a container) do not count: they keep their styles.
    static bool HasSubPatterns(XmlNode node, bool keysOnly = false)
    {
        if (const XmlNode include = FirstChild(node, "include"))
            for (const XmlNode child : Children(include, "context"))
                if (const auto subPattern = Attr(child, "sub-pattern"))
                    if (!keysOnly || !IsWholeKey(child, *subPattern))
                        return true;
        return false;
    }

    // The style sub-pattern 0 gives a container's start key, if any.
    static std::optional<std::string> StartKeyStyle(XmlNode node)
    {
        if (const XmlNode include = FirstChild(node, "include"))
            for (const XmlNode child : Children(include, "context"))
                if (const auto subPattern = Attr(child, "sub-pattern"))
                    if (IsWholeKey(child, *subPattern) && AttrOr(child, "where", "") == "start")
                        return Attr(child, "style-ref");
        return std::nullopt;
    }

    static bool IsWholeKey(XmlNode subPattern, const std::string& number)
    {
        const std::string where = AttrOr(subPattern, "where", "");
        return number == "0" && (where == "start" || where == "end") && Attr(subPattern, "style-ref");
    }

    // The style of a whole start or end key: an expression of the key inside the container, so that the key's own
    // characters take it.
    void EmitKeyStyles(Language& lang, XmlNode node, const std::vector<std::pair<std::string, std::string>>& keys,
                       std::int16_t context)
    {
        const XmlNode include = FirstChild(node, "include");
        if (include == nullptr)
            return;
        for (const XmlNode child : Children(include, "context")) {
            const auto subPattern = Attr(child, "sub-pattern");
            if (!subPattern || !IsWholeKey(child, *subPattern))
                continue;
            EntryLook look = LookOf(lang, Attr(child, "style-ref"));
            look.Options = CaseOption(lang);
            look.ContextNum = 1;
            const bool start = AttrOr(child, "where", "") == "start";
            for (const auto& key : keys)
                if (!(start ? key.first : key.second).empty())
                    FLists.AddRegExKeyword(start ? key.first : key.second, look, context, 0,
                                           {lang.Doc->FileName(), LineOf(child)});
        }
    }

    void EmitKeywords(Language& lang, XmlNode node, std::int16_t scope, const std::optional<EntryLook>& ownLook)
    {
        const bool first = FCounted.insert(node).second;
        const std::string file = lang.Doc->FileName();
        EntryLook look = ownLook ? *ownLook : LookOf(lang, Attr(node, "style-ref"));
        look.ContextNum = 1;
        const XmlNode prefixNode = FirstChild(node, "prefix");
        const XmlNode suffixNode = FirstChild(node, "suffix");
        const std::vector<XmlNode> keywords = Children(node, "keyword");
        const bool defaultEdges = prefixNode == nullptr && suffixNode == nullptr &&
                                  lang.WordClass == "[A-Za-z0-9_\\x80-\\xFF]";
        const bool caseSensitive = AttrOr(node, "case-sensitive", lang.CaseSensitive ? "true" : "false") != "false";
        int dropped = 0;
        std::string why;
        for (const XmlNode keyword : keywords) {
            const std::string text = ToCodePage(TextOf(keyword));
            if (defaultEdges && FLeadIn.empty() && IsWordKeyword(text)) {
                look.Options = static_cast<std::uint8_t>(WholeWords | (caseSensitive ? MatchCase : 0));
                FLists.AddKeyword(text, look, scope, 0, {file, LineOf(keyword)});
                continue;
            }
            const std::string prefix = prefixNode != nullptr ? ToCodePage(TextOf(prefixNode)) : "\\%[";
            const std::string suffix = suffixNode != nullptr ? ToCodePage(TextOf(suffixNode)) : "\\%]";
            const auto expression = Translate(lang, OneLine(prefix, lang.Extended) + "(?:" + text + ")" +
                                                        OneLine(suffix, lang.Extended), why);
            if (!expression || !Compiles((lang.Extended ? "(?x)" : "") + *expression, why)) {
                ++dropped;
                continue;
            }
            EntryLook regexLook = look;
            regexLook.Options = caseSensitive ? MatchCase : 0;
            const std::string flags = lang.Extended ? "(?x)" : "";
            AddExpression(flags + *expression, regexLook, scope, {file, LineOf(keyword)});
        }
        if (!first)
            return;
        FReport.Keywords(static_cast<int>(keywords.size()) - dropped, dropped);
        if (dropped > 0)
            FReport.Approx(file, LineOf(node),
                           "context '" + AttrOr(node, "id", "keywords") + "': " + std::to_string(dropped) +
                               " keywords dropped: " + why);
        else
            FReport.Exact();
    }

    using KeyPairs = std::vector<std::pair<std::string, std::string>>;

    void EmitContainer(Language& lang, XmlNode node, std::int16_t scope, int depth,
                       const std::optional<EntryLook>& ownLook)
    {
        const std::string file = lang.Doc->FileName();
        const std::string name = "context '" + AttrOr(node, "id", "container") + "'";
        const bool first = FCounted.insert(node).second;
        if (IsBlank(ToCodePage(TextOf(FirstChild(node, "start"))))) {
            EmitStartingAnywhere(lang, node, scope, depth, first ? name : std::string());
            return;
        }
        const XmlNode endNode = FirstChild(node, "end");
        const std::string endText = endNode != nullptr ? ToCodePage(TextOf(endNode)) : "";
        // An end at the next line's start is its own line's end: a paragraph's start holds no stop key.
        const bool endIsLineEdge = endText == "$" || endText == "^";
        const bool endAtLineEnd = AttrOr(node, "end-at-line-end", "false") == "true" || endIsLineEdge;
        std::string why;
        const std::optional<KeyPairs> keys = ContainerKeys(lang, node, endIsLineEdge, why);
        if (!keys) {
            if (first)
                FReport.Drop(file, LineOf(node), name + ": " + why);
            return;
        }
        // A stop key of no length is never taken: a container that ends as soon as nothing it includes goes on
        // is its start, coloured alone, with its contexts applying right after it; one that ends before
        // something ends at its line's end.
        const bool emptyEnd = endNode != nullptr && !endIsLineEdge && MatchesOnlyEmpty(keys->front().second);
        if (emptyEnd && MatchesOnlyEmpty(keys->front().second, true)) {
            EmitEndingAtOnce(lang, node, *keys, scope, depth, ownLook, first ? name : std::string());
            return;
        }
        const bool expanded = FContainerContexts.count(node) != 0;
        if (!expanded)
            FContainerContexts[node] = FNextContext++;
        const std::int16_t context = FContainerContexts[node];
        EntryLook look = ownLook ? *ownLook : LookOf(lang, Attr(node, "style-ref"));
        look.Options = CaseOption(lang);
        look.ContextNum = context;
        FContextLooks.emplace(context, look);
        std::uint8_t flags = endAtLineEnd || endNode == nullptr || emptyEnd ? ParEnd : 0;
        const std::uint8_t escape = EscapeOf(node, flags);
        for (const auto& [start, stop] : *keys)
            FLists.AddRegExStartStop(start, stop, look, flags, scope, 0, {file, LineOf(node)}, escape);
        if (first)
            ReportContainer(lang, node, name, endNode == nullptr && !endAtLineEnd, emptyEnd && !endAtLineEnd);
        if (expanded)
            return;
        EmitKeyStyles(lang, node, *keys, context);
        for (const auto& [start, stop] : *keys) {
            FContextKeys[context].push_back(start);
            if (!stop.empty())
                FContextKeys[context].push_back(stop);
        }
        // A container's own contexts follow no lead-in of an outer one.
        const std::string outer = std::exchange(FLeadIn, std::string());
        EmitIncluded(lang, node, context, depth);
        FLeadIn = outer;
    }

    // The start and stop expressions of a container: one pair, or one per text of the start's group that the end
    // refers back to; the stop is empty when the line's end closes it. nullopt (why set) when one does not
    // translate or compile.
    std::optional<KeyPairs> ContainerKeys(Language& lang, XmlNode node, bool endIsLineEdge, std::string& why)
    {
        const XmlNode startNode = FirstChild(node, "start");
        const XmlNode endNode = FirstChild(node, "end");
        const std::string startText = ToCodePage(TextOf(startNode));
        KeyPairs texts = BackReferencePairs(startText, endNode != nullptr ? ToCodePage(TextOf(endNode)) : "");
        if (texts.empty())
            texts.emplace_back(startText, endNode != nullptr ? ToCodePage(TextOf(endNode)) : "");
        KeyPairs keys;
        for (const auto& [startKey, endKey] : texts) {
            auto start = ExpressionOf(lang, startNode, why, &startKey);
            if (start && FEscapedStarts)
                start = "(?<!\\\\)" + *start;
            std::optional<std::string> stop = std::string();
            if (start && endNode != nullptr && !endIsLineEdge)
                stop = ExpressionOf(lang, endNode, why, &endKey);
            if (!start || !stop)
                return std::nullopt;
            keys.emplace_back(*start, *stop);
        }
        return keys;
    }

    // A start of nothing is taken everywhere: what the container includes applies where it is, and its end is a
    // key of the context it is in. name is empty when the container was reported before.
    void EmitStartingAnywhere(Language& lang, XmlNode node, std::int16_t scope, int depth, const std::string& name)
    {
        if (!name.empty())
            FReport.Approx(lang.Doc->FileName(), LineOf(node),
                           name + ": it starts anywhere, so its contexts apply where it is");
        std::string why;
        if (const XmlNode endNode = FirstChild(node, "end"))
            if (const auto end = ExpressionOf(lang, endNode, why); end && !MatchesOnlyEmpty(*end))
                FContextKeys[scope].push_back(*end);
        EmitIncluded(lang, node, scope, depth);
    }

    // A container whose end always matches: its start as an expression, in its start key's style, and what it
    // includes right after it, where a lookbehind on the start compiles. name as above.
    void EmitEndingAtOnce(Language& lang, XmlNode node, const KeyPairs& keys, std::int16_t scope, int depth,
                          const std::optional<EntryLook>& ownLook, const std::string& name)
    {
        const std::string file = lang.Doc->FileName();
        EntryLook look = ownLook ? *ownLook : LookOf(lang, Attr(node, "style-ref"));
        if (const auto keyStyle = StartKeyStyle(node))
            look = LookOf(lang, keyStyle);
        look.Options = CaseOption(lang);
        look.ContextNum = 1;
        for (const auto& key : keys)
            AddExpression(key.first, look, scope, {file, LineOf(node)});
        if (!name.empty())
            FReport.Approx(file, LineOf(node),
                           name + ": its end matches only an empty string; its start is coloured alone and its "
                                  "contexts apply right after it");
        std::string why;
        std::string leadIn;
        if (keys.size() == 1 && Compiles("(?<=" + keys.front().first + ")", why))
            leadIn = "(?<=" + keys.front().first + ")";
        const std::string outer = std::exchange(FLeadIn, leadIn);
        EmitIncluded(lang, node, scope, depth);
        FLeadIn = outer;
    }

    void EmitIncluded(Language& lang, XmlNode node, std::int16_t scope, int depth)
    {
        const XmlNode include = FirstChild(node, "include");
        if (include == nullptr)
            return;
        // Where an escape applies, an escaped character starts no container (the start-stop scan runs before
        // the escape's expression could take the character).
        bool escapes = false;
        for (const XmlNode child : Children(include, "context"))
            escapes = escapes || IsEscape(child);
        const bool outer = std::exchange(FEscapedStarts, escapes || FEscapedStarts);
        for (const XmlNode child : Children(include, "context"))
            if (!Attr(child, "sub-pattern"))
                EmitContext(lang, child, scope, depth + 1);
        FEscapedStarts = outer;
    }

    // def:escape, or a match of its own that begins with a backslash.
    static bool IsEscape(XmlNode context)
    {
        const XmlNode match = FirstChild(context, "match");
        return AttrOr(context, "ref", "") == "def:escape" || (match != nullptr && TextOf(match).rfind("\\\\", 0) == 0);
    }

    // The backslash of escape contexts: def:escape (or a match that begins with a backslash) keeps an escaped end
    // from ending the container, def:line-continue carries a container that the line end closes on into the next
    // line.
    static std::uint8_t EscapeOf(XmlNode node, std::uint8_t& flags)
    {
        std::uint8_t escape = 0;
        if (const XmlNode include = FirstChild(node, "include"))
            for (const XmlNode child : Children(include, "context")) {
                const std::string ref = AttrOr(child, "ref", "");
                if (IsEscape(child))
                    escape = '\\';
                if (ref == "def:line-continue" && (flags & ParEnd) != 0) {
                    escape = '\\';
                    flags |= ContinueAtEscape;
                }
            }
        return escape;
    }

    void ReportContainer(Language& lang, XmlNode node, const std::string& name, bool noEnd, bool emptyEnd)
    {
        const std::string file = lang.Doc->FileName();
        std::vector<std::string> lost;
        if (noEnd)
            lost.push_back("it has no end, so it ends at the line end");
        if (emptyEnd)
            lost.push_back("its end matches only an empty string, which is never taken, so it ends at the line end");
        if (AttrOr(node, "style-inside", "false") == "true")
            lost.push_back("its start and end take its style too (style-inside)");
        if (AttrOr(node, "extend-parent", "true") == "false")
            lost.push_back("it cannot end its parent early (extend-parent)");
        if (AttrOr(node, "end-parent", "false") == "true")
            lost.push_back("it does not end its parent (end-parent)");
        if (AttrOr(node, "once-only", "false") == "true")
            lost.push_back("it may occur more than once (once-only)");
        if (HasSubPatterns(node, true))
            lost.push_back("the styles of its start and end sub-patterns are lost");
        if (const XmlNode include = FirstChild(node, "include"))
            for (const XmlNode child : Children(include, "context")) {
                const std::string ref = AttrOr(child, "ref", "");
                if (ref != "def:escape" && ref != "def:line-continue" && ref.find("escape") != std::string::npos)
                    lost.push_back("an escaped end does not keep it open (" + ref + " only colours the escape)");
            }
        if (lost.empty()) {
            FReport.Exact();
            return;
        }
        std::string what = name + ": ";
        for (std::size_t i = 0; i < lost.size(); ++i)
            what += (i == 0 ? "" : "; ") + lost[i];
        FReport.Approx(file, LineOf(node), what);
    }

    const ImportOptions& FOptions;
    ImportedLists& FLists;
    ImportReport& FReport;
    std::filesystem::path FFolder;
    StyleScheme FScheme;
    std::string FMain;
    std::map<std::string, std::unique_ptr<Language>> FLanguages;
    std::set<std::string> FMissing;
    bool FScanned = false;
    std::map<std::string, std::string> FFilesById;
    // A context is emitted once per scope and look.
    std::set<std::tuple<XmlNode, std::int16_t, std::string>> FVisited;
    // An expression applying in scope, behind the guard of its container and the lead-in in force.
    void AddExpression(const std::string& expression, const EntryLook& look, std::int16_t scope, const SourcePos& from)
    {
        (FLeadIn.empty() ? FLists : FLeadIns)
            .AddRegExKeyword(GuardOf(scope) + FLeadIn + expression, look, scope, 0, from);
    }

    // Inside a container its keys are its own: an expression applying there does not begin where one of them
    // matches (GtkSourceView looks for the end before what the container includes).
    std::string GuardOf(std::int16_t scope) const
    {
        const auto keys = FContextKeys.find(scope);
        if (keys == FContextKeys.end() || keys->second.empty())
            return std::string();
        std::string guard = "(?!";
        for (std::size_t i = 0; i < keys->second.size(); ++i)
            guard += (i == 0 ? "(?:" : "|(?:") + keys->second[i] + ")";
        return guard + ")";
    }
    // The keys of each container, and the ends of containers that start on nothing inside it.
    std::map<std::int16_t, std::vector<std::string>> FContextKeys;
    // A lookbehind on the start of a container that ends at once, put before what it includes.
    std::string FLeadIn;
    // The expressions with a lead-in, until they go in front of the others.
    ImportedLists FLeadIns;
    // An escape applies where the containers now emitted start.
    bool FEscapedStarts = false;
    // The look of each container's context number, for what ignore-style shows inside it.
    std::map<std::int16_t, EntryLook> FContextLooks;
    std::set<XmlNode> FCounted;
    std::set<XmlNode> FReported;
    std::map<XmlNode, std::int16_t> FContainerContexts;
    std::int16_t FNextContext = FirstContainerContext;
};

} // namespace

void ImportLang(const XmlDocument& doc, const ImportOptions& options, ImportedLists& lists, ImportReport& report)
{
    LangReader reader(doc, options, lists, report);
    reader.Run();
}

} // namespace Lexigraf
