// EditorFuzz.cpp - the editor model with the extended highlighter (and a sub-highlighter) on lists, a text
// and edits taken from the input. After every edit the runs equal those of a fresh scan of the same text,
// and the runs keep their structure: ordered by offset inside the paragraph, Level at most 15, and every
// open context naming an entry of the chain's lists.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "fuzz/FuzzInput.h"
#include "highlight/ExtHilit.h"

using namespace Lexigraf;

namespace {

// Few characters, so keys meet often, overlap, nest and share prefixes.
constexpr std::string_view KeyAlphabet = "ab(;')A";
constexpr std::string_view TextAlphabet = "ab(;') A\n\r\t";

struct KeywordRecipe {
    std::string Key;
    std::uint8_t Options, Style;
    std::int16_t ContextNum, Scope, Priority;
};

struct PairRecipe {
    std::string Start, Stop;
    std::uint8_t Options, Style, Flags;
    std::int16_t ContextNum, Scope, Priority;
};

struct ListsRecipe {
    std::vector<KeywordRecipe> Keywords;
    std::vector<PairRecipe> Pairs;
    bool Separators = false;
};

std::int16_t SmallValue(Fuzz::FuzzInput& in)
{
    static constexpr std::int16_t Values[] = {0, 1, 2, 5, -1, 0x7FFF};
    return Values[in.Below(std::size(Values))];
}

ListsRecipe ReadLists(Fuzz::FuzzInput& in)
{
    ListsRecipe lists;
    for (std::uint32_t n = in.Below(9); n > 0; --n)
        lists.Keywords.push_back(
            {in.Text(3, KeyAlphabet), in.Byte(), in.Byte(), SmallValue(in), SmallValue(in), SmallValue(in)});
    for (std::uint32_t n = in.Below(7); n > 0; --n)
        lists.Pairs.push_back({in.Text(3, KeyAlphabet), in.Text(2, KeyAlphabet), in.Byte(), in.Byte(), in.Byte(),
                               SmallValue(in), SmallValue(in), SmallValue(in)});
    lists.Separators = in.Byte() % 2 == 0;
    return lists;
}

void Fill(TCustomExtHighlighter& h, const ListsRecipe& lists)
{
    for (const KeywordRecipe& k : lists.Keywords)
        h.Keywords().AddExtKeyword(k.Key, k.Options, k.Style, k.ContextNum, k.Scope, k.Priority, 0, clNone, 255);
    // The flags byte's upper bits carry no meaning, so they choose the escape: none, or a character of the keys.
    for (const PairRecipe& p : lists.Pairs) {
        const unsigned escapeIndex = (p.Flags >> 4) & 7u;
        const auto escape = static_cast<std::uint8_t>(escapeIndex == 0 ? 0 : KeyAlphabet[escapeIndex - 1]);
        h.StartStopKeys().AddExtKey(p.Start, p.Stop, p.Options, p.Style, p.ContextNum, p.Scope, p.Priority, 0, clNone,
                                    128, static_cast<std::uint8_t>(p.Flags & 0x0F), escape);
    }
    if (lists.Separators)
        h.SetSeparators(" (;");
}

struct Chain {
    Chain(const ListsRecipe& main, const std::optional<ListsRecipe>& sub)
    {
        Fill(Main, main);
        if (sub) {
            Fill(Sub, *sub);
            Main.SetSubHighlighter(&Sub);
        }
        Editor.SetHighlighter(&Main);
    }
    TExtHighlighter Sub;
    TExtHighlighter Main;
    TReriRizi Editor;
};

void CheckRun(const DynInfo& r, int keywords, int pairs, const std::string& where)
{
    const int level = RunLevel(r);
    Fuzz::Check(level >= -1 && level <= MaxLevel, where + ": Level " + std::to_string(level));
    for (int k = 0; k <= level; ++k) {
        const std::int16_t id = r.Contexts[k];
        // A keyword is its index in the chain's numbering; a stretch is its index - 32768.
        const bool known = id >= 0 ? id < keywords : id + 0x8000 < pairs;
        Fuzz::Check(known, where + ": context " + std::to_string(k) + " is " + std::to_string(id));
    }
}

void CheckStructure(TReriRizi& editor, int keywords, int pairs)
{
    editor.ScanAll();
    for (int p = 0; p < editor.ParCount(); ++p) {
        const TParagraph& par = *editor.ItemPtr(p);
        const std::string where = "paragraph " + std::to_string(p);
        CheckRun(par.StartState(), keywords, pairs, where + " start state");
        const TDynInfoArray& runs = par.GetRuns();
        for (int i = 0; i < runs.Count(); ++i) {
            const int offset = runs.OffsetAt(i);
            Fuzz::Check(offset >= 0 && offset <= par.ParLength(), where + ": run offset " + std::to_string(offset));
            Fuzz::Check(i == 0 || runs.OffsetAt(i - 1) <= offset,
                        where + ": runs out of order at " + std::to_string(i));
            CheckRun(runs.AttrAt(i), keywords, pairs, where + " run " + std::to_string(i));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput in(data, size);
    const ListsRecipe main = ReadLists(in);
    std::optional<ListsRecipe> sub;
    if (in.Byte() % 2 == 1)
        sub = ReadLists(in);
    const int keywords = static_cast<int>(main.Keywords.size() + (sub ? sub->Keywords.size() : 0));
    const int pairs = static_cast<int>(main.Pairs.size() + (sub ? sub->Pairs.size() : 0));

    Chain chain(main, sub);
    // Short paragraphs count as long, so edits take the re-scan of the stretch around them too.
    static constexpr int Thresholds[] = {0, 8, 64, TReriRizi::DefaultPartialRescanThreshold};
    chain.Editor.SetPartialRescanThreshold(Thresholds[in.Below(std::size(Thresholds))]);
    chain.Editor.SetText(in.Text(400, TextAlphabet));
    // Part of the text laid out, or all of it: the edits then meet scanned and unscanned paragraphs.
    chain.Editor.EnsureScanned(static_cast<int>(in.Below(static_cast<std::uint32_t>(chain.Editor.ParCount()))));
    CheckStructure(chain.Editor, keywords, pairs);

    for (int step = 0; step < 40 && !in.Empty(); ++step) {
        const std::int64_t length = chain.Editor.TextLength();
        TextEdit edit;
        edit.Position = static_cast<std::int64_t>(in.Below(static_cast<std::uint32_t>(length) + 1));
        edit.DeleteLength = std::min<std::int64_t>(in.Below(8), length - edit.Position);
        edit.Insert = in.Text(6, TextAlphabet);
        chain.Editor.ApplyEdit(edit);

        Chain fresh(main, sub);
        fresh.Editor.SetText(chain.Editor.Text());
        if (const auto difference = FirstRunDifference(chain.Editor, fresh.Editor))
            Fuzz::Fail("edit " + std::to_string(step + 1) + " at " + std::to_string(edit.Position) + " -" +
                       std::to_string(edit.DeleteLength) + " +\"" + edit.Insert + "\": " + *difference);
        CheckStructure(chain.Editor, keywords, pairs);
    }
    return 0;
}
