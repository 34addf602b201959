/*
 * Runs the Apply build in a fixed order. It deletes the copies listed by the previous build and
 * copies each enabled slot's file into the data folder, recording it in the list store. It then
 * applies each slot's effect to BMP and JPEG copies in place, writes the page and installs it as
 * the desktop background. Each step first sends a status text through the host. The Apply button
 * is disabled at the start and enabled again on every exit, thrown errors included. The list store
 * carries state between builds: the Files entries one build writes are what the next build
 * deletes.
 */
#include "lumivane/BuildWallpaper.h"

#include <algorithm>
#include <string>

#include "lumivane/Bitmap.h"
#include "lumivane/BmpCodec.h"
#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"
#include "lumivane/ImageEffects.h"
#include "lumivane/JpegCodec.h"
#include "lumivane/WallpaperPage.h"

namespace lumivane {

namespace {

constexpr const char* kFilesSection = "Files";

constexpr const char* kNoSlotSelected = "エラー：画像が選択されていません";
constexpr const char* kRemovingText = "前回の壁紙ファイルを消去しています...";
constexpr const char* kCopyingText = "必要なファイルをコピーしています...";
constexpr const char* kEffectsText = "画像にエフェクトを加えています...";
constexpr const char* kPageText = "ソースコードを作成しています...";
constexpr const char* kInstallText = "Windowsに設定しています...";
constexpr const char* kDoneText = "設定完了";

// Indexed by slot - 1, so slot must be 1..5. The missing-file message shows the slot number as a
// full-width digit.
constexpr const char* kFullWidthDigits[] = {"１", "２", "３", "４", "５"};

std::string MissingFileText(int slot, const std::string& fileName) {
    return std::string("エラー：画像") + kFullWidthDigits[slot - 1] + "(" + fileName + ")が存在しません";
}

// Only A-Z are folded to lower case; every other byte, multibyte characters included, must match
// exactly. Strings of different length never compare equal.
bool SameAscii(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Files.ini is a plain file anyone can edit, and its entries decide what gets deleted: only a file
// directly inside the data folder is ever removed.
bool IsCopyInDataFolder(const PathRules& rules, const std::string& dataFolder, const std::string& path) {
    const std::string folder = rules.folderPart(path);
    const std::string name = rules.fileNamePart(path);
    // Rejects entries whose name part is empty or names the folder itself or its parent. Such
    // entries could otherwise pass the folder comparison below.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // On Windows the folder part is compared ignoring ASCII case; elsewhere it must match byte for
    // byte.
    return rules.isWindows() ? SameAscii(folder, dataFolder) : folder == dataFolder;
}

// Count comes from a file that may have been edited by hand; entries cannot outnumber its lines, so
// looking further only burns time (a count of two billion would freeze the build).
int32_t EntriesWorthReading(int32_t count, const std::string& listPath) {
    std::string bytes;
    if (!ReadWholeFile(listPath, bytes)) {
        // Without a readable list file, at most one entry is tried. A count of zero or less still
        // reads none.
        return std::min<int32_t>(count, 1);
    }
    // Lines are the newline count plus one, so a last line without a newline still counts: three
    // newlines allow up to four entries.
    const auto lines = static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    return static_cast<int32_t>(std::min<int64_t>(count, lines));
}

void RemovePreviousCopies(const BuildContext& context, TIniTavo& list, BuildHost& host) {
    host.setStatusText(kRemovingText, true);
    // Count defaults to 1 when the list has no such key.
    const int32_t count = EntriesWorthReading(list.ReadInteger(kFilesSection, "Count", 1), list.Path());
    const std::string dataFolder = context.executableFolder + "data" + context.rules->separator();
    // Ends with the separator, the same form SlotCopyPath puts in front of each copy's name.
    for (int32_t k = 1; k <= count; ++k) {
        const std::string path = list.ReadString(kFilesSection, "FIle" + MakeItAString(k), "");
        // Entries that are empty or point outside the data folder are skipped without any report.
        if (IsCopyInDataFolder(*context.rules, dataFolder, path)) {
            DeleteFileAt(path);
        }
    }
}

// False when the build ended at a missing file.
bool CopySlotFiles(const WallpaperSettings& settings, const BuildContext& context, TIniTavo& list, BuildHost& host) {
    host.setStatusText(kCopyingText, true);
    // Numbers the list entries 1..n consecutively, so disabled slots leave no gaps: with only
    // slots 1 and 3 enabled, the list gets File1 and File2.
    int32_t copied = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const ImageSlot& entry = settings.slots[slot - 1];
        if (!entry.enabled) {
            continue;
        }
        // A missing enabled file ends the whole build here. Earlier slots have already been copied
        // and listed, while Count still holds the previous build's value.
        if (!FileExists(entry.fileName)) {
            host.setStatusText(MissingFileText(slot, entry.fileName), false);
            // This path returns false instead of throwing, so it has to enable Apply again itself.
            host.setApplyEnabled(true);
            host.beep();
            return false;
        }
        ++copied;
        const std::string destination = SlotCopyPath(*context.rules, context.executableFolder, slot, entry.fileName);
        // A failed copy is only reported to the host. The destination is still listed below, so
        // the next build will try to delete it.
        try {
            CopyFileReplacing(entry.fileName, destination,
                              [&host](uint64_t done, uint64_t total) { return host.copyProgress(done, total); });
        } catch (const Error& error) {
            host.reportCopyError(error.what());
        }
        list.WriteString(kFilesSection, "File" + MakeItAString(copied), destination);
    }
    // Written after the loop, so Count equals the number of entries this build wrote.
    list.WriteInteger(kFilesSection, "Count", copied);
    return true;
}

void RunSlotEffect(WorkBitmap& image, int32_t effect) {
    // The handle moves out to the effect and the effect's result is attached back, so image holds
    // the processed pixels when it is saved.
    image.Attach(ApplyImageEffect(image.Detach(), effect));
}

void ProcessSlotImages(const WallpaperSettings& settings, const BuildContext& context, BuildHost& host) {
    // One bitmap object serves every slot in turn.
    WorkBitmap image;
    host.setStatusText(kEffectsText, true);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const ImageSlot& entry = settings.slots[slot - 1];
        if (!entry.enabled) {
            continue;
        }
        // The extension test is case-sensitive on purpose: only these four spellings are processed.
        const std::string extension = context.rules->extension(entry.fileName);
        const std::string copy = SlotCopyPath(*context.rules, context.executableFolder, slot, entry.fileName);
        // Any other extension, or another capitalisation such as .Bmp, leaves the copy exactly as
        // it was copied.
        if (extension == ".bmp" || extension == ".BMP") {
            LoadBitmapFromFile(image, copy);
            RunSlotEffect(image, entry.effect);
            SaveBitmapToFile(image, copy);
        } else if (extension == ".jpg" || extension == ".JPG") {
            LoadJpegIntoBitmap(image, copy);
            RunSlotEffect(image, entry.effect);
            // Saving overwrites the copy in the data folder, never the user's original file.
            SaveBitmapAsJpeg(image, copy, 100, true);
        }
    }
}

} // namespace

void BuildWallpaper(const WallpaperSettings& settings, const BuildContext& context, TIniTavo& iniTavoPict,
                    BuildHost& host) {
    // Read before any step runs, so the page is sized by the work area as it was when Apply was
    // pressed.
    const Rect workArea = host.workArea();
    host.setApplyEnabled(false);
    // Only enabledCount is checked here; the per-slot enabled flags are read by the later steps.
    if (settings.enabledCount == 0) {
        host.beep();
        host.setStatusText(kNoSlotSelected, false);
        host.setApplyEnabled(true);
        return;
    }
    try {
        RemovePreviousCopies(context, iniTavoPict, host);
        if (!CopySlotFiles(settings, context, iniTavoPict, host)) {
            // CopySlotFiles has already shown the error, beeped and enabled Apply again.
            return;
        }
        ProcessSlotImages(settings, context, host);

        host.setStatusText(kPageText, true);
        const PageContext page{context.rules, context.executableFolder, workArea, host.screenSize()};
        const std::string pagePath = WallpaperPagePath(*context.rules, context.executableFolder);
        WriteWallpaperPage(settings, page, pagePath);

        host.setStatusText(kInstallText, true);
        host.setWallPaper("");
        host.setWallPaper(pagePath);
    } catch (...) {
        host.setApplyEnabled(true);
        throw;
    }
    host.setApplyEnabled(true);
    host.setStatusText(kDoneText, false);
}

// The file name, folder and double-quote fencing are all set before Loaded() is called, so loading
// sees the final configuration.
TIniTavo MakeCopiedFileListStore(IniTavoEnvironment env) {
    TIniTavo store(std::move(env));
    store.SetFileName("Files.ini");
    store.SetDefaultDir(TIniTavoDefaultDir::ddApplication);
    store.SetFence(TIniTavoFence::fnDoubleQuote);
    store.Loaded();
    return store;
}

} // namespace lumivane
