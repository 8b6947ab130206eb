// CliOutOfMemoryTest.cpp - commands that run out of memory while they write JSON end with "Out of memory".
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "cli/Cli.h"
#include "tests/support/ReplacedAllocation.h"
#include "tests/support/TempDir.h"

// Once armed, every allocation of at least LargeAllocation bytes after the first Armed ones fails, as in a
// process near its memory limit: large blocks are refused while small ones still come from free memory.
namespace {
constexpr std::size_t LargeAllocation = 16 << 10;
std::atomic<bool> Armed{false};
std::atomic<long> AllocationsLeft{0};
std::atomic<long> Counted{0};

void* FaultyAlloc(std::size_t size)
{
    if (Armed.load(std::memory_order_relaxed)) {
        Counted.fetch_add(1, std::memory_order_relaxed);
        if (AllocationsLeft.fetch_sub(1, std::memory_order_relaxed) <= 0 && size >= LargeAllocation)
            throw std::bad_alloc();
    }
    return MallocOrThrow(size);
}
} // namespace

void* TestAllocate(std::size_t size)
{
    return FaultyAlloc(size);
}

namespace Lexigraf {
namespace {

using TestSupport::TempDir;
using TestSupport::WriteBytes;

// Standard output as the program has it: a fixed buffer that takes any amount without allocating.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct Outcome {
    int Exit;
    std::string Err;
};

Outcome RunFailingAfter(const std::vector<std::string>& args, long allocations)
{
    Discard discard;
    std::ostream out(&discard);
    out.exceptions(std::ios::badbit);
    std::ostringstream err;
    Counted = 0;
    AllocationsLeft = allocations;
    Armed = true;
    const int exit = RunCli(args, out, err);
    Armed = false;
    return {exit, err.str()};
}

// Large allocations fail from each point of the command on, the JSON writing among them.
void ExpectOutOfMemoryOrSuccess(const std::vector<std::string>& args)
{
    const Outcome whole = RunFailingAfter(args, 1L << 40);
    ASSERT_EQ(whole.Err, "");
    const long total = Counted;
    for (long after = 0; after < total; after += std::max(1L, total / 40)) {
        SCOPED_TRACE(after);
        const Outcome run = RunFailingAfter(args, after);
        if (run.Exit != whole.Exit) {
            EXPECT_EQ(run.Err, "lexigraf-cli: Out of memory\n");
        }
    }
}

TEST(CliOutOfMemory, JsonWritersReportItInsteadOfAborting)
{
    TempDir dir;
    // Entries enough that a list held whole as JSON needs large blocks.
    std::string keywords = "[Keywords]\r\n";
    for (int i = 0; i < 1500; ++i)
        keywords += "kw" + std::to_string(i) + "=0,0,1,0,0,0,0,0\r\n";
    WriteBytes(dir.File("many.ini"), keywords);
    ExpectOutOfMemoryOrSuccess({"dump", dir.File("many.ini")});

    std::string duplicates = "[Keywords]\r\n";
    for (int i = 0; i < 1500; ++i)
        duplicates += "define=0,0,1,0,0,0," + std::to_string(i % 7) + ",0\r\n";
    WriteBytes(dir.File("duplicates.ini"), duplicates);
    ExpectOutOfMemoryOrSuccess({"lint", "--format", "json", dir.File("duplicates.ini")});
}

} // namespace
} // namespace Lexigraf
