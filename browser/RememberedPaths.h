#pragma once

#include "banks/files/SettingsStore.h"
#include "browser/LocationRecord.h"

/** The settings that remember each pane's last bank file per file location
    kind: one table, read when a pane starts and written when it opens a file. */
namespace RememberedPaths
{
    struct Setting
    {
        juce::String (*get)();
        void (*set) (const juce::String&);
    };

    /** The left or right pane's setting for a file location kind; null for other kinds. */
    inline const Setting* settingFor (int kind, bool left)
    {
        static const Setting settings[4][2] {
            { { getLastLocalPathR, setLastLocalPathR },           { getLastLocalPathL, setLastLocalPathL } },
            { { getLastLocalPathMR, setLastLocalPathMR },         { getLastLocalPathML, setLastLocalPathML } },
            { { getLastLocalPathRMorda, setLastLocalPathRMorda }, { getLastLocalPathLMorda, setLastLocalPathLMorda } },
            { { getLastLocalPathMRMorda, setLastLocalPathMRMorda }, { getLastLocalPathMLMorda, setLastLocalPathMLMorda } }
        };

        switch (kind)
        {
            case LocationRecord::tarqaSingleFile: return &settings[0][left ? 1 : 0];
            case LocationRecord::tarqaMultiFile:  return &settings[1][left ? 1 : 0];
            case LocationRecord::mordaSingleFile: return &settings[2][left ? 1 : 0];
            case LocationRecord::mordaMultiFile:  return &settings[3][left ? 1 : 0];
            default:                              return nullptr;
        }
    }
}
