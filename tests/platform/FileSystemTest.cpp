/*
 * Exercises the file helpers on a scratch folder from TempDir: existence checks that tell files
 * from folders, one-level folder creation, file deletion, whole-file reading and atomic writing.
 * Each test makes its own TempDir, so tests share no state. EntryCount lets the write tests show
 * that nothing but the target is left in the folder. Empty paths are checked to give false rather
 * than throw.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "lumivane/FileSystem.h"

namespace lumivane {
namespace {

using test::TempDir;

std::size_t EntryCount(const std::filesystem::path& folder) {
    // A default-constructed directory_iterator is the end sentinel, and only direct entries are
    // counted: one file plus one subfolder give 2, whatever the subfolder holds.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(FileSystemTest, ExistenceTestsTellFilesFromFolders) {
    TempDir dir;
    dir.write("a.jpg", "x");
    EXPECT_TRUE(FileExists(dir.file("a.jpg")));
    EXPECT_FALSE(FileExists(dir.folder()));
    EXPECT_FALSE(FileExists(dir.file("missing.jpg")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(dir.folder()));
    EXPECT_FALSE(DirectoryExists(dir.file("a.jpg")));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(FileSystemTest, CreateFolderMakesOneLevel) {
    TempDir dir;
    EXPECT_TRUE(CreateFolder(dir.file("data")));
    EXPECT_TRUE(DirectoryExists(dir.file("data")));
    EXPECT_FALSE(CreateFolder(dir.file("data"))) << "already there";
    // CreateFolder makes no missing parents: with x absent, x/y fails and x is not left behind
    // either.
    EXPECT_FALSE(CreateFolder(dir.file("x/y"))) << "only one level";
    EXPECT_FALSE(DirectoryExists(dir.file("x")));
}

TEST(FileSystemTest, DeleteFileRemovesFilesOnly) {
    TempDir dir;
    dir.write("a.jpg", "x");
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_TRUE(DeleteFileAt(dir.file("a.jpg")));
    EXPECT_FALSE(FileExists(dir.file("a.jpg")));
    EXPECT_FALSE(DeleteFileAt(dir.file("a.jpg")));
    // A folder is refused, so DeleteFileAt never removes directories.
    EXPECT_FALSE(DeleteFileAt(dir.file("sub")));
    EXPECT_TRUE(DirectoryExists(dir.file("sub")));
    EXPECT_FALSE(DeleteFileAt(""));
}

TEST(FileSystemTest, AtomicWriteCreatesAndReplacesWhole) {
    TempDir dir;
    // The length 6 is given so the embedded NUL is kept; NUL, CR LF and 0xFF show that bytes pass
    // through with no text-mode translation.
    const std::string bytes("a\0b\r\n\xFF", 6);
    // The first content is longer, so reading back exactly the six bytes proves the file is
    // replaced whole and no old tail is left.
    ASSERT_TRUE(WriteFileAtomically(dir.file("f.bin"), "a much longer first content"));
    ASSERT_TRUE(WriteFileAtomically(dir.file("f.bin"), bytes));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(dir.file("f.bin"), read));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "no temporary file left";
}

TEST(FileSystemTest, AtomicWriteKeepsPermissionsOfReplacedFile) {
    TempDir dir;
    dir.write("f.txt", "old");
    ::chmod(dir.file("f.txt").c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(dir.file("f.txt"), "new"));
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("f.txt").c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must stay 0600 rather than whatever
    // mode a fresh file would get.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FileSystemTest, AtomicWriteFailsWithoutTouchingAnything) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    // The three failures are a missing parent folder, a target that is itself a folder, and an
    // empty path.
    EXPECT_FALSE(WriteFileAtomically(dir.file("missing/f.txt"), "x"));
    EXPECT_FALSE(WriteFileAtomically(dir.file("sub"), "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    EXPECT_TRUE(DirectoryExists(dir.file("sub")));
    // Only sub is left, so no failed write leaves a file or folder behind.
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(FileSystemTest, ReadWholeFileFailsForMissingFileAndFolder) {
    TempDir dir;
    std::string bytes = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.file("missing"), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.folder(), bytes));
    // A failed read also empties the output, so stale text can't pass for file content.
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace lumivane
