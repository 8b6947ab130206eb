// ImportedLists.cpp - the imported lists, their INI file and how they reach the main chain.
#include "interchange/ImportedLists.h"

#include <cctype>
#include <charconv>
#include <type_traits>

#include "highlight/MainChain.h"
#include "interchange/ImportReport.h"
#include "keywords/ListFiles.h"
#include "platform/IniFile.h"
#include "platform/SafeSave.h"
#include "platform/Strings.h"

namespace Lexigraf {

// Letters, digits and bytes from 0x80 up pass unchanged. A blank becomes \x20, a tab \t, and any
// other byte below 0x20 a two-digit hex escape. Every other byte gets a backslash in front, so
// "a.b c" becomes "a\.b\x20c".
std::string EscapeRegEx(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || byte >= 0x80)
            result += c;
        else if (byte == ' ')
            result += "\\x20";
        else if (byte == '\t')
            result += "\\t";
        else if (byte < 0x20) {
            char hex[8];
            // For byte 0x1B this writes "\x1B"; eight chars hold the four characters and the
            // terminator.
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            result += hex;
        } else {
            result += '\\';
            result += c;
        }
    }
    return result;
}

// The tests hold for both kinds of key: '=', CR, LF or NUL anywhere, or a blank or tab at either
// end, fails. A start key must also be non-empty, hold no '|' and not begin with ';' or '['. A
// stop key may be empty.
bool IniKeepsKey(const std::string& key, bool startKey)
{
    // This must run before the front() test at 48, which on an empty string would be undefined.
    if (startKey && key.empty())
        return false;
    for (const char c : key)
        if (c == '=' || c == '\r' || c == '\n' || c == '\0' || (startKey && c == '|'))
            return false;
    if (startKey && (key.front() == ';' || key.front() == '['))
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // An empty stop key passes here; for any other key, a blank or tab at either end fails, since
    // the header's INI reader would trim it.
    return key.empty() || (!blank(key.front()) && !blank(key.back()));
}

// Each Add method pushes one origin per entry, so origins[i] stays beside entry i of its list.
// WriteSection indexes the origins by line number and relies on this.
void ImportedLists::AddKeyword(const std::string& text, const EntryLook& look, std::int16_t scope,
                               std::int16_t priority, const SourcePos& from)
{
    if (!IniKeepsKey(text, true)) {
        // The expression keeps the match; whole words become explicit edges.
        const bool whole = (look.Options & WholeWords) != 0;
        EntryLook regexLook = look;
        // WholeWords is cleared because the lookarounds at 62 and 63 now do the word test.
        // Otherwise, for example, "a=b" would become "(?<![A-Za-z0-9_\x80-\xFF])a\=b(?!...)", and
        // AddRegExKeyword then turns "\=" into "\x3D".
        regexLook.Options = static_cast<std::uint8_t>(look.Options & ~WholeWords);
        const std::string edge = "(?<![A-Za-z0-9_\\x80-\\xFF])";
        const std::string tail = "(?![A-Za-z0-9_\\x80-\\xFF])";
        AddRegExKeyword(whole ? edge + EscapeRegEx(text) + tail : EscapeRegEx(text), regexLook, scope, priority,
                        from);
        return;
    }
    Keywords.AddExtKeyword(text, look.Options, look.Style, look.ContextNum, scope, priority, 0, look.Background,
                           look.Foreground);
    KeywordOrigins.push_back(from);
}

namespace {

// An empty group in front of (or behind) an expression that the INI reader would take for a comment or a
// section, or trim, without changing what it matches.
std::string IniSafeExpression(const std::string& expression)
{
    // The early return keeps front() and back() at 100 and 102 off an empty string. Any non-empty
    // input gives a non-empty result.
    if (expression.empty())
        return expression;
    // A '=' may end the line's name: lookarounds take their verb names, other '=' their code.
    std::string result;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        // An escape pair is copied as a unit, so an escaped '(' is never read as a lookaround
        // opener. Only "\=" is rewritten.
        if (c == '\\' && i + 1 < expression.size()) {
            result += expression[i + 1] == '=' ? std::string("\\x3D") : expression.substr(i, 2);
            ++i;
        } else if (expression.compare(i, 4, "(?<=") == 0) {
            result += "(*plb:";
            // Three here plus the loop's ++i skip the four characters of "(?<=". For example
            // "(?<=a)b=c" becomes "(*plb:a)b\x3Dc".
            i += 3;
        } else if (expression.compare(i, 3, "(?=") == 0) {
            result += "(*pla:";
            i += 2;
        } else if (c == '=') {
            result += "\\x3D";
        } else {
            result += c;
        }
    }
    // The empty group (?:) matches nothing extra, so a leading ';', '[', blank, tab or '=' is
    // hidden from the reader without changing the match.
    if (std::string(";[ \t=").find(result.front()) != std::string::npos)
        result = "(?:)" + result;
    if (result.back() == ' ' || result.back() == '\t')
        result += "(?:)";
    return result;
}

// In the expressions' start-stop section a '|' of the start expression is written twice: the name's first
// single '|' ends the start expression.
std::string EncodeRegExName(const std::string& line, const std::string& startKey)
{
    // Only the start key's '|' are doubled. The rest of the line is taken from the start key's
    // length on, so the line must begin with that key as written. For example start "a|b" turns
    // "a|b|x" into "a||b|x".
    std::string name;
    for (const char c : startKey)
        name += c == '|' ? std::string("||") : std::string(1, c);
    return name + line.substr(startKey.size());
}

// The start expression of such a line, and the rest of the line from its single '|' on.
std::pair<std::string, std::string> DecodeRegExLine(const std::string& line)
{
    // "||" yields one '|', and the first single '|' stops the scan. For example "a||b|x" gives
    // start "a|b" and rest "|x". A line with no single '|' gives an empty rest.
    std::string start;
    std::size_t i = 0;
    for (; i < line.size(); ++i) {
        if (line[i] != '|')
            start += line[i];
        else if (i + 1 < line.size() && line[i + 1] == '|')
            start += line[i++];
        else
            break;
    }
    return {start, line.substr(i)};
}

// The section's lines read by the list's own reader, each with a stand-in start key, then added with its own.
void ReadRegExSection(const TMemIniFile& ini, TExtStartStopList& list)
{
    TStringList lines;
    ini.ReadSectionValues(RegExSectionsSection, lines);
    // Existing entries are replaced, not kept.
    list.Clear();
    for (int i = 0; i < lines.GetCount(); ++i) {
        const auto [start, rest] = DecodeRegExLine(lines.Get(i));
        TStringList one;
        // The rest begins with the separating '|', so "s" + rest is a line whose start key is "s".
        // The list's own parser can then read the stop key and fields without meeting the encoded
        // '|'.
        one.Add("s" + rest);
        TExtStartStopList entry;
        entry.ReadFromStrings(&one);
        // A line the parser rejects yields no entry and is skipped silently.
        if (entry.Count() == 0)
            continue;
        const StartStopInfo& e = *entry.ItemPtr(0);
        list.AddExtKey(start, e.StopKey, e.Options, e.Style, static_cast<std::int16_t>(e.ContextNum),
                       static_cast<std::int16_t>(e.Scope), static_cast<std::int16_t>(e.Priority), e.Cursor,
                       e.Background, e.Foreground, e.Flags, e.EscapeChar);
    }
}

} // namespace

void ImportedLists::AddRegExKeyword(const std::string& expression, const EntryLook& look, std::int16_t scope,
                                    std::int16_t priority, const SourcePos& from)
{
    // Both the expression and its origin are stored in the same call, keeping the two in step.
    RegExKeywords.AddExtKeyword(IniSafeExpression(expression), look.Options, look.Style, look.ContextNum, scope, priority, 0,
                                look.Background, look.Foreground);
    RegExKeywordOrigins.push_back(from);
}

void ImportedLists::AddStartStop(const std::string& startKey, const std::string& stopKey, const EntryLook& look,
                                 std::uint8_t flags, std::int16_t scope, std::int16_t priority, const SourcePos& from,
                                 std::uint8_t escapeChar)
{
    // Escaped literal keys go on through AddRegExStartStop, which also makes them INI-safe and
    // turns an empty stop key into NeverMatches.
    if (Settings.RegExStartStop) {
        AddRegExStartStop(EscapeRegEx(startKey), EscapeRegEx(stopKey), look, flags, scope, priority, from,
                          escapeChar);
        return;
    }
    StartStopKeys.AddExtKey(startKey, stopKey, look.Options, look.Style, look.ContextNum, scope, priority, 0,
                            look.Background, look.Foreground, flags, escapeChar);
    StartStopOrigins.push_back(from);
}

void ImportedLists::AddRegExStartStop(const std::string& startExpr, const std::string& stopExpr,
                                      const EntryLook& look, std::uint8_t flags, std::int16_t scope,
                                      std::int16_t priority, const SourcePos& from, std::uint8_t escapeChar)
{
    // An empty expression does not compile: a stretch that only the line end closes has one that never matches.
    const std::string stop = stopExpr.empty() ? std::string(NeverMatches) : IniSafeExpression(stopExpr);
    // NeverMatches is not passed through IniSafeExpression, since it holds no '=' and starts with
    // '('.
    RegExStartStopKeys.AddExtKey(IniSafeExpression(startExpr), stop, look.Options, look.Style, look.ContextNum, scope, priority, 0,
                                 look.Background, look.Foreground, flags, escapeChar);
    RegExStartStopOrigins.push_back(from);
}

void ImportedLists::MoveStartStopToRegEx()
{
    // The flag is set first, so later AddStartStop calls also route to the expression list.
    Settings.RegExStartStop = true;
    for (int i = 0; i < StartStopKeys.Count(); ++i) {
        // Each entry is copied, its keys escaped, then appended through a one-entry list. Cursor,
        // Flags and EscapeChar travel with it, and its origin follows in the same order.
        StartStopInfo entry = *StartStopKeys.ItemPtr(i);
        entry.StartKey = EscapeRegEx(entry.StartKey);
        entry.StopKey = EscapeRegEx(entry.StopKey);
        TExtStartStopList one;
        one.AddExtKey(entry.StartKey, entry.StopKey, entry.Options, entry.Style,
                      static_cast<std::int16_t>(entry.ContextNum), static_cast<std::int16_t>(entry.Scope),
                      static_cast<std::int16_t>(entry.Priority), entry.Cursor, entry.Background, entry.Foreground,
                      entry.Flags, entry.EscapeChar);
        AppendStartStopEntries(one, RegExStartStopKeys);
        RegExStartStopOrigins.push_back(StartStopOrigins[static_cast<std::size_t>(i)]);
    }
    // Clearing only after the loop keeps StartStopOrigins indexable while entries move. A second
    // call finds nothing to move.
    StartStopKeys.Clear();
    StartStopOrigins.clear();
}

// The destination is not cleared. ApplyImportedLists clears first where it wants replacement.
void AppendStartStopEntries(const TStartStopKeyList& from, TExtStartStopList& to)
{
    for (int i = 0; i < from.Count(); ++i) {
        const StartStopInfo& e = *from.ItemPtr(i);
        to.AddExtKey(e.StartKey, e.StopKey, e.Options, e.Style, static_cast<std::int16_t>(e.ContextNum),
                     static_cast<std::int16_t>(e.Scope), static_cast<std::int16_t>(e.Priority), e.Cursor,
                     e.Background, e.Foreground, e.Flags, e.EscapeChar);
    }
}

namespace {

// Each section's lines, with the entries the INI reader would not give back reported.
template <typename List>
void WriteSection(TMemIniFile& ini, const char* section, const List& list, const std::vector<SourcePos>& origins,
                  ImportReport& report)
{
    TStringList lines;
    // The list writes one line per entry, so line i matches ItemPtr(i) and origins[i].
    list.WriteToStrings(&lines);
    for (int i = 0; i < lines.GetCount(); ++i) {
        std::string outcome;
        // StartKey exists only on start-stop lists, so this branch compiles only for them. The
        // section is compared by text, not by pointer.
        if constexpr (std::is_base_of_v<TStartStopKeyList, List>) {
            if (section == std::string_view(RegExSectionsSection)) {
                const std::string& start = list.ItemPtr(i)->StartKey;
                // The expressions' start-stop lines get their '|' doubled and skip the read-back
                // test. ReadRegExSection is their reader.
                lines.Put(i, EncodeRegExName(lines.Get(i), start));
            } else {
                outcome = IniReadBackOutcome(list, i, lines.Get(i));
            }
        } else {
            outcome = IniReadBackOutcome(list, i, lines.Get(i));
        }
        if (!outcome.empty()) {
            const SourcePos& from = origins[static_cast<std::size_t>(i)];
            report.Drop(from.File, from.Line, "the INI form cannot keep the entry: " + outcome);
        }
        // A line reported as dropped is still appended.
        ini.AppendLine(section, lines.Get(i));
    }
}

// Byte values are written in decimal with commas, so ".;" gives "46,59". An empty separator set
// writes an empty value, which ReadImportedIni takes as no setting.
std::string SeparatorCodes(const std::string& separators)
{
    std::string codes;
    for (const char c : separators) {
        if (!codes.empty())
            codes += ',';
        codes += std::to_string(static_cast<unsigned char>(c));
    }
    return codes;
}

// Each field must be a whole decimal from 1 to 255. "0", "256" or an empty field as in "46,,59"
// raises EConvertError naming the field. A trailing comma ends the loop without error.
std::string SeparatorsFromCodes(const std::string& codes)
{
    std::string separators;
    std::size_t pos = 0;
    while (pos < codes.size()) {
        std::size_t end = codes.find(',', pos);
        if (end == std::string::npos)
            end = codes.size();
        int value = 0;
        const auto [ptr, error] = std::from_chars(codes.data() + pos, codes.data() + end, value);
        if (error != std::errc() || ptr != codes.data() + end || value < 1 || value > 255)
            throw EConvertError("'" + codes.substr(pos, end - pos) + "' is not a valid separator code");
        separators += static_cast<char>(value);
        pos = end + 1;
    }
    return separators;
}

// A missing or empty value gives the fallback. from_chars accepts no leading '+' or blank, so " 1"
// or "+1" raises.
int ReadIntValue(const TMemIniFile& ini, const char* key, int fallback)
{
    const std::string text = ini.ReadString(ChainSection, key, "");
    if (text.empty())
        return fallback;
    int value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || ptr != text.data() + text.size())
        throw EConvertError(ini.FileName() + ": [" + ChainSection + "] " + key + ": '" + text +
                            "' is not a valid integer value");
    return value;
}

void ApplySettings(const ChainSettings& settings, MainChain& chain)
{
    // With no separators set, the three highlighters keep their own.
    if (settings.Separators) {
        chain.ExtHighlighter1.SetSeparators(*settings.Separators);
        chain.RegExHighlighter1.SetSeparators(*settings.Separators);
        chain.NumberHighlighter1.SetSeparators(*settings.Separators);
    }
    chain.RegExHighlighter1.SetRegExStartStop(settings.RegExStartStop);
    // Numbers attaches the number highlighter as the expression highlighter's sub-highlighter;
    // otherwise any attached one is removed.
    chain.RegExHighlighter1.SetSubHighlighter(settings.Numbers ? &chain.NumberHighlighter1 : nullptr);
    chain.NumberHighlighter1.SetCTypeHex(settings.CTypeHex);
    chain.NumberHighlighter1.SetForeground(settings.NumberForeground);
    chain.NumberHighlighter1.SetBackground(settings.NumberBackground);
    chain.NumberHighlighter1.SetStyle(settings.NumberStyle);
}

} // namespace

// The sections are written in a fixed order and drops are reported while building the text in
// memory. Only the final SaveFileAtomically touches the file, so an exception before it leaves the
// file as it was.
void WriteImportedIni(const ImportedLists& lists, const std::string& fileName, ImportReport& report)
{
    TMemIniFile ini;
    WriteSection(ini, KeywordsSection, lists.Keywords, lists.KeywordOrigins, report);
    WriteSection(ini, SectionsSection, lists.StartStopKeys, lists.StartStopOrigins, report);
    WriteSection(ini, RegExKeywordsSection, lists.RegExKeywords, lists.RegExKeywordOrigins, report);
    WriteSection(ini, RegExSectionsSection, lists.RegExStartStopKeys, lists.RegExStartStopOrigins, report);
    const ChainSettings& settings = lists.Settings;
    // The Separators key is written only when set. Booleans are written as "1" or "0", which
    // ReadIntValue reads back.
    if (settings.Separators)
        ini.WriteString(ChainSection, "Separators", SeparatorCodes(*settings.Separators));
    ini.WriteString(ChainSection, "RegExStartStop", settings.RegExStartStop ? "1" : "0");
    ini.WriteString(ChainSection, "Numbers", settings.Numbers ? "1" : "0");
    ini.WriteString(ChainSection, "CTypeHex", settings.CTypeHex ? "1" : "0");
    ini.WriteString(ChainSection, "NumberForeground", std::to_string(settings.NumberForeground));
    ini.WriteString(ChainSection, "NumberBackground", std::to_string(settings.NumberBackground));
    ini.WriteString(ChainSection, "NumberStyle", std::to_string(settings.NumberStyle));
    SaveFileAtomically(fileName, ini.ToText());
}

void ApplyImportedLists(const ImportedLists& lists, MainChain& chain)
{
    // Keywords are assigned whole, while start-stop lists are cleared and then appended.
    // ReapplyLists runs last, so it sees the lists and settings together.
    chain.ExtHighlighter1.Keywords().Assign(lists.Keywords);
    chain.ExtHighlighter1.StartStopKeys().Clear();
    AppendStartStopEntries(lists.StartStopKeys, chain.ExtHighlighter1.StartStopKeys());
    chain.RegExHighlighter1.Keywords().Assign(lists.RegExKeywords);
    chain.RegExHighlighter1.StartStopKeys().Clear();
    AppendStartStopEntries(lists.RegExStartStopKeys, chain.RegExHighlighter1.StartStopKeys());
    ApplySettings(lists.Settings, chain);
    chain.ReriRizi1.ReapplyLists();
}

void ReadImportedIni(const std::string& fileName, ImportedLists& lists)
{
    const TMemIniFile ini(fileName);
    // The casts pick the base-list overloads of ReadIniSection. The expressions' start-stop
    // section uses ReadRegExSection for its doubled '|'.
    ReadIniSection(ini, fileName, KeywordsSection, static_cast<TKeywordList&>(lists.Keywords));
    ReadIniSection(ini, fileName, SectionsSection, static_cast<TStartStopKeyList&>(lists.StartStopKeys));
    ReadIniSection(ini, fileName, RegExKeywordsSection, static_cast<TKeywordList&>(lists.RegExKeywords));
    ReadRegExSection(ini, lists.RegExStartStopKeys);
    ChainSettings& settings = lists.Settings;
    const std::string codes = ini.ReadString(ChainSection, "Separators", "");
    // With an empty or absent value, Separators keeps whatever lists held before.
    if (!codes.empty())
        settings.Separators = SeparatorsFromCodes(codes);
    settings.RegExStartStop = ReadIntValue(ini, "RegExStartStop", 0) != 0;
    settings.Numbers = ReadIntValue(ini, "Numbers", 0) != 0;
    settings.CTypeHex = ReadIntValue(ini, "CTypeHex", 0) != 0;
    // These fallbacks equal ChainSettings' defaults, so an absent key reads as a default-built
    // setting.
    settings.NumberForeground = ReadIntValue(ini, "NumberForeground", 255);
    settings.NumberBackground = ReadIntValue(ini, "NumberBackground", clNone);
    // The cast keeps the low byte, so a stored 257 reads as style 1.
    settings.NumberStyle = static_cast<std::uint8_t>(ReadIntValue(ini, "NumberStyle", 0));
}

int LoadWholeIni(const std::string& fileName, MainChain& chain)
{
    const TMemIniFile ini(fileName);
    TStringList sections;
    ini.ReadSections(sections);
    bool whole = false;
    // Section names are compared ASCII case-insensitively. Once one of the three extra sections is
    // found, whole stays true.
    for (int i = 0; i < sections.GetCount(); ++i)
        for (const char* name : {RegExKeywordsSection, RegExSectionsSection, ChainSection})
            whole = whole || SameTextAscii(sections.Get(i), name);
    if (!whole)
        return chain.LoadLists(fileName);

    // Everything is read into scratch lists first, so a bad line leaves the chain as it was.
    ImportedLists scratch;
    ReadImportedIni(fileName, scratch);
    ApplyImportedLists(scratch, chain);
    // The NUL line comes from this reader of the file, opened at 358, not from the one inside
    // ReadImportedIni.
    return ini.NulLine();
}

} // namespace Lexigraf
