#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "lumivane/EffectBass.h"

namespace lumivane {
namespace {

// LUMIVANE_TEST_VECTOR_LEVEL (portable or avx2) caps the hand-written loops for the whole run, so that
// ctest checks every path on a machine whose processor would pick the widest one.
const char* RequestedLevel() {
    return std::getenv("LUMIVANE_TEST_VECTOR_LEVEL");
}

const bool kLevelApplied = [] {
    const char* level = RequestedLevel();
    if (level && std::strcmp(level, "portable") == 0) {
        LimitVectorLevel(VectorLevel::Portable);
    } else if (level && std::strcmp(level, "avx2") == 0) {
        LimitVectorLevel(VectorLevel::Avx2);
    }
    return true;
}();

TEST(VectorLevelTest, FollowsTheRequestedCap) {
    ASSERT_TRUE(kLevelApplied);
    const char* level = RequestedLevel();
    if (level && std::strcmp(level, "portable") == 0) {
        EXPECT_EQ(VectorLevelInUse(), VectorLevel::Portable);
    } else if (level && std::strcmp(level, "avx2") == 0) {
        EXPECT_LE(VectorLevelInUse(), VectorLevel::Avx2);
    }
}

} // namespace
} // namespace lumivane
