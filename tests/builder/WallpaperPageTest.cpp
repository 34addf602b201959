/*
 * Pins down the page generator byte for byte and line by line. It covers a full listing for the
 * Windows rules, its POSIX variant, and a table of cases, each of which alters the three-slot
 * settings or the context and looks for whole lines from BuildWallpaperPageLines. Helper tests
 * cover the pieces the page is built from: alignment text, Flash detection, colour conversion,
 * ReplaceAll, and the copy and page paths. File tests check that writing to a path gives the
 * sink's bytes, replaces an older page, and raises Error when the data folder is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "TempDir.h"
#include "lumivane/BandLogic.h"
#include "lumivane/Error.h"
#include "lumivane/WallpaperPage.h"

namespace lumivane {
namespace {

using test::TempDir;

// Takes the text by value so that replacements can be nested on the listing; the matching rules
// are ReplaceAll's, as pinned down in ReplaceAllScansLeftToRightOnce.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return ReplaceAll(text, from, to);
}

// The page as listed for the Windows rules: "»" stands for a tab, "{W}" for 壁紙 in Shift-JIS.
const char* const kWindowsPage = R"PAGE(<html>
<head>
<title>Lumivane{W}</title>
<style type="text/css">
<!--
table{
»margin-left:0;
»margin-top:0;
»padding-top:0;
»padding-left:0;
»border-collapse:collapse;
»}
body{
»margin-left:0;
»margin-top:0;
»padding-top:0;
»padding-left:0;
»}
tr{
»margin-left:0;
»margin-top:0;
»padding-top:0;
»padding-left:0;
»}
td{
»margin-left:0;
»margin-top:0;
»padding-top:0;
»padding-left:0;
»}
-->
</style>
<script language="JavaScript">
<!--
hour=0;min=0;sec=0;mode=0;today=new Date();
filenameArray=new Array('C:\\Tools\\data\\[1]sunset.jpg','C:\\Tools\\data\\[2]clock.swf','C:\\Tools\\data\\[3]','C:\\Tools\\data\\[4]','C:\\Tools\\data\\[5]O\'Neil.jpg');
sizeXArray=new Array('800','','','','');
sizeYArray=new Array('','','','','');
alignArray=new Array('Center','Left','Left','Left','Right');
valignArray=new Array('middle','top','top','top','bottom');
filetypeArray=new Array('0','1','0','0','0');

mode=4;
if(today.getHours()<18){mode=1;}
if(today.getHours()<6){mode=0;}

function Count(){
»today=new Date();
»hour=today.getHours();
»min=today.getMinutes();
»sec=today.getSeconds();
»if((min==0)&&(sec==0)){location.reload(true);}
»}
function ShowImg(val){
»if(filetypeArray[val]==0){
»»document.write('<img src="'+filenameArray[val]+'" ');
»»if(sizeXArray[val]!=''){document.write('width="'+sizeXArray[val]+'" ');}
»»if(sizeYArray[val]!=''){document.write('height="'+sizeYArray[val]+'" ');}
»»document.write('>');
»»}else{
»»document.write('<object classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000"')
»»document.write('  codebase="http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=4,0,0,0"')
»»document.write('  id="FlashObj"')
»»if(sizeXArray[val]!=''){document.write('width="'+sizeXArray[val]+'" ');}
»»if(sizeYArray[val]!=''){document.write('height="'+sizeYArray[val]+'" ');}
           document.write('>')
»»document.write('  <param name="movie" value="'+filenameArray[val]+'">')
»»document.write('  <param name="quality" value="high">')
»»document.write('  <param name="bgcolor" value="#FFFF80">')
»»document.write('  <embed name="FlashObj" src="'+filenameArray[val]+'" quality="high" bgcolor="#FFFF80"')
»»if(sizeXArray[val]!=''){document.write('width="'+sizeXArray[val]+'" ');}
»»if(sizeYArray[val]!=''){document.write('height="'+sizeYArray[val]+'" ');}
»»document.write('    type="application/x-shockwave-flash"')
»»document.write('    pluginspage="http://www.macromedia.com/go/getflashplayer">')
»»document.write('  </embed>')
»»document.write('</object>')
»»}
»}
-->
</script>
</head>
<body onLoad="setInterval('Count()',1000)">
<script language="JavaScript">
<!--
document.write('<table width="1024" height="768" border="0" frame="void" bgcolor="#FFFF80">');
document.write('<tr><td align="'+alignArray[mode]+'" valign="'+valignArray[mode]+'">');
ShowImg(mode);
document.write('</td></tr></table>');
-->
</script>
</body>
</html>
)PAGE";

// Slots 1, 2 and 5 switched on as the window does, with boundaries 6 and 18.
WallpaperSettings ThreeSlots(const std::string& folder) {
    // Only slot 1's name uses the folder argument. The page keeps just the file name part, so
    // under the Windows rules any folder gives the same page.
    WallpaperSettings settings;
    RedrawBandState(settings);
    settings.splitters = {6, 18, 19, 20};
    for (int slot : {1, 2, 5}) {
        SwitchSlot(settings, slot, true);
    }
    settings.slots[0].fileName = folder + "pic" + "\\" + "sunset.jpg";
    settings.slots[0].sizeX = "800";
    // Position 4 maps to Center and middle, and position 8 to Right and bottom; the untouched
    // slots read Left and top in the listing.
    settings.slots[0].position = 4;
    // The .swf name makes slot 2 the Flash entry, filetype '1' in the listing.
    settings.slots[1].fileName = "D:\\anim\\clock.swf";
    // The apostrophe appears in the page as \' inside the JavaScript string literal.
    settings.slots[4].fileName = "E:\\O'Neil.jpg";
    settings.slots[4].position = 8;
    // 8454143 is 0x80FFFF, held with red in the low byte, so the page writes #FFFF80.
    settings.backgroundColor = 8454143;
    return settings;
}

PageContext WindowsContext(const std::string& folder = "C:\\Tools\\") {
    return PageContext{&PathRules::Windows(), folder, Rect{0, 0, 1024, 738}, Size{1024, 768}};
}

PageContext PosixContext(const std::string& folder = "/opt/lumivane/") {
    return PageContext{&PathRules::Posix(), folder, Rect{0, 0, 1024, 738}, Size{1024, 768}};
}

// Collects the bytes WriteWallpaperPage would put into a file, without touching the disk.
std::string PageBytes(const WallpaperSettings& settings, const PageContext& context) {
    StringSink sink;
    WriteWallpaperPage(settings, context, sink);
    return sink.bytes();
}

TEST(WallpaperPageTest, WindowsPageIsByteForByteAsListed) {
    // Tabs and the four title bytes are put back into the readable listing, and then every line
    // end becomes CRLF before the comparison.
    std::string expected = Replace(Replace(kWindowsPage, "»", "\t"), "{W}", "\x95\xC7\x8E\x86");
    expected = Replace(expected, "\n", "\r\n");
    const std::string page = PageBytes(ThreeSlots("D:\\"), WindowsContext());
    EXPECT_EQ(page, expected);
    // The same count rule gives 90 lines for the one-band cases and 94 for five bands in the case
    // table.
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 92) << "89 + n lines";
}

TEST(WallpaperPageTest, PosixPageDiffersOnlyInTitleAndPaths) {
    // The names are replaced because under the POSIX rules a backslash is part of the name, not a
    // separator: the unsafe-bytes case shows it kept and encoded as %5C.
    WallpaperSettings settings = ThreeSlots("/home/u/");
    settings.slots[0].fileName = "/home/u/pic/sunset.jpg";
    settings.slots[1].fileName = "/anim/clock.swf";
    settings.slots[4].fileName = "/x/O'Neil.jpg";
    std::string expected = Replace(Replace(kWindowsPage, "»", "\t"), "{W}", "壁紙");
    // The doubled backslashes of the JavaScript literal give way to the POSIX folder, which
    // contains none to escape.
    expected = Replace(expected, "C:\\\\Tools\\\\data\\\\", "/opt/lumivane/data/");
    expected = Replace(expected, "\n", "\r\n");
    EXPECT_EQ(PageBytes(settings, PosixContext()), expected);
}

TEST(WallpaperPageTest, LinesAreTheBytesWithCrLfAfterEach) {
    const WallpaperSettings settings = ThreeSlots("D:\\");
    // BuildWallpaperPageLines returns lines without ends. The sink form adds CRLF after each line,
    // including the last, and writes no byte-order mark.
    const auto lines = BuildWallpaperPageLines(settings, WindowsContext());
    std::string joined;
    for (const auto& line : lines) {
        joined += line + "\r\n";
    }
    const std::string page = PageBytes(settings, WindowsContext());
    EXPECT_EQ(page, joined);
    EXPECT_EQ(page.substr(0, 6), "<html>") << "no byte-order mark";
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
}

// One row of the case table: rules picks the context and the base file names, and setup then
// alters the three-slot defaults or the context.
struct PageCase {
    const char* name;
    const PathRules& rules;
    std::function<void(WallpaperSettings&, PageContext&)> setup;
    std::vector<std::string> lines; // each must be a whole line of the page
    int lineCount;                  // 0: not checked
};

// Resets to defaults before switching one slot on, so the page has a single band and 90 lines.
void OnlySlot(WallpaperSettings& s, int slot) {
    s = WallpaperSettings{};
    RedrawBandState(s);
    SwitchSlot(s, slot, true);
}

const PageCase kPageCases[] = {
    {"OneSlotWindows",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) { OnlySlot(s, 3); },
     {"mode=2;"},
     90},
    {"OneSlotPosix", PathRules::Posix(), [](WallpaperSettings& s, PageContext&) { OnlySlot(s, 3); }, {"mode=2;"}, 90},
    {"ThreeBandsPosix",
     PathRules::Posix(),
     [](WallpaperSettings&, PageContext&) {},
     {"mode=4;", "if(today.getHours()<18){mode=1;}", "if(today.getHours()<6){mode=0;}"},
     92},
    {"EmptyFileNameEndsInBracket",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) { s.slots[1].fileName = ""; },
     {"filenameArray=new Array('C:\\\\Tools\\\\data\\\\[1]sunset.jpg','C:\\\\Tools\\\\data\\\\[2]','C:\\\\Tools\\\\"
      "data\\\\[3]','C:\\\\Tools\\\\data\\\\[4]','C:\\\\Tools\\\\data\\\\[5]O\\'Neil.jpg');"},
     0},
    {"DoubleByteFolderKeepsTrailByteDoubled",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext& c) {
         OnlySlot(s, 1);
         // The folder's second byte pair ends in 0x5C, the backslash byte. The escaping works byte
         // by byte, so that byte is doubled like any backslash, as the expected line shows.
         c.executableFolder = "C:\\\x83\x5C\x83\x74\x83\x67\\";
         // The name's 0x5C byte is doubled the same way. With slot 1 alone, the other four entries
         // end at their bracket.
         s.slots[0].fileName = "D:\\\x95\x5C.jpg";
     },
     {"filenameArray=new Array('C:\\\\\x83\x5C\x5C\x83\x74\x83\x67\\\\data\\\\[1]\x95\x5C\x5C.jpg','C:\\\\\x83\x5C\x5C"
      "\x83\x74\x83\x67\\\\data\\\\[2]','C:\\\\\x83\x5C\x5C\x83\x74\x83\x67\\\\data\\\\[3]','C:\\\\\x83\x5C\x5C\x83\x74"
      "\x83\x67\\\\data\\\\[4]','C:\\\\\x83\x5C\x5C\x83\x74\x83\x67\\\\data\\\\[5]');"},
     90},
    {"WindowsUnsafeNameStandsAsGiven",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) { s.slots[0].fileName = "D:\\p\\a #1?&<b>\"%'.jpg"; },
     {"filenameArray=new Array('C:\\\\Tools\\\\data\\\\[1]a #1?&<b>\"%\\'.jpg','C:\\\\Tools\\\\data\\\\[2]clock.swf',"
      "'C:\\\\Tools\\\\data\\\\[3]','C:\\\\Tools\\\\data\\\\[4]','C:\\\\Tools\\\\data\\\\[5]O\\'Neil.jpg');"},
     0},
    {"PosixUnsafeBytesPercentEncoded",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext& c) {
         OnlySlot(s, 1);
         // The folder goes in as given, space included; only the file name part is
         // percent-encoded.
         c.executableFolder = "/opt/l v/";
         s.slots[0].fileName = "/p/a #1?&<b>\"%'\\\x01\x7F海.jpg";
     },
     {"filenameArray=new Array('/opt/l v/data/[1]a %231%3F%26%3Cb%3E%22%25\\'%5C%01%7F海.jpg','/opt/l v/data/[2]',"
      "'/opt/l v/data/[3]','/opt/l v/data/[4]','/opt/l v/data/[5]');"},
     90},
    {"FlashOnlyWithLowerCaseExtension",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) {
         // Only the exact lower-case extension counts: .SWF is treated as a still image, and a
         // name that is just swf has no extension.
         s.slots[0].fileName = "D:\\clip.SWF";
         s.slots[1].fileName = "D:\\clip.swf";
         s.slots[4].fileName = "D:\\swf";
     },
     {"filetypeArray=new Array('0','1','0','0','0');"},
     0},
    {"SizesAsText",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) {
         s.slots[2].sizeX = "abc";
         s.slots[3].sizeY = "1'\\";
     },
     {"sizeXArray=new Array('800','','abc','','');", "sizeYArray=new Array('','','','1\\'\\\\','');"},
     0},
    {"TaskbarAtTop",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext& c) {
         s.notUseTaskbar = true;
         // With the taskbar left out, the table takes the work area's third and fourth values as
         // they stand; the top offset of 30 does not reduce the 768 height.
         c.workArea = Rect{0, 30, 1024, 768};
     },
     {"document.write('<table width=\"1024\" height=\"768\" border=\"0\" frame=\"void\" bgcolor=\"#FFFF80\">');"},
     0},
    {"TaskbarAtBottom",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) { s.notUseTaskbar = true; },
     {"document.write('<table width=\"1024\" height=\"738\" border=\"0\" frame=\"void\" bgcolor=\"#FFFF80\">');"},
     0},
    {"ScreenWhenTaskbarUsed",
     PathRules::Posix(),
     [](WallpaperSettings&, PageContext& c) {
         // While the taskbar is used, the screen size sets the table, whatever the work area
         // holds.
         c.screen = Size{1920, 1080};
     },
     {"document.write('<table width=\"1920\" height=\"1080\" border=\"0\" frame=\"void\" bgcolor=\"#FFFF80\">');"},
     0},
    {"BackgroundInThreePlaces",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) { s.backgroundColor = 16758639; },
     {"\t\tdocument.write('  <param name=\"bgcolor\" value=\"#6FB7FF\">')",
      "\t\tdocument.write('  <embed name=\"FlashObj\" src=\"'+filenameArray[val]+'\" quality=\"high\" "
      "bgcolor=\"#6FB7FF\"')",
      "document.write('<table width=\"1024\" height=\"768\" border=\"0\" frame=\"void\" bgcolor=\"#6FB7FF\">');"},
     0},
    {"PositionOutOfRangeIsEmptyLiteral",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) { s.slots[1].position = -1; },
     {"alignArray=new Array('Center','','Left','Left','Right');",
      "valignArray=new Array('middle','','top','top','bottom');"},
     0},
    {"BandWithoutSlotNumberShowsSlotOne",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) { s.bands[1].slotNumber = ""; },
     {"mode=4;", "if(today.getHours()<18){mode=0;}", "if(today.getHours()<6){mode=0;}"},
     92},
    {"CountFromFileWithoutRedraw",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) {
         // Starts from defaults without RedrawBandState. With a count of 2, boundary 7 and band 1
         // on slot 3, the page sets mode 0 for the second band, whose slot number is empty, and
         // mode 2 before hour 7.
         s = WallpaperSettings{};
         s.enabledCount = 2;
         s.splitters = {7, 8, 9, 10};
         s.bands[0].slotNumber = "3";
     },
     {"mode=0;", "if(today.getHours()<7){mode=2;}"},
     91},
    {"CountAboveFiveGivesFiveBands",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) {
         for (int slot = 1; slot <= 5; ++slot) {
             SwitchSlot(s, slot, true);
         }
         // A count of 9 is treated as 5, giving five bands and 94 lines; the expected lines check
         // the fourth boundary, 20, and the first, 6.
         s.enabledCount = 9;
     },
     {"mode=4;", "if(today.getHours()<20){mode=3;}", "if(today.getHours()<6){mode=0;}"},
     94},
    {"NegativeCountGivesOneBand",
     PathRules::Posix(),
     [](WallpaperSettings& s, PageContext&) { s.enabledCount = -3; },
     {"mode=0;"},
     90},
    {"BoundariesAsTheyStand",
     PathRules::Windows(),
     [](WallpaperSettings& s, PageContext&) {
         // Boundaries are neither clamped nor sorted: -4 and 30 go into the conditions exactly as
         // set.
         s.splitters = {-4, 30, 0, 0};
     },
     {"if(today.getHours()<30){mode=1;}", "if(today.getHours()<-4){mode=0;}"},
     92},
};

class WallpaperPageCaseTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(WallpaperPageCaseTest, HoldsTheExpectedLines) {
    const PageCase& c = GetParam();
    WallpaperSettings settings = ThreeSlots("D:\\");
    // The case's rules choose both the context and, for POSIX, names using / so that their last
    // part is the file name.
    PageContext context = c.rules.isWindows() ? WindowsContext() : PosixContext();
    if (!c.rules.isWindows()) {
        settings.slots[0].fileName = "/home/u/sunset.jpg";
        settings.slots[1].fileName = "/anim/clock.swf";
        settings.slots[4].fileName = "/x/O'Neil.jpg";
    }
    c.setup(settings, context);
    const auto lines = BuildWallpaperPageLines(settings, context);
    for (const std::string& expected : c.lines) {
        // std::find compares whole lines, so an expected string that is only part of a line fails.
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    if (c.lineCount != 0) {
        EXPECT_EQ(static_cast<int>(lines.size()), c.lineCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, WallpaperPageCaseTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageHelpersTest, AlignmentTexts) {
    const char* horizontal[] = {"'Left'", "'Center'", "'Right'"};
    const char* vertical[] = {"'top'", "'middle'", "'bottom'"};
    // Positions 0 to 8 form a three-by-three grid: the remainder by 3 picks the horizontal text
    // and the quotient the vertical one. For example, 5 gives 'Right' and 'middle'. Each result
    // carries its own quotes for the JavaScript array.
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(GetAlign(i), horizontal[i % 3]) << i;
        EXPECT_EQ(GetVAlign(i), vertical[i / 3]) << i;
    }
    // Anything outside 0 to 8 gives an empty quoted literal rather than an error.
    for (int i : {-1, 9, 1000}) {
        EXPECT_EQ(GetAlign(i), "''") << i;
        EXPECT_EQ(GetVAlign(i), "''") << i;
    }
}

TEST(PageHelpersTest, FileTypeByExactExtension) {
    // The result depends on the extension of the last path component, compared case-sensitively.
    // The POSIX rules read the backslash name as one component, which still ends in .swf.
    const std::tuple<const PathRules*, std::string, std::string> cases[] = {
        {&PathRules::Windows(), "D:\\clip.swf", "'1'"},
        {&PathRules::Windows(), "D:\\clip.SWF", "'0'"},
        {&PathRules::Windows(), "D:\\clip.Swf", "'0'"},
        {&PathRules::Windows(), "D:\\a.swf\\clip", "'0'"},
        {&PathRules::Windows(), "", "'0'"},
        {&PathRules::Windows(), "D:\\clip.swf.jpg", "'0'"},
        {&PathRules::Posix(), "/m/clip.swf", "'1'"},
        {&PathRules::Posix(), "/m.swf/clip", "'0'"},
        {&PathRules::Posix(), "C:\\m\\clip.swf", "'1'"},
    };
    for (const auto& [rules, name, expected] : cases) {
        EXPECT_EQ(CheckFileType(*rules, name), expected) << name;
    }
}

TEST(PageHelpersTest, HtmlColourSwapsRedAndBlue) {
    // The value holds red in its low byte and blue in its third, while the text is red, green,
    // blue: 255 gives FF0000, and 16711680, which is 0xFF0000, gives 0000FF.
    const std::pair<ColorValue, std::string> cases[] = {
        {16777215, "FFFFFF"},
        {8454143, "FFFF80"},
        {16758639, "6FB7FF"},
        {0, "000000"},
        {255, "FF0000"},
        {16711680, "0000FF"},
        {0x01FFFF80, "F8FF1F"},                          // seven digits: the same positions are taken
        {0x7FFFFFFF, "FFFF7F"},                          // eight digits
        {static_cast<ColorValue>(0xFF00000F), "C0C0C0"}, // the button face system colour
        {static_cast<ColorValue>(0x80000005), "FFFFFF"}, // the window system colour
        {static_cast<ColorValue>(0x80000001), "008080"}, // the desktop system colour
        {static_cast<ColorValue>(0xFF0000C8), "000000"}, // no such system colour
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(GetHTMLColor(value), expected) << value;
    }
}

TEST(PageHelpersTest, ReplaceAllScansLeftToRightOnce) {
    // Each tuple is text, pattern, replacement and result. An empty pattern leaves the text alone,
    // inserted text is not scanned again, and matches do not overlap, so aaa with aa replaced by b
    // gives ba.
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"C:\\a\\b", "\\", "\\\\", "C:\\\\a\\\\b"},
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"aa", "a", "aa", "aaaa"},
        {"aaa", "aa", "b", "ba"},
        {"", "a", "b", ""},
        {"\x83\x5C", "\\", "\\\\", "\x83\x5C\x5C"},
    };
    for (const auto& [text, pattern, replacement, expected] : cases) {
        EXPECT_EQ(ReplaceAll(text, pattern, replacement), expected) << text;
    }
}

TEST(PageHelpersTest, CopyAndPagePaths) {
    // The copy path is the folder, then data, then the one-based slot in brackets, then the
    // source's file name part; an empty source leaves nothing after the bracket.
    EXPECT_EQ(SlotCopyPath(PathRules::Windows(), "C:\\Wall\\", 3, "C:\\pics\\sea.jpg"), "C:\\Wall\\data\\[3]sea.jpg");
    EXPECT_EQ(SlotCopyPath(PathRules::Windows(), "C:\\Wall\\", 2, ""), "C:\\Wall\\data\\[2]");
    EXPECT_EQ(SlotCopyPath(PathRules::Posix(), "/w/", 1, "/pics/sea.jpg"), "/w/data/[1]sea.jpg");
    EXPECT_EQ(WallpaperPagePath(PathRules::Windows(), "C:\\Wall\\"), "C:\\Wall\\data\\Lumivane.htm");
    EXPECT_EQ(WallpaperPagePath(PathRules::Posix(), "/w/"), "/w/data/Lumivane.htm");
}

TEST(WallpaperPageFileTest, WritesTheWholePageAndReplacesAnEarlierOne) {
    TempDir dir;
    // The test makes the data folder itself, because writing to a path creates only the file, as
    // the next test shows.
    std::filesystem::create_directory(dir.path() / "data");
    const PageContext context = PosixContext(dir.folder());
    const std::string path = WallpaperPagePath(PathRules::Posix(), dir.folder());
    const WallpaperSettings three = ThreeSlots("/");
    // Writing to a path must give exactly the sink bytes. The second write, of a one-slot page,
    // must replace the whole file, so no bytes of the three-slot page remain.
    WriteWallpaperPage(three, context, path);
    EXPECT_EQ(dir.read("data/Lumivane.htm"), PageBytes(three, context));

    WallpaperSettings one;
    OnlySlot(one, 2);
    WriteWallpaperPage(one, context, path);
    EXPECT_EQ(dir.read("data/Lumivane.htm"), PageBytes(one, context));
}

TEST(WallpaperPageFileTest, MissingDataFolderRaisesCannotCreate) {
    TempDir dir;
    const std::string path = WallpaperPagePath(PathRules::Posix(), dir.folder());
    try {
        WriteWallpaperPage(ThreeSlots("/"), PosixContext(dir.folder()), path);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The message contains the full page path that could not be created.
        EXPECT_EQ(std::string(error.what()), "ファイル " + path + " を作成できません");
    }
}

TEST(WallpaperPageFileTest, SinkErrorPassesThrough) {
    // A sink that throws on its first write shows that WriteWallpaperPage lets the sink's Error
    // propagate unchanged in type.
    class FailingSink : public ByteSink {
    public:
        void write(std::string_view) override { throw Error("disk full"); }
    } sink;
    EXPECT_THROW(WriteWallpaperPage(ThreeSlots("/"), PosixContext(), sink), Error);
}

} // namespace
} // namespace lumivane
