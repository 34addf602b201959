/*
 * Reads and writes a WallpaperSettings in one section of a TIniTavo store, one key per field. Band
 * captions, band colours and the splitters are keyed from 0; the per-slot fields are keyed from 1
 * to kSlotCount. Position and effect pass through ListIndex in both directions. When loading, a
 * slot's enabled state changes only through SwitchSlot, and each change is reported to an optional
 * listener. MakeSettingsStore builds the store these functions take.
 */
#include "lumivane/SettingsFile.h"

#include <string>

#include "lumivane/BandLogic.h"

namespace lumivane {

namespace {

// Joins prefix and the decimal number, e.g. Key("chkPict.", 3) gives "chkPict.3".
std::string Key(const char* prefix, int number) {
    return prefix + MakeItAString(number);
}

// A list holds one of its nine items or nothing; nothing reads as -1.
int32_t ListIndex(int32_t value) {
    // Examples: 4 stays 4, while 9 and -5 both become -1.
    return value >= 0 && value <= 8 ? value : -1;
}

} // namespace

// Runs RedrawBandState on settings and nothing more.
void PrepareForLoad(WallpaperSettings& settings) {
    RedrawBandState(settings);
}

void LoadSettings(const TIniTavo& ini, WallpaperSettings& settings, SlotSwitchListener* listener) {
    const std::string section = kSettingsSection;

    settings.enabledCount = ini.ReadInteger(section, "intChkCount", 0);
    for (int k = 0; k < kSlotCount; ++k) {
        settings.bands[k].caption = ini.ReadString(section, Key("strPictCaption.", k), "");
    }
    for (int k = 0; k < kSlotCount; ++k) {
        settings.bands[k].color = ini.ReadHex(section, Key("colImgColor.", k), 0);
    }
    for (int j = 0; j < kSplitterCount; ++j) {
        // A missing splitter key falls back to its own index j.
        settings.splitters[j] = ini.ReadInteger(section, Key("intSplitter.", j), j);
    }

    // Setting a check box to a new state runs the row switch exactly as a click does.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Slot keys count from 1, so "chkPict.1" belongs to slots[0].
        const bool checked = ini.ReadBool(section, Key("chkPict.", slot), false);
        // Only a state that differs switches the slot, so loading the current state neither reruns
        // SwitchSlot nor notifies. The listener may be null.
        if (checked != settings.slots[slot - 1].enabled) {
            SwitchSlot(settings, slot, checked);
            if (listener) {
                listener->slotSwitched(slot, checked);
            }
        }
    }

    for (int slot = 1; slot <= kSlotCount; ++slot) {
        settings.slots[slot - 1].fileName = ini.ReadString(section, Key("edtFName.", slot), "");
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        settings.slots[slot - 1].sizeX = ini.ReadString(section, Key("edtSizeX.", slot), "");
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        settings.slots[slot - 1].sizeY = ini.ReadString(section, Key("edtSizeY.", slot), "");
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // A missing key reads as item 0; a stored 12 becomes -1, meaning no item.
        settings.slots[slot - 1].position = ListIndex(ini.ReadInteger(section, Key("cmbPosition.", slot), 0));
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        settings.slots[slot - 1].effect = ListIndex(ini.ReadInteger(section, Key("cmbEffect.", slot), 0));
    }
    settings.backgroundColor = ini.ReadHex(section, "pnlBGround", 16777215);
}

// Writes the check boxes directly, without SwitchSlot, in the same key order as LoadSettings.
void SaveSettings(TIniTavo& ini, const WallpaperSettings& settings) {
    const std::string section = kSettingsSection;

    ini.WriteInteger(section, "intChkCount", settings.enabledCount);
    for (int k = 0; k < kSlotCount; ++k) {
        ini.WriteString(section, Key("strPictCaption.", k), settings.bands[k].caption);
    }
    for (int k = 0; k < kSlotCount; ++k) {
        ini.WriteHex(section, Key("colImgColor.", k), settings.bands[k].color);
    }
    for (int j = 0; j < kSplitterCount; ++j) {
        ini.WriteInteger(section, Key("intSplitter.", j), settings.splitters[j]);
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ini.WriteBool(section, Key("chkPict.", slot), settings.slots[slot - 1].enabled);
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ini.WriteString(section, Key("edtFName.", slot), settings.slots[slot - 1].fileName);
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ini.WriteString(section, Key("edtSizeX.", slot), settings.slots[slot - 1].sizeX);
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ini.WriteString(section, Key("edtSizeY.", slot), settings.slots[slot - 1].sizeY);
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // An out-of-range index held in memory is saved as -1.
        ini.WriteInteger(section, Key("cmbPosition.", slot), ListIndex(settings.slots[slot - 1].position));
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        ini.WriteInteger(section, Key("cmbEffect.", slot), ListIndex(settings.slots[slot - 1].effect));
    }
    ini.WriteHex(section, "pnlBGround", settings.backgroundColor);
}

// Sets the file name, folder and fence before calling Loaded, then returns the store by value; env
// is moved in.
TIniTavo MakeSettingsStore(IniTavoEnvironment env) {
    TIniTavo store(std::move(env));
    store.SetFileName(kSettingsFileName);
    store.SetDefaultDir(TIniTavoDefaultDir::ddApplication);
    store.SetFence(TIniTavoFence::fnNone);
    store.Loaded();
    return store;
}

} // namespace lumivane
