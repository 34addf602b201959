/*
 * Checks that IniAccess reads and writes INI files as table-driven cases describe. Reads parse one
 * fixture with CRLF and LF lines, blank padding, quotes and several sections, and compare
 * readString with the expected text or the default. Writes seed a file, or leave it absent, call
 * writeString once, and compare the whole file byte for byte; they also check that only that file
 * remains. Further tests cover a missing file, a long value, a write read back, and the Error
 * raised when a write fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "lumivane/Error.h"
#include "lumivane/IniAccess.h"

namespace lumivane {
namespace {

using test::TempDir;

// The [Lumivane] lines end in CRLF and the later sections in LF, and the last line has no line
// end; each key exercises one trimming or quoting rule from kReadCases.
const std::string kReadFixture = "; settings\r\n"
                                 "[Lumivane]\r\n"
                                 "plain=value\r\n"
                                 "  spaced \t=   padded value \t\r\n"
                                 "dq=\"quoted\"\r\n"
                                 "sq='single'\r\n"
                                 "mixed=\"mixed'\r\n"
                                 "inner=a \"b\" c\r\n"
                                 "twice=\"\"x\"\"\r\n"
                                 "padquotes=  \" kept \"  \r\n"
                                 "empty=\r\n"
                                 "blankonly=  \t \r\n"
                                 "emptyquotes=\"\"\r\n"
                                 "one=\"\r\n"
                                 "equals=a=b\r\n"
                                 "noequals\r\n"
                                 "[Other]\n"
                                 "plain=other\n"
                                 "onlyother=1\n"
                                 "[ Spaced Section ]\n"
                                 "k=v";

// section and key may be in any case; defaultValue is what readString gets when nothing matches.
struct ReadCase {
    const char* name;
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

// Quote rules traced: when the first and last characters are the same kind of quote, only that
// pair goes, so ""x"" reads as "x"; unlike quotes or a lone quote stay; the default comes back
// untouched, blanks and quotes included.
const ReadCase kReadCases[] = {
    {"Plain", "Lumivane", "plain", "d", "value"},
    {"NamesIgnoreCase", "LUMIVANE", "PLAIN", "d", "value"},
    {"BlanksAroundKeyAndValue", "Lumivane", "spaced", "d", "padded value"},
    {"DoubleQuotesRemoved", "Lumivane", "dq", "d", "quoted"},
    {"SingleQuotesRemoved", "Lumivane", "sq", "d", "single"},
    {"MixedQuotesKept", "Lumivane", "mixed", "d", "\"mixed'"},
    {"InnerQuotesKept", "Lumivane", "inner", "d", "a \"b\" c"},
    {"OnlyOnePairRemoved", "Lumivane", "twice", "d", "\"x\""},
    {"BlanksInsideQuotesKept", "Lumivane", "padquotes", "d", " kept "},
    {"EmptyValueIsNotDefault", "Lumivane", "empty", "d", ""},
    {"BlankValueIsEmpty", "Lumivane", "blankonly", "d", ""},
    {"EmptyQuotes", "Lumivane", "emptyquotes", "d", ""},
    {"SingleQuoteCharacter", "Lumivane", "one", "d", "\""},
    {"FirstEqualsSplits", "Lumivane", "equals", "d", "a=b"},
    {"LineWithoutEqualsIsNoKey", "Lumivane", "noequals", "d", "d"},
    {"MissingKey", "Lumivane", "nothere", "d", "d"},
    {"KeyOfAnotherSection", "Lumivane", "onlyother", "d", "d"},
    {"MissingSection", "Nothing", "plain", "d", "d"},
    {"DefaultAsGiven", "Nothing", "plain", "  \"d\"  ", "  \"d\"  "},
    {"LfLineEnds", "other", "Plain", "d", "other"},
    {"SectionNameTrimmed", "spaced section", "k", "d", "v"},
    {"CommentIsNoSection", "; settings", "plain", "d", "d"},
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// Every case writes the fixture into a fresh folder, so cases don't depend on each other.
TEST_P(IniReadTest, ReadsAsTheProfileFunctionsDo) {
    TempDir dir;
    dir.write("s.ini", kReadFixture);
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniAccess(dir.file("s.ini")).readString(c.section, c.key, c.defaultValue), c.expected);
}

// The case name becomes the test name, so each must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Values, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniAccessTest, MissingFileGivesDefault) {
    TempDir dir;
    EXPECT_EQ(IniAccess(dir.file("none.ini")).readString("S", "k", "def"), "def");
    // A folder at the path counts as a missing file and gives the default, not an error.
    EXPECT_EQ(IniAccess(dir.folder()).readString("S", "k", "def"), "def") << "a folder is no INI file";
}

TEST(IniAccessTest, LongValueIsCutTo2047Bytes) {
    TempDir dir;
    const std::string longValue(3000, 'v');
    dir.write("s.ini", "[S]\r\nk=" + longValue + "\r\n");
    // A 3000-byte value reads back as its first 2047 bytes: it is cut short, not refused.
    EXPECT_EQ(IniAccess(dir.file("s.ini")).readString("S", "k", ""), std::string(2047, 'v'));
}

// after is the exact expected file content once writeString has run.
struct WriteCase {
    const char* name;
    std::string before; // "<none>" for no file
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// Writes traced: a matched key keeps its spelling, padding and line end, and only the text after =
// changes; a new key goes after the section's last key line, before comments and blank lines; a
// new section is appended; a missing final line end is added first; new lines end in CRLF.
const WriteCase kWriteCases[] = {
    {"CreatesFile", "<none>", "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"ReplacesInPlaceKeepingSpellingAndLineEnd", "; c\n[s]\nA = 1\nKey=old\nb=2\n", "S", "KEY", "new",
     "; c\n[s]\nA = 1\nKey=new\nb=2\n"},
    {"ReplacesWithEmpty", "[S]\r\nk=old\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
    {"ReplacesLastLineWithoutLineEnd", "[S]\r\nk=old", "S", "k", "x", "[S]\r\nk=x"},
    {"NewKeyAfterLastKeyOfSection", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nz=9\r\n", "s", "b", "2",
     "[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\nz=9\r\n"},
    {"NewKeyInEmptySection", "[S]\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[T]\r\n"},
    {"NewKeyAfterLastLineWithoutLineEnd", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
    {"NewSectionAppended", "[S]\r\na=1\r\n", "T", "k", "v", "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
    {"NewSectionAfterMissingLineEnd", "[S]\r\na=1", "T", "k", "v", "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
    {"EmptyFile", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"ValueWrittenAsGiven", "<none>", "S", "k", " \"q\" ", "[S]\r\nk= \"q\" \r\n"},
    {"OnlyFirstMatchingSectionTouched", "[S]\r\na=1\r\n[S]\r\nk=2\r\n", "S", "k", "v",
     "[S]\r\na=1\r\nk=v\r\n[S]\r\nk=2\r\n"},
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, KeepsEveryOtherByte) {
    TempDir dir;
    const WriteCase& c = GetParam();
    if (c.before != "<none>") {
        dir.write("s.ini", c.before);
    }
    IniAccess ini(dir.file("s.ini"));
    ini.writeString(c.section, c.key, c.value);
    EXPECT_EQ(dir.read("s.ini"), c.after);
    // Only s.ini may remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Writes, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniAccessTest, WrittenValueReadsBack) {
    TempDir dir;
    IniAccess ini(dir.file("s.ini"));
    // The value is stored with its quotes. Reading strips the outer pair and matches names in any
    // case, as FIle1 and files/count show.
    ini.writeString("Files", "File1", "\"C:\\W\\data\\[1]a b.jpg\"");
    ini.writeString("Files", "Count", "1");
    EXPECT_EQ(ini.readString("Files", "FIle1", ""), "C:\\W\\data\\[1]a b.jpg");
    EXPECT_EQ(ini.readString("files", "count", ""), "1");
}

TEST(IniAccessTest, FailedWriteRaisesWithThePath) {
    TempDir dir;
    const std::string missingFolder = dir.file("nowhere/s.ini");
    const std::string folderPath = dir.file("sub");
    std::filesystem::create_directory(folderPath);
    // The two targets are a path under a missing folder and a path that is an existing folder.
    for (const std::string& path : {missingFolder, folderPath}) {
        IniAccess ini(path);
        try {
            ini.writeString("S", "k", "v");
            ADD_FAILURE() << "no error for " << path;
        } catch (const Error& error) {
            // The message starts with the failing path, followed by fixed text.
            EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
        }
    }
    // The failed writes leave the folder in place and don't create the missing parent.
    EXPECT_TRUE(std::filesystem::is_directory(folderPath));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

} // namespace
} // namespace lumivane
