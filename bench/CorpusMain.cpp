// CorpusMain.cpp - lexigraf-corpus OUT MEGABYTES: writes a generated newLISP-like benchmark text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/Corpus.h"

namespace {

// One seed for every corpus, so figures taken on different days describe the same text.
constexpr std::uint64_t CorpusSeed = 1;
constexpr double BytesPerMegabyte = 1e6;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lexigraf-corpus OUT MEGABYTES\n";
        return 2;
    }
    char* end = nullptr;
    const double megabytes = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(megabytes > 0) || megabytes > 1e5) {
        std::cerr << "lexigraf-corpus: MEGABYTES must be a number above 0, not '" << argv[2] << "'\n";
        return 2;
    }
    const std::string text =
        Lexigraf::MakeNewLispCorpus(static_cast<std::size_t>(megabytes * BytesPerMegabyte), CorpusSeed);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::cerr << "lexigraf-corpus: cannot write '" << argv[1] << "'\n";
        return 1;
    }
    return 0;
}
