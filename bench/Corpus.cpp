// Corpus.cpp - the newLISP-like paragraph generator behind the benchmarks and lexigraf-corpus.
#include "bench/Corpus.h"

#include <array>
#include <initializer_list>
#include <random>
#include <string_view>

namespace Lexigraf {

namespace {

// Next keeps each paragraph within these lengths; MaxIndent caps the tabs that Candidate puts in
// front of a line.
constexpr std::size_t MinParagraph = 10;
constexpr std::size_t MaxParagraph = 70;
constexpr int MaxIndent = 3;

// Words of the default keyword list.
constexpr std::array<std::string_view, 36> Keywords = {
    "setq",  "define", "let",    "if",   "cond",    "println", "append", "map",    "dolist",
    "while", "unless", "when",   "push", "pop",     "list",    "first",  "last",   "length",
    "nth",   "string", "format", "and",  "or",      "not",     "begin",  "inc",    "dec",
    "apply", "filter", "find",   "sort", "reverse", "print",   "join",   "member", "dotimes"};
// None contains "test", so a Test1 or Test2 key only ever comes from the pair lines.
constexpr std::array<std::string_view, 24> Names = {"x",       "y",   "n",   "lst",  "acc",  "item", "total", "buf",
                                                    "counter", "key", "val", "node", "tree", "path", "line",  "idx",
                                                    "word",    "row", "col", "sum",  "str",  "data", "entry", "fn"};
// Text() wraps these in double quotes, e.g. "(none)" becomes the eleven-byte literal "\"(none)\"".
constexpr std::array<std::string_view, 10> Texts = {"hello", "done",  "value: ", "%d items", "empty",
                                                    "error", "ready", "a, b",    "(none)",   "ok"};
constexpr std::array<std::string_view, 12> CommentWords = {"compute", "the",  "total", "walk",  "tree",  "read",
                                                           "next",    "line", "keep",  "order", "cache", "result"};
// Prefixed() glues one of these to a name, e.g. "PEMLA" and "x" give "PEMLAx".
constexpr std::array<std::string_view, 4> Prefixes = {"QUVR_", "_QUVR_", "QUVR:", "PEMLA"};

// Braced arguments are evaluated left to right, so the random draws inside them happen in a fixed order.
std::string Cat(std::initializer_list<std::string_view> parts)
{
    // Joins the parts in the order given.
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

// Holds the generator and an indent level that carries over from one paragraph to the next, so a
// define line opens a tab-indented block that a later closing line ends.
class ParagraphMaker {
public:
    // The same seed gives the same sequence of paragraphs.
    explicit ParagraphMaker(std::uint64_t seed) : FRandom(seed) {}

    // One paragraph of MinParagraph..MaxParagraph characters, without its line end.
    std::string Next()
    {
        // Candidates over MaxParagraph are thrown away and drawn again. Short ones get " ; ok"
        // (five bytes) until they reach MinParagraph; e.g. "\tx)" of 3 bytes becomes 8 and then 13
        // bytes.
        for (;;) {
            std::string line = Candidate();
            if (line.size() > MaxParagraph)
                continue;
            while (line.size() < MinParagraph)
                line += " ; ok";
            return line;
        }
    }

private:
    // The raw numbers of mt19937_64 are fixed by the standard; distributions are not, so none is used.
    std::size_t Pick(std::size_t count) { return static_cast<std::size_t>(FRandom() % count); }
    // True for percent of the 100 values Pick(100) can return.
    bool Chance(int percent) { return Pick(100) < static_cast<std::size_t>(percent); }
    template <std::size_t N>
    std::string_view Any(const std::array<std::string_view, N>& words)
    {
        return words[Pick(N)];
    }

    // Eight times in ten an integer 0..999, otherwise a value 0..99 with ".5" appended, e.g.
    // "42.5".
    std::string Number() { return Chance(80) ? std::to_string(Pick(1000)) : std::to_string(Pick(100)) + ".5"; }
    std::string Name() { return std::string(Any(Names)); }
    std::string Text() { return Cat({"\"", std::string(Any(Texts)), "\""}); }
    std::string Atom()
    {
        // A number, a quoted text or a name, each with one chance in three.
        switch (Pick(3)) {
        case 0:
            return Number();
        case 1:
            return Text();
        default:
            return Name();
        }
    }
    std::string Comment(int words)
    {
        std::string text;
        for (int i = 0; i < words; ++i) {
            // Only the words after the first get a leading blank.
            text += i == 0 ? "" : " ";
            text += Any(CommentWords);
        }
        return text;
    }

    std::string Form()
    {
        // Both names are drawn before the switch, even for forms that use only a, so each Form
        // call takes the same first two draws.
        const std::string a = Name();
        const std::string b = Name();
        switch (Pick(10)) {
        case 0:
            return Cat({"(setq ", a, " ", Atom(), ")"});
        case 1:
            return Cat({"(println ", Text(), " ", a, ")"});
        case 2:
            return Cat({"(if (> ", a, " ", Number(), ") (", std::string(Any(Keywords)), " ", b, "))"});
        case 3:
            return Cat({"(let ((", a, " ", Number(), ") (", b, " ", Number(), ")) (+ ", a, " ", b, "))"});
        case 4:
            return Cat({"(dolist (", a, " ", b, ") (push ", a, " acc))"});
        case 5:
            return Cat({"(cond ((= ", a, " ", Number(), ") ", Text(), ") (true ", b, "))"});
        case 6:
            return Cat({"(map inc ", a, ")"});
        case 7:
            return Cat({"(setq ", a, " (append ", b, " '(", Number(), " ", Number(), ")))"});
        case 8:
            return Cat({"(", std::string(Any(Keywords)), " ", a, " ", Atom(), ")"});
        default:
            return Cat({"(while (< ", a, " ", Number(), ") (inc ", a, "))"});
        }
    }

    std::string Prefixed()
    {
        // The prefix is drawn before the name, and the name before the switch picks a form.
        const std::string name = Cat({std::string(Any(Prefixes)), Name()});
        switch (Pick(3)) {
        case 0:
            return Cat({"(setq ", name, " ", Atom(), ")"});
        case 1:
            return Cat({"(println ", name, " ", Name(), ")"});
        default:
            return Cat({"(if ", name, " (inc ", Name(), "))"});
        }
    }

    std::string Candidate()
    {
        // Roll bands: 0-9 comment, 10-15 define, 16-21 closing line, 22 the Test1/Test2 pair,
        // 23-28 prefixed name, 29-36 form with trailing comment, 37-99 plain form.
        const std::size_t roll = Pick(100);
        if (roll < 10)
            return Cat({";; ", Comment(2 + static_cast<int>(Pick(6)))});
        if (roll < 16) {
            // A define line is never indented itself, and it sets the indent to 1 whatever the
            // depth was.
            FIndent = 1;
            return Cat({"(define (", Name(), " ", Name(), ")"});
        }
        // One tab per indent level, for every kind of line drawn below.
        std::string line(static_cast<std::size_t>(FIndent), '\t');
        if (roll < 22) {
            // At indent 0 there is no open define to close, so a top-level setq is drawn instead.
            if (FIndent == 0)
                return Cat({"(setq ", Name(), " ", Atom(), ")"});
            // The closing line ends with ")" and sets the indent back to 0 from any depth.
            line += Cat({Name(), ")"});
            FIndent = 0;
        } else if (roll < 23)
            line += Cat({"(println \"Test1\" ", Name(), " \"Test2\")"});
        else if (roll < 29)
            line += Prefixed();
        else if (roll < 37)
            line += Cat({Form(), " ; ", Comment(1 + static_cast<int>(Pick(3)))});
        else
            line += Form();
        // Only rolls 90-99 reach here, all plain forms, so about one paragraph in ten deepens the
        // next one's indent, up to MaxIndent.
        if (roll >= 90 && FIndent < MaxIndent)
            ++FIndent;
        return line;
    }

    std::mt19937_64 FRandom;
    int FIndent = 0;
};

} // namespace

// The loop stops once size reaches bytes, so the last append can overshoot by at most CR LF plus
// MaxParagraph; the reserve covers that. resize then cuts the text to exactly bytes, possibly
// mid-paragraph or between CR and LF. A bytes value of 0 gives an empty string.
std::string MakeNewLispCorpus(std::size_t bytes, std::uint64_t seed)
{
    ParagraphMaker maker(seed);
    std::string text;
    text.reserve(bytes + MaxParagraph + 2);
    while (text.size() < bytes) {
        // CR LF goes only between paragraphs, never before the first.
        if (!text.empty())
            text += "\r\n";
        text += maker.Next();
    }
    text.resize(bytes);
    return text;
}

std::string MakeNewLispParagraphs(std::size_t count, std::uint64_t seed)
{
    ParagraphMaker maker(seed);
    std::string text;
    // The reserve is only an estimate; the string still grows if the paragraphs are longer. A
    // count of 0 returns an empty string.
    text.reserve(count * 40);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += "\r\n";
        text += maker.Next();
    }
    return text;
}

} // namespace Lexigraf
