// MappedFileTest.cpp - mapping a file, and reading one that another program truncated meanwhile.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "platform/MappedFile.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::TempDir;
using TestSupport::WriteBytes;

// In these rows, Map returns nullptr for a missing path, an empty file, a directory and a device,
// and maps only the regular file that has bytes.
TEST(MappedFile, OnlyRegularFilesWithBytesAreMapped)
{
    TempDir dir;
    WriteBytes(dir.File("empty"), "");
    WriteBytes(dir.File("text"), "(a)\nb");
    struct Row {
        const char* Name;
        std::string File;
        bool Mapped;
    };
    const Row rows[] = {{"missing", dir.File("none"), false},
                        {"empty", dir.File("empty"), false},
                        {"directory", dir.Path(), false},
                        {"device", "/dev/zero", false},
                        {"text", dir.File("text"), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto file = MappedFile::Map(row.File, TruncatedMapping::Exit, "gone\n");
        // The ASSERT stops at the first mismatch, so View is reached only for a row that is
        // expected to map.
        ASSERT_EQ(file != nullptr, row.Mapped);
        if (file) {
            EXPECT_EQ(file->View(), "(a)\nb");
        }
    }
}

TEST(MappedFile, TruncatedWhileMappedReadsAsZerosWithOneMessage)
{
    TempDir dir;
    const std::string name = dir.File("log");
    // 5 * 4096 + 7 = 20487 bytes, so the file spans several 4096-byte blocks and ends partway into
    // the last one.
    const std::string bytes(5 * 4096 + 7, 'x');
    WriteBytes(name, bytes);
    const auto file = MappedFile::Map(name, TruncatedMapping::ReadAsZeros, "log went\n");
    ASSERT_NE(file, nullptr);
    // The file is cut to 100 bytes while the mapping still covers all 20487.
    ASSERT_EQ(::truncate(name.c_str(), 100), 0);

    testing::internal::CaptureStderr();
    const std::string_view view = file->View();
    std::string seen;
    // Reading the view twice checks that the message reaches stderr once, not once per read.
    for (int pass = 0; pass < 2; ++pass)
        seen.assign(view.begin(), view.end());
    const std::string told = testing::internal::GetCapturedStderr();

    ASSERT_EQ(seen.size(), bytes.size());
    EXPECT_EQ(seen.substr(0, 100), std::string(100, 'x'));
    // The view keeps its original size, and every byte past the new end reads as zero.
    EXPECT_EQ(seen.find_first_not_of('\0', 100), std::string::npos);
    EXPECT_EQ(told, "log went\n");
}

} // namespace
} // namespace Lexigraf
