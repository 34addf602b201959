/*
 * Checks how PathRules splits a path into folder, file name and extension under the Windows and
 * Posix rules. The Windows rules split only at backslash or a drive colon, and they step over the
 * byte after a double-byte lead byte, so a trail byte equal to backslash never splits. The Posix
 * rules split only at slash and see no lead bytes. Every case also checks that folderPart plus
 * fileNamePart gives back the path exactly. Other tests cover the separators, the lead-byte
 * ranges, lastSeparator and the path of this executable.
 */
#include <gtest/gtest.h>

#include "lumivane/PathRules.h"

namespace lumivane {
namespace {

// rules refers to one of the shared objects returned by PathRules::Windows() or Posix().
struct PathCase {
    const char* name;
    const PathRules& rules;
    std::string path;
    std::string fileName;
    std::string folder;
    std::string extension;
};

// ソ (83 5C) and 表 (95 5C) end in the byte of "\"; ｢ (A2) is a one-byte character.
const PathCase kPathCases[] = {
    {"WindowsFullPath", PathRules::Windows(), "C:\\pics\\sea.jpeg", "sea.jpeg", "C:\\pics\\", ".jpeg"},
    {"WindowsDotInFolderOnly", PathRules::Windows(), "C:\\a.b\\sea", "sea", "C:\\a.b\\", ""},
    {"WindowsBareName", PathRules::Windows(), "sea.jpg", "sea.jpg", "", ".jpg"},
    {"WindowsDriveColon", PathRules::Windows(), "C:sea.jpg", "sea.jpg", "C:", ".jpg"},
    {"WindowsEndsInSeparator", PathRules::Windows(), "C:\\dir.v2\\", "", "C:\\dir.v2\\", ""},
    {"WindowsTwoDots", PathRules::Windows(), "D:\\x.tar.gz", "x.tar.gz", "D:\\", ".gz"},
    {"WindowsLeadingDot", PathRules::Windows(), "D:\\.hidden", ".hidden", "D:\\", ".hidden"},
    {"WindowsTrailByteIsNoSeparator", PathRules::Windows(), "C:\\\x83\x5C.jpg", "\x83\x5C.jpg", "C:\\", ".jpg"},
    {"WindowsNameEndsInTrailByte", PathRules::Windows(), "D:\\\x95\x5C", "\x95\x5C", "D:\\", ""},
    {"WindowsDoubleByteFolder", PathRules::Windows(), "C:\\\x83\x5C\x83\x74\x83\x67\\a.jpg", "a.jpg",
     "C:\\\x83\x5C\x83\x74\x83\x67\\", ".jpg"},
    {"WindowsOnlyDoubleByteName", PathRules::Windows(), "\x83\x5C\x83\x74", "\x83\x5C\x83\x74", "", ""},
    {"WindowsHalfWidthBrackets", PathRules::Windows(), "\xA2x\xA3\\b.swf", "b.swf", "\xA2x\xA3\\", ".swf"},
    {"WindowsCutLeadByteAtEnd", PathRules::Windows(), "a\\\x83", "\x83", "a\\", ""},
    {"WindowsSlashIsNoSeparator", PathRules::Windows(), "C:/pics/sea.jpg", "/pics/sea.jpg", "C:", ".jpg"},
    {"PosixFullPath", PathRules::Posix(), "/home/u/pics/sea.jpeg", "sea.jpeg", "/home/u/pics/", ".jpeg"},
    {"PosixBackslashIsNoSeparator", PathRules::Posix(), "C:\\pics\\sea.jpg", "C:\\pics\\sea.jpg", "", ".jpg"},
    {"PosixDotInFolderOnly", PathRules::Posix(), "/a.b/sea", "sea", "/a.b/", ""},
    {"PosixUtf8", PathRules::Posix(), "/写真/海.jpg", "海.jpg", "/写真/", ".jpg"},
    {"PosixRoot", PathRules::Posix(), "/", "", "/", ""},
    {"PosixEmpty", PathRules::Posix(), "", "", "", ""},
};

class PathRulesTest : public ::testing::TestWithParam<PathCase> {};

// The extension runs from the last dot of the file name part only: x.tar.gz gives .gz, .hidden is
// its own extension, and a dot in the folder gives none.
TEST_P(PathRulesTest, SplitsPathCharacterWise) {
    const PathCase& c = GetParam();
    EXPECT_EQ(c.rules.fileNamePart(c.path), c.fileName);
    EXPECT_EQ(c.rules.folderPart(c.path), c.folder);
    EXPECT_EQ(c.rules.extension(c.path), c.extension);
    // The folder keeps its trailing separator, so the two parts always join back into the whole
    // path.
    EXPECT_EQ(c.rules.folderPart(c.path) + c.rules.fileNamePart(c.path), c.path);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathRulesTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathRulesKinds, LeadBytesAndSeparators) {
    const PathRules& windows = PathRules::Windows();
    const PathRules& posix = PathRules::Posix();
    EXPECT_EQ(windows.separator(), '\\');
    EXPECT_EQ(posix.separator(), '/');
    // These are the end bytes of the lead-byte ranges; Posix rules accept none of them.
    for (int b : {0x81, 0x9F, 0xE0, 0xFC}) {
        EXPECT_TRUE(windows.isLeadByte(static_cast<unsigned char>(b))) << b;
        EXPECT_FALSE(posix.isLeadByte(static_cast<unsigned char>(b))) << b;
    }
    // These bytes sit just outside those ranges or are single-byte characters, e.g. 0xA2 and the
    // backslash byte 0x5C itself.
    for (int b : {0x5C, 0x80, 0xA0, 0xA2, 0xDF, 0xFD}) {
        EXPECT_FALSE(windows.isLeadByte(static_cast<unsigned char>(b))) << b;
    }
    EXPECT_EQ(windows.lastSeparator("C:\\\x83\x5C"), 2u);
    EXPECT_EQ(windows.lastSeparator("\x83\x5C"), std::string::npos);
    // On this platform Native returns the very same object as Posix.
    EXPECT_EQ(&PathRules::Native(), &PathRules::Posix());
}

TEST(ExecutablePathTest, NamesThisTestProgramAndItsFolder) {
    const std::string path = ExecutablePath();
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The test binary is built as platform_tests; the folder is absolute and ends in a slash, so
    // plain joining gives the path.
    EXPECT_EQ(path, folder + "platform_tests");
}

} // namespace
} // namespace lumivane
