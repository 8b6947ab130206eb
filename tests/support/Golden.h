// Golden.h - compares bytes with a checked-in golden file; UPDATE_GOLDEN=1 rewrites it instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

namespace Lexigraf::TestSupport {

// goldenFile ends in ".golden"; a mismatch writes the actual bytes beside it as ".actual" and names the
// first differing byte.
inline void ExpectGoldenBytes(const std::string& actual, const std::string& goldenFile)
{
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        WriteBytes(goldenFile, actual);
        return;
    }
    const std::string expected = ReadBytes(goldenFile);
    if (actual == expected)
        return;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const std::string stem = goldenFile.substr(0, goldenFile.rfind(".golden"));
    WriteBytes(stem + ".actual", actual);
    ADD_FAILURE() << goldenFile << ": first difference at byte " << at;
}

} // namespace Lexigraf::TestSupport
