/*
 * Tests TIniTavo, the INI settings store, and the TryStrToInt parser it uses. Path tests build the
 * store with Windows or Posix path rules, a fake executable path and a folder standing for the
 * Windows folder, then check how SetFileName, SetDefaultDir and Loaded resolve the file. Value
 * tests point the store at t.ini in a temp folder, write the raw file themselves and read it back
 * through ReadString, ReadInteger, ReadBool and ReadHex under each fence setting. Other value
 * tests write through the store and inspect the stored line. Failures surface as Error exceptions
 * whose messages are compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "TempDir.h"
#include "lumivane/Error.h"
#include "lumivane/IniTavo.h"

namespace lumivane {
namespace {

using test::TempDir;

struct IntCase {
    const char* name;
    std::string text;
    bool converts;
    int32_t value;
};

// Accepted forms are optional leading blanks, a sign, then decimal digits or hex after "$", "0x"
// or "0X". Decimal must fit int32. Hex of up to eight significant digits is taken as a bit
// pattern, so $FFFFFFFF is -1, and leading zeros do not count toward that limit. Any trailing
// character, a trailing blank included, rejects the text.
const IntCase kIntCases[] = {
    {"Zero", "0", true, 0},
    {"Decimal", "123", true, 123},
    {"LeadingBlanks", " \t42", true, 42},
    {"Minus", "-5", true, -5},
    {"Plus", "+5", true, 5},
    {"LeadingZeros", "00000000012", true, 12},
    {"Dollar", "$1F", true, 31},
    {"ZeroX", "0x1F", true, 31},
    {"ZeroUpperX", "0X1f", true, 31},
    {"NegativeHex", "-$10", true, -16},
    {"EightHexDigitsArePattern", "$FFFFFFFF", true, -1},
    {"HighBitHex", "0x80000000", true, INT_MIN},
    {"HexLeadingZeros", "$000000001", true, 1},
    {"HexOver32Bits", "$100000000", false, 0},
    {"Max", "2147483647", true, INT_MAX},
    {"MaxPlusOne", "2147483648", false, 0},
    {"Min", "-2147483648", true, INT_MIN},
    {"MinMinusOne", "-2147483649", false, 0},
    {"Huge", "99999999999999999999", false, 0},
    {"TrailingLetters", "12abc", false, 0},
    {"TrailingBlank", "1 ", false, 0},
    {"Empty", "", false, 0},
    {"SignOnly", "-", false, 0},
    {"DollarOnly", "$", false, 0},
    {"ZeroXOnly", "0x", false, 0},
    {"BareX", "x1F", false, 0},
    {"BadHexDigit", "$1G", false, 0},
};

class TryStrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TryStrToIntTest, FollowsThePlatformIntegerRules) {
    const IntCase& c = GetParam();
    // Seeded with 777 but checked only on success; nothing is asserted about the value after a
    // failure.
    int32_t value = 777;
    EXPECT_EQ(TryStrToInt(c.text, value), c.converts);
    if (c.converts) {
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TryStrToIntTest, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bare names resolve against the executable's folder C:\Tools, or against the windowsFolder given
// here under ddWindows.
IniTavoEnvironment WindowsEnvironment(const std::string& exe = "C:\\Tools\\MyTool.EXE") {
    IniTavoEnvironment env;
    env.rules = &PathRules::Windows();
    env.executablePath = exe;
    env.windowsFolder = "C:\\WINDOWS";
    return env;
}

// A name with any folder part, even a relative one, is used as given whatever the default
// directory.
TEST(IniTavoPathTest, FolderPartWinsOverDefaultDir) {
    TIniTavo ini(WindowsEnvironment());
    ini.SetFileName("sub\\x.ini");
    EXPECT_EQ(ini.Path(), "sub\\x.ini");
    for (auto dir : {TIniTavoDefaultDir::ddWindows, TIniTavoDefaultDir::ddNone, TIniTavoDefaultDir::ddApplication}) {
        ini.SetDefaultDir(dir);
        EXPECT_EQ(ini.Path(), "sub\\x.ini");
    }
}

// The default directory starts as the application folder. ddNone leaves the bare name unresolved,
// and FileName returns the name as set.
TEST(IniTavoPathTest, BareNameFollowsDefaultDir) {
    TIniTavo ini(WindowsEnvironment());
    ini.SetFileName("x.ini");
    EXPECT_EQ(ini.Path(), "C:\\Tools\\x.ini");
    ini.SetDefaultDir(TIniTavoDefaultDir::ddWindows);
    EXPECT_EQ(ini.Path(), "C:\\WINDOWS\\x.ini");
    ini.SetDefaultDir(TIniTavoDefaultDir::ddNone);
    EXPECT_EQ(ini.Path(), "x.ini");
    EXPECT_EQ(ini.FileName(), "x.ini");
}

// The name's only 0x5C byte is the second byte of a double-byte character under Windows rules. It
// is not taken as a separator, so the name counts as bare.
TEST(IniTavoPathTest, DoubleByteNameEndingInBackslashByteIsBare) {
    TIniTavo ini(WindowsEnvironment());
    ini.SetFileName("\x83\x5C.ini"); // ソ.ini
    EXPECT_EQ(ini.Path(), "C:\\Tools\\\x83\x5C.ini");
}

// A 200-character Windows folder is used whole, with no length cut.
TEST(IniTavoPathTest, LongWindowsFolderIsTakenWhole) {
    IniTavoEnvironment env = WindowsEnvironment();
    env.windowsFolder = "C:\\" + std::string(200, 'w');
    TIniTavo ini(env);
    ini.SetDefaultDir(TIniTavoDefaultDir::ddWindows);
    ini.SetFileName("x.ini");
    EXPECT_EQ(ini.Path(), env.windowsFolder + "\\x.ini");
}

struct DefaultNameCase {
    const char* name;
    const PathRules& rules;
    std::string exe;
    std::string path;
};

// With no name set, Loaded takes the executable's base name and drops its extension. It writes the
// first character in upper case and the rest in lower case, then adds ".ini". A dot in a folder is
// not an extension, and a leading digit or double-byte character stays as it is. ASCII letters
// after a double-byte character are still lowered.
const DefaultNameCase kDefaultNames[] = {
    {"Example", PathRules::Windows(), "C:\\Tools\\MyTool.EXE", "C:\\Tools\\Mytool.ini"},
    {"NoExtension", PathRules::Windows(), "C:\\a.b\\PROG", "C:\\a.b\\Prog.ini"},
    {"DigitFirst", PathRules::Windows(), "C:\\9LIVES.EXE", "C:\\9lives.ini"},
    {"DoubleByteName", PathRules::Windows(),
     "C:\\\x83\x5C\\\x83\x74"
     "AB.exe",
     "C:\\\x83\x5C\\\x83\x74"
     "ab.ini"},
    {"Posix", PathRules::Posix(), "/opt/lv/lumivane", "/opt/lv/Lumivane.ini"},
};

class IniTavoDefaultNameTest : public ::testing::TestWithParam<DefaultNameCase> {};

TEST_P(IniTavoDefaultNameTest, LoadedDerivesNameFromExecutable) {
    const DefaultNameCase& c = GetParam();
    IniTavoEnvironment env;
    env.rules = &c.rules;
    env.executablePath = c.exe;
    TIniTavo ini(env);
    ini.Loaded();
    EXPECT_EQ(ini.Path(), c.path);
}

INSTANTIATE_TEST_SUITE_P(Names, IniTavoDefaultNameTest, ::testing::ValuesIn(kDefaultNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Loaded keeps a name already set and only resolves it against the default folder.
TEST(IniTavoPathTest, LoadedKeepsAGivenName) {
    TIniTavo ini(WindowsEnvironment());
    ini.SetFileName("Files.ini");
    ini.Loaded();
    EXPECT_EQ(ini.Path(), "C:\\Tools\\Files.ini");
}

TEST(IniTavoPathTest, NativeUsesExecutableAndConfigFolder) {
    // XDG_CONFIG_HOME is restored before any expectation runs, so a failure cannot leave the
    // changed value for later tests.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-home/", 1);
    const IniTavoEnvironment env = IniTavoEnvironment::Native();
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(env.rules, &PathRules::Posix());
    EXPECT_EQ(env.executablePath, ExecutablePath());
    // The config folder comes from XDG_CONFIG_HOME with its trailing slash dropped.
    EXPECT_EQ(env.windowsFolder, "/tmp/cfg-home");
}

class IniTavoValueTest : public ::testing::Test {
protected:
    // The fake executable sits in the temp folder, so t.ini resolves into it.
    TIniTavo Store(TIniTavoFence fence) {
        IniTavoEnvironment env;
        env.rules = &PathRules::Posix();
        env.executablePath = dir.folder() + "lumivane";
        TIniTavo ini(env);
        ini.SetFileName("t.ini");
        ini.SetFence(fence);
        return ini;
    }
    // Replaces the whole file with section S holding the single key k.
    void Stored(const std::string& value) { dir.write("t.ini", "[S]\r\nk=" + value + "\r\n"); }
    std::string Line() {
        const std::string text = dir.read("t.ini");
        const std::size_t at = text.find("k=");
        // Returns the text after "k=" up to the next CRLF, so it expects CRLF line ends and a
        // single k line.
        return text.substr(at + 2, text.find("\r\n", at) - at - 2);
    }
    TempDir dir;
};

struct FenceCase {
    const char* name;
    std::string stored;
    std::array<std::string, 4> expected; // by fence: fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone
};

// Each row lists the result per fence. Reading trims blanks and strips one enclosing pair of
// double quotes under every fence. fnDoubleQuote then strips a second quote pair, fnParenthesis
// one \xA2...\xA3 pair, fnVer11Mode one pair of either kind, and fnNone nothing more. A lone mark
// or mismatched marks are left untouched.
const FenceCase kFenceCases[] = {
    {"Brackets", "\xA2x\xA3", {"\xA2x\xA3", "x", "x", "\xA2x\xA3"}},
    {"QuotesTwice", "\"\"x\"\"", {"x", "\"x\"", "x", "\"x\""}},
    {"BracketsTwice", "\xA2\xA2x\xA3\xA3", {"\xA2\xA2x\xA3\xA3", "\xA2x\xA3", "\xA2x\xA3", "\xA2\xA2x\xA3\xA3"}},
    {"SingleQuoteMark", "\"", {"\"", "\"", "\"", "\""}},
    {"SingleBracket", "\xA2", {"\xA2", "\xA2", "\xA2", "\xA2"}},
    {"MixedMarks", "\xA2x\"", {"\xA2x\"", "\xA2x\"", "\xA2x\"", "\xA2x\""}},
    {"Plain", "C:\\a b.swf", {"C:\\a b.swf", "C:\\a b.swf", "C:\\a b.swf", "C:\\a b.swf"}},
};

class IniTavoFenceTest : public IniTavoValueTest, public ::testing::WithParamInterface<FenceCase> {};

TEST_P(IniTavoFenceTest, ReadRemovesAtMostOnePair) {
    const FenceCase& c = GetParam();
    Stored(c.stored);
    for (int fence = 0; fence < 4; ++fence) {
        // The fence is cast from its index, so the loop depends on the enum order given in the
        // comment on expected.
        EXPECT_EQ(Store(static_cast<TIniTavoFence>(fence)).ReadString("S", "k", "d"), c.expected[fence])
            << "fence " << fence;
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, IniTavoFenceTest, ::testing::ValuesIn(kFenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTavoValueTest, WriteEnclosesAsTheFenceSays) {
    // fnVer11Mode writes the same \xA2...\xA3 enclosure as fnParenthesis. In every case,
    // ReadString under the same fence gets the plain value back.
    const std::pair<TIniTavoFence, std::string> cases[] = {
        {TIniTavoFence::fnDoubleQuote, "\"C:\\a b.swf\""},
        {TIniTavoFence::fnParenthesis, "\xA2"
                                       "C:\\a b.swf\xA3"},
        {TIniTavoFence::fnVer11Mode, "\xA2"
                                     "C:\\a b.swf\xA3"},
        {TIniTavoFence::fnNone, "C:\\a b.swf"},
    };
    for (const auto& [fence, line] : cases) {
        TIniTavo ini = Store(fence);
        ini.WriteString("S", "k", "C:\\a b.swf");
        EXPECT_EQ(Line(), line);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "C:\\a b.swf");
    }
}

// A missing key returns the default unchanged under every fence; ReadHex does not reparse it, so
// -2 stays -2.
TEST_F(IniTavoValueTest, MissingKeyGivesTheDefaultItself) {
    for (int fence = 0; fence < 4; ++fence) {
        const TIniTavo ini = Store(static_cast<TIniTavoFence>(fence));
        EXPECT_EQ(ini.ReadString("S", "k", ""), "");
        EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
        EXPECT_EQ(ini.ReadInteger("S", "k", -7), -7);
        EXPECT_EQ(ini.ReadHex("S", "k", 16777215), 16777215);
        EXPECT_EQ(ini.ReadHex("S", "k", -2), -2);
        EXPECT_TRUE(ini.ReadBool("S", "k", true));
    }
}

// Numbers ignore the fence. Integers are stored as decimal and booleans as 1 or 0. Hex is stored
// as "0x" with eight upper-case digits, so -1 becomes 0xFFFFFFFF and reads back as -1.
TEST_F(IniTavoValueTest, NumbersAreStoredWithoutFence) {
    TIniTavo ini = Store(TIniTavoFence::fnDoubleQuote);
    ini.WriteInteger("S", "k", -5);
    EXPECT_EQ(Line(), "-5");
    ini.WriteBool("S", "k", true);
    EXPECT_EQ(Line(), "1");
    ini.WriteBool("S", "k", false);
    EXPECT_EQ(Line(), "0");
    ini.WriteHex("S", "k", 16777215);
    EXPECT_EQ(Line(), "0x00FFFFFF");
    ini.WriteHex("S", "k", -1);
    EXPECT_EQ(Line(), "0xFFFFFFFF");
    EXPECT_EQ(ini.ReadHex("S", "k", 0), -1);
}

TEST_F(IniTavoValueTest, ReadIntegerAndBool) {
    const TIniTavo ini = Store(TIniTavoFence::fnNone);
    // ReadInteger trims blanks and applies the integer rules, falling back to the default 9 for
    // "12abc" and for the empty value. ReadBool gives false only for "0" here, and the default for
    // unparsable or empty text.
    const std::tuple<std::string, int32_t, bool> cases[] = {
        {"0x1F", 31, true}, {"12abc", 9, true}, {"  -3  ", -3, true}, {"2", 2, true}, {"0", 0, false}, {"", 9, true},
    };
    for (const auto& [stored, integer, boolean] : cases) {
        Stored(stored);
        EXPECT_EQ(ini.ReadInteger("S", "k", 9), integer) << stored;
        EXPECT_EQ(ini.ReadBool("S", "k", true), boolean) << stored;
    }
}

TEST_F(IniTavoValueTest, ReadHexConvertsCharactersThreeToTen) {
    const TIniTavo ini = Store(TIniTavoFence::fnDoubleQuote);
    // ReadHex skips the first two characters whatever they are and parses up to eight more after
    // "$". So "255" gives $5 = 5, "ab12" gives $12 = 18, and "0xFFFFFFFFFF" keeps only FFFFFFFF =
    // -1.
    const std::pair<std::string, int32_t> good[] = {
        {"0x00FFFFFF", 16777215}, {"0x00ff00ff", 16711935}, {"255", 5}, {"0xFFFFFFFFFF", -1}, {"ab12", 18},
        {"0x80000000", INT_MIN},
    };
    for (const auto& [stored, value] : good) {
        Stored(stored);
        EXPECT_EQ(ini.ReadHex("S", "k", 0), value) << stored;
    }
    // A key that is present but empty or malformed throws instead of returning the default, and
    // the message quotes the rebuilt "$" text. "$-0000001" fails because the sign must come before
    // the "$".
    const std::pair<std::string, std::string> bad[] = {
        {"", "'$' は整数ではありません"},
        {"0x", "'$' は整数ではありません"},
        {"0xGG", "'$GG' は整数ではありません"},
        {"0x12 34", "'$12 34' は整数ではありません"},
        {"0x-0000001", "'$-0000001' は整数ではありません"},
    };
    for (const auto& [stored, message] : bad) {
        Stored(stored);
        try {
            ini.ReadHex("S", "k", 0);
            ADD_FAILURE() << "no error for " << stored;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST_F(IniTavoValueTest, FailedWritePassesTheErrorOn) {
    IniTavoEnvironment env;
    env.rules = &PathRules::Posix();
    // This folder does not exist, so the write fails and surfaces as an Error naming the resolved
    // path.
    env.executablePath = dir.folder() + "missing/lumivane";
    TIniTavo ini(env);
    ini.SetFileName("t.ini");
    try {
        ini.WriteInteger("S", "k", 1);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), dir.folder() + "missing/t.ini に書き込めません");
    }
}

} // namespace
} // namespace lumivane
