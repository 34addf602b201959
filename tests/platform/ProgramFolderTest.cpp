#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "lumivane/PathRules.h"

namespace lumivane {
namespace {

TEST(ProgramFolderTest, IsTheExecutablesFolderWhenItCanBeWritten) {
    // The test program lives in the build folder, which the build could write.
    EXPECT_EQ(ProgramFolder(), ExecutableFolder());
    EXPECT_EQ(ProgramFolder().back(), '/');
}

} // namespace
} // namespace lumivane
