// HighlightTestSupport.h - keyword and start-stop entries from short tables, and the runs of an editor as
// short lines, for comparing scans with expected tables.
#pragma once

#include <string>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "highlight/ExtHilit.h"

namespace Lexigraf {

// A start-stop entry by named fields; what is not named is what a new entry gets.
struct Key {
    std::string Start{};
    std::string Stop{};
    std::uint8_t Flags = 0;
    std::uint8_t Options = 0;
    std::int16_t Scope = 0;
    std::int16_t Priority = 0;
    std::int16_t ContextNum = 1;
    std::uint8_t Style = 0;
    std::int16_t Cursor = 0;
    TColor Background = clNone;
    TColor Foreground = clNone;
    unsigned char Escape = 0;
};

inline void AddKeys(TExtStartStopList& list, const std::vector<Key>& keys)
{
    for (const Key& k : keys)
        list.AddExtKey(k.Start, k.Stop, k.Options, k.Style, k.ContextNum, k.Scope, k.Priority, k.Cursor, k.Background,
                       k.Foreground, k.Flags, k.Escape);
}

// A list without scope and priority (the editor's own) takes the other fields and ParEnd of the flags.
inline void AddKeys(TStartStopKeyList& list, const std::vector<Key>& keys)
{
    for (const Key& k : keys)
        list.AddKey(k.Start, k.Stop, k.Options, k.Style, k.ContextNum, k.Cursor, k.Background, k.Foreground,
                    (k.Flags & ParEnd) != 0);
}

inline void AddKeys(TCustomExtHighlighter& h, const std::vector<Key>& keys)
{
    AddKeys(h.StartStopKeys(), keys);
}

// A keyword entry by named fields.
struct Word {
    std::string Text{};
    std::uint8_t Options = 0;
    std::int16_t Scope = 0;
    std::int16_t Priority = 0;
    std::int16_t ContextNum = 1;
    std::uint8_t Style = 0;
    std::int16_t Cursor = 0;
    TColor Background = clNone;
    TColor Foreground = clNone;
};

inline void AddWords(TExtKeywordList& list, const std::vector<Word>& words)
{
    for (const Word& w : words)
        list.AddExtKeyword(w.Text, w.Options, w.Style, w.ContextNum, w.Scope, w.Priority, w.Cursor, w.Background,
                           w.Foreground);
}

// A list without scope and priority takes the other fields.
inline void AddWords(TKeywordList& list, const std::vector<Word>& words)
{
    for (const Word& w : words)
        list.AddKeyword(w.Text, w.Options, w.Style, w.ContextNum, w.Cursor, w.Background, w.Foreground);
}

inline void AddWords(TCustomExtHighlighter& h, const std::vector<Word>& words)
{
    AddWords(h.Keywords(), words);
}

// "[s0 s1]" for the open contexts (sN: start-stop entry N, kN: keyword N), "+" for attributes without
// a context, "-" for plain text.
inline std::string DescribeContexts(const DynInfo& r)
{
    const int level = RunLevel(r);
    if (level < 0)
        return (r.Style & StyleHasAttributes) != 0 ? "+" : "-";
    std::string s = "[";
    for (int i = 0; i <= level; ++i) {
        if (i > 0)
            s += ' ';
        const std::int16_t id = r.Contexts[i];
        s += IsStartStopId(id) ? 's' : 'k';
        s += std::to_string(IsStartStopId(id) ? StartStopIndex(id, 0) : KeywordIndex(id, 0));
    }
    return s + "]";
}

// One line per paragraph: "(s0) " when it starts inside a stretch, then "offset:contexts" per run.
inline std::string DumpParagraph(const TReriRizi& editor, int index)
{
    const TParagraph& par = *editor.ItemPtr(index);
    std::string line;
    if (RunLevel(par.StartState()) >= 0) {
        line = DescribeContexts(par.StartState());
        line.front() = '(';
        line.back() = ')';
    }
    for (int i = 0; i < par.RunCount(); ++i) {
        const DynInfo r = par.GetRuns().Get(i);
        if (!line.empty())
            line += ' ';
        line += std::to_string(r.Offset);
        line += ':';
        line += DescribeContexts(r);
    }
    return line;
}

inline std::vector<std::string> Dump(TReriRizi& editor)
{
    editor.ScanAll();
    std::vector<std::string> lines;
    for (int i = 0; i < editor.ParCount(); ++i)
        lines.push_back(DumpParagraph(editor, i));
    return lines;
}

} // namespace Lexigraf
