/*
 * Generates the wallpaper HTML page. Its head holds margin-free styles and a script with one array
 * entry per slot for the copy path, size, alignment and file type. The script picks a slot index
 * from the current hour using the band boundaries. The body writes one table the size of the
 * screen or work area, holding the chosen image or Flash object. Count() reloads the page at the
 * top of each hour, so the choice is made again. BuildWallpaperPageLines produces the lines; both
 * WriteWallpaperPage overloads join them with CR LF, and the path overload writes the result
 * through WriteFileAtomically.
 */
#include "lumivane/WallpaperPage.h"

#include <algorithm>
#include <cstdio>

#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"
#include "lumivane/IniTavo.h"

namespace lumivane {

namespace {

// FormatText fills in the path where %s stands.
constexpr const char* kCannotCreate = "ファイル %s を作成できません";
constexpr const char* kFlashCabinet = "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";
constexpr const char* kFlashPluginPage = "http://www.macromedia.com/go/getflashplayer";

// "壁紙" in the code page of the rules: Shift-JIS on Windows, UTF-8 elsewhere.
const char* WallpaperWord(const PathRules& rules) {
    return rules.isWindows() ? "\x95\xC7\x8E\x86" : "壁紙";
}

// Windows' default system colours (colour values, red in the low byte), indexed by COLOR_* number.
constexpr std::array<ColorValue, 31> kSystemColors = {
    0xC0C0C0, // 0 scroll bar
    0x808000, // 1 desktop (teal)
    0x800000, // 2 active caption (navy)
    0x808080, // 3 inactive caption
    0xC0C0C0, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC0C0C0, // 10 active border
    0xC0C0C0, // 11 inactive border
    0x808080, // 12 application workspace
    0x800000, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC0C0C0, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC0C0C0, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x000000, // 21 3D dark shadow
    0xDFDFDF, // 22 3D light
    0x000000, // 23 tooltip text
    0xE1FFFF, // 24 tooltip background
    0x000000, // 25 (no colour)
    0x800000, // 26 hot-tracked item
    0xD08410, // 27 active caption gradient
    0xB5B5B5, // 28 inactive caption gradient
    0x800000, // 29 menu highlight
    0xC0C0C0, // 30 menu bar
};

// The copy's path as a URL path: the browser must not read these bytes as anything but a name.
std::string PercentEncodeForPage(const std::string& path) {
    // Encodes control bytes, DEL, and the characters that would end the quoted attribute, start a
    // fragment or query, escape, or open a tag. Bytes 0x80 and above pass through, so UTF-8 names
    // keep their bytes: a/b#1.png becomes a/b%231.png.
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        const bool encode = b <= 0x1F || b == 0x7F || c == '"' || c == '#' || c == '%' || c == '&' || c == '<' ||
                            c == '>' || c == '?' || c == '\\';
        if (encode) {
            out += '%';
            // High nibble first, then low nibble: '#' (0x23) gives %23 and a tab (0x09) gives %09.
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string ScriptLiteral(const std::string& text) {
    // Backslashes are doubled before quotes are escaped. The other order would double the
    // backslash just added for each quote: it's would become it\\'s, which ends the script string
    // early.
    return "'" + ReplaceAll(ReplaceAll(text, "\\", "\\\\"), "'", "\\'") + "'";
}

// Joins exactly kSlotCount elements, e.g. sizeXArray=new Array('','640','','','');
std::string ArrayLine(const char* name, const std::array<std::string, kSlotCount>& elements) {
    std::string line = std::string(name) + "=new Array(";
    for (int i = 0; i < kSlotCount; ++i) {
        if (i > 0) {
            line += ',';
        }
        line += elements[i];
    }
    return line + ");";
}

// The slot index (slot number - 1) of band k. A band without a usable slot number, which only a
// hand-edited settings file can cause, shows slot 1 so that the script stays valid.
int32_t BandMode(const WallpaperSettings& settings, int k) {
    int32_t slot = 0;
    if (k < 0 || k >= kSlotCount || !TryStrToInt(settings.bands[k].slotNumber, slot)) {
        return 0;
    }
    // The slot number minus one, worked in unsigned arithmetic: "3" gives index 2.
    return static_cast<int32_t>(static_cast<uint32_t>(slot) - 1u);
}

} // namespace

std::string WallpaperPagePath(const PathRules& rules, const std::string& executableFolder) {
    return executableFolder + "data" + rules.separator() + "Lumivane.htm";
}

std::string SlotCopyPath(const PathRules& rules, const std::string& executableFolder, int slot,
                         const std::string& fileName) {
    // Folder /opt/lv/, slot 2 and pics/sun.jpg give /opt/lv/data/[2]sun.jpg. The [N] prefix keeps
    // equal file names from different slots apart.
    return executableFolder + "data" + rules.separator() + "[" + MakeItAString(slot) + "]" +
           rules.fileNamePart(fileName);
}

std::string GetAlign(int32_t position) {
    // The range check guards the table index; the table entries already carry their quotes.
    return position >= 0 && position <= 8 ? kHorizontalAlignTexts[position] : "''";
}

std::string GetVAlign(int32_t position) {
    return position >= 0 && position <= 8 ? kVerticalAlignTexts[position] : "''";
}

std::string CheckFileType(const PathRules& rules, const std::string& fileName) {
    // Only a lower-case .swf counts as Flash. ShowImg compares the quoted '0' with 0, which is
    // equal in script, so every other file is written as an image.
    return rules.extension(fileName) == ".swf" ? "'1'" : "'0'";
}

std::string GetHTMLColor(ColorValue color) {
    uint32_t value = static_cast<uint32_t>(color);
    // A negative value is a system colour. Its low byte picks a table entry, and an index past 30
    // gives black.
    if (color < 0) {
        const uint32_t index = value & 0xFF;
        value = index < kSystemColors.size() ? static_cast<uint32_t>(kSystemColors[index]) : 0;
    }
    char hex[16];
    // Red 0x0000FF prints as 0000FF, and the reordering below turns it into FF0000 for the page.
    std::snprintf(hex, sizeof hex, "%06X", value);
    // The digits read blue, green, red; a value wider than 24 bits has more than six, and the
    // same character positions are taken all the same.
    const std::string digits(hex);
    return digits.substr(4, 2) + digits.substr(2, 2) + digits.substr(0, 2);
}

std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
    // An empty pattern would match at every position and never advance, so the text is returned
    // unchanged.
    if (pattern.empty()) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t found = text.find(pattern, pos);
        if (found == std::string::npos) {
            break;
        }
        out.append(text, pos, found - pos);
        out += replacement;
        // The search resumes after the inserted replacement, so that text is never rescanned:
        // replacing a with aa in aa gives aaaa.
        pos = found + pattern.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::vector<std::string> BuildWallpaperPageLines(const WallpaperSettings& settings, const PageContext& context) {
    const PathRules& rules = *context.rules;

    std::array<std::string, kSlotCount> fileNames, sizesX, sizesY, aligns, valigns, fileTypes;
    for (int i = 0; i < kSlotCount; ++i) {
        const ImageSlot& slot = settings.slots[i];
        std::string copy = SlotCopyPath(rules, context.executableFolder, i + 1, slot.fileName);
        // Only non-Windows paths are percent-encoded. Windows paths go into the page as they are,
        // apart from the escaping in ScriptLiteral.
        if (!rules.isWindows()) {
            copy = PercentEncodeForPage(copy);
        }
        // Each of the five slots gets an entry, enabled or not, so an array index always equals
        // slot number minus one.
        fileNames[i] = ScriptLiteral(copy);
        sizesX[i] = ScriptLiteral(slot.sizeX);
        sizesY[i] = ScriptLiteral(slot.sizeY);
        aligns[i] = GetAlign(slot.position);
        valigns[i] = GetVAlign(slot.position);
        fileTypes[i] = CheckFileType(rules, slot.fileName);
    }
    const std::string background = GetHTMLColor(settings.backgroundColor);
    // With notUseTaskbar the table takes the work area's right and bottom edges as its size;
    // otherwise it takes the primary screen's full size.
    const int32_t width = settings.notUseTaskbar ? context.workArea.right : context.screen.width;
    const int32_t height = settings.notUseTaskbar ? context.workArea.bottom : context.screen.height;
    // Only one to five bands exist; a count outside that comes from a hand-edited file.
    const int n = std::clamp<int32_t>(settings.enabledCount, 1, kSlotCount);
    const auto& s = settings.splitters;

    const std::string sizeXAttribute = "if(sizeXArray[val]!=''){document.write('width=\"'+sizeXArray[val]+'\" ');}";
    const std::string sizeYAttribute = "if(sizeYArray[val]!=''){document.write('height=\"'+sizeYArray[val]+'\" ');}";

    std::vector<std::string> lines = {
        "<html>",
        "<head>",
        std::string("<title>Lumivane") + WallpaperWord(rules) + "</title>",
        "<style type=\"text/css\">",
        "<!--",
    };
    for (const char* selector : {"table{", "body{", "tr{", "td{"}) {
        lines.push_back(selector);
        for (const char* rule : {"margin-left:0;", "margin-top:0;", "padding-top:0;", "padding-left:0;"}) {
            lines.push_back(std::string("\t") + rule);
        }
        if (std::string(selector) == "table{") {
            lines.push_back("\tborder-collapse:collapse;");
        }
        lines.push_back("\t}");
    }
    // The last band's slot is written as the default mode, and the hour tests that follow can only
    // replace it with an earlier band.
    lines.insert(lines.end(), {
                                  "-->",
                                  "</style>",
                                  "<script language=\"JavaScript\">",
                                  "<!--",
                                  "hour=0;min=0;sec=0;mode=0;today=new Date();",
                                  ArrayLine("filenameArray", fileNames),
                                  ArrayLine("sizeXArray", sizesX),
                                  ArrayLine("sizeYArray", sizesY),
                                  ArrayLine("alignArray", aligns),
                                  ArrayLine("valignArray", valigns),
                                  ArrayLine("filetypeArray", fileTypes),
                                  "",
                                  "mode=" + MakeItAString(BandMode(settings, n - 1)) + ";",
                              });
    // The tests run from band n-2 down to 0, so the last test that passes is the earliest band
    // whose boundary exceeds the hour. With n = 3 and boundaries 6 and 18, hour 4 passes both
    // tests and gives band 0, hour 10 gives band 1, and hour 20 keeps band 2.
    for (int k = n - 2; k >= 0; --k) {
        lines.push_back("if(today.getHours()<" + MakeItAString(s[k]) +
                        "){mode=" + MakeItAString(BandMode(settings, k)) + ";}");
    }
    // Count() runs once a second from the body's onLoad timer. ShowImg writes an img tag for file
    // type 0 and an object with an embed otherwise. Width and height attributes are written only
    // when the slot's size text is non-empty.
    lines.insert(lines.end(),
                 {
                     "",
                     "function Count(){",
                     "\ttoday=new Date();",
                     "\thour=today.getHours();",
                     "\tmin=today.getMinutes();",
                     "\tsec=today.getSeconds();",
                     "\tif((min==0)&&(sec==0)){location.reload(true);}",
                     "\t}",
                     "function ShowImg(val){",
                     "\tif(filetypeArray[val]==0){",
                     "\t\tdocument.write('<img src=\"'+filenameArray[val]+'\" ');",
                     "\t\t" + sizeXAttribute,
                     "\t\t" + sizeYAttribute,
                     "\t\tdocument.write('>');",
                     "\t\t}else{",
                     "\t\tdocument.write('<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"')",
                     std::string("\t\tdocument.write('  codebase=\"") + kFlashCabinet + "#version=4,0,0,0\"')",
                     "\t\tdocument.write('  id=\"FlashObj\"')",
                     "\t\t" + sizeXAttribute,
                     "\t\t" + sizeYAttribute,
                     "           document.write('>')",
                     "\t\tdocument.write('  <param name=\"movie\" value=\"'+filenameArray[val]+'\">')",
                     "\t\tdocument.write('  <param name=\"quality\" value=\"high\">')",
                     "\t\tdocument.write('  <param name=\"bgcolor\" value=\"#" + background + "\">')",
                     "\t\tdocument.write('  <embed name=\"FlashObj\" src=\"'+filenameArray[val]+'\" quality=\"high\" "
                     "bgcolor=\"#" +
                         background + "\"')",
                     "\t\t" + sizeXAttribute,
                     "\t\t" + sizeYAttribute,
                     "\t\tdocument.write('    type=\"application/x-shockwave-flash\"')",
                     std::string("\t\tdocument.write('    pluginspage=\"") + kFlashPluginPage + "\">')",
                     "\t\tdocument.write('  </embed>')",
                     "\t\tdocument.write('</object>')",
                     "\t\t}",
                     "\t}",
                     "-->",
                     "</script>",
                     "</head>",
                     "<body onLoad=\"setInterval('Count()',1000)\">",
                     "<script language=\"JavaScript\">",
                     "<!--",
                     "document.write('<table width=\"" + MakeItAString(width) + "\" height=\"" + MakeItAString(height) +
                         "\" border=\"0\" frame=\"void\" bgcolor=\"#" + background + "\">');",
                     "document.write('<tr><td align=\"'+alignArray[mode]+'\" valign=\"'+valignArray[mode]+'\">');",
                     "ShowImg(mode);",
                     "document.write('</td></tr></table>');",
                     "-->",
                     "</script>",
                     "</body>",
                     "</html>",
                 });
    return lines;
}

// The whole page is built in memory and passed to the sink in a single write call.
void WriteWallpaperPage(const WallpaperSettings& settings, const PageContext& context, ByteSink& sink) {
    std::string bytes;
    for (const std::string& line : BuildWallpaperPageLines(settings, context)) {
        bytes += line;
        bytes += "\r\n";
    }
    sink.write(bytes);
}

void WriteWallpaperPage(const WallpaperSettings& settings, const PageContext& context, const std::string& path) {
    StringSink sink;
    WriteWallpaperPage(settings, context, sink);
    // The page is generated completely before the file is touched, so an error while building the
    // lines never reaches the disk.
    if (!WriteFileAtomically(path, sink.bytes())) {
        throw Error(FormatText(kCannotCreate, path));
    }
}

} // namespace lumivane
