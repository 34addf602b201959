#pragma once

#include "lumivane/IniTavo.h"
#include "lumivane/WallpaperSettings.h"

namespace lumivane {

constexpr const char* kSettingsFileName = "LumivaneSetting.ini";
constexpr const char* kSettingsSection = "Lumivane";

// Called when loading switches a slot on, after the model has run the row switch (slot 1..5).
class SlotSwitchListener {
public:
    virtual ~SlotSwitchListener() = default;
    virtual void slotSwitched(int slot, bool checked) = 0;
};

// The start-up of the window before loading: the first bar redraw with nothing enabled.
void PrepareForLoad(WallpaperSettings& settings);

// Reads the 46 keys in order into settings, switching enabled slots on one by one as a click does.
// A malformed colour throws lumivane::Error; the values read until then stay in settings.
void LoadSettings(const TIniTavo& ini, WallpaperSettings& settings, SlotSwitchListener* listener = nullptr);

// Writes the 46 keys in order. A failed write throws lumivane::Error; later keys are not written.
void SaveSettings(TIniTavo& ini, const WallpaperSettings& settings);

// The settings store as the window configures it: "LumivaneSetting.ini", ddApplication, fnNone.
TIniTavo MakeSettingsStore(IniTavoEnvironment env = IniTavoEnvironment::Native());

} // namespace lumivane
