// Corpus.h - generated newLISP-like source text for benchmarks, the same for the same size and seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lexigraf {

// Exactly bytes bytes of paragraphs joined with CR LF; the last paragraph may be cut short.
// Paragraphs are 10 to 70 characters: ";" comments, tab-indented forms with the default keywords,
// identifiers, numbers and strings, now and then names with the prefixes of the default start-stop keys
// and a "Test1" ... "Test2" pair, always within one paragraph, so no stretch crosses a paragraph end.
[[nodiscard]] std::string MakeNewLispCorpus(std::size_t bytes, std::uint64_t seed);

// count such paragraphs, joined with CR LF (none after the last).
[[nodiscard]] std::string MakeNewLispParagraphs(std::size_t count, std::uint64_t seed);

} // namespace Lexigraf
