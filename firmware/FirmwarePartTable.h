#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** One row of the table of known firmware parts: where the part goes in the
    unit's flash and how large it may be. */
struct FirmwarePartInfo
{
    const char* name;
    juce::uint32 flashAddress;
    juce::uint32 maxSize;   // bytes
};

constexpr int firmwarePartCount = 35;

/** Every part a package may carry, looked up by exact, case-sensitive name
    (first match wins). */
extern const FirmwarePartInfo firmwarePartTable[firmwarePartCount];

/** The chip a part is written to, as the USB burn protocol tells them apart.
    The sub board and the keybed board are the two small controller boards
    of a first-line unit; which chip they carry the unit reports itself. */
enum ChipGroup
{
    chipGroupNone = 0,          // main board parts
    chipGroupSubStm32 = 1,      // sub board code, STM32 chip
    chipGroupKeybedStm32 = 2,   // keybed board code, STM32F030 chip
    chipGroupK9s = 3,           // the "K9_s" family
    chipGroupSubGd32 = 4,       // sub board code, GD32 chip (also "GD1 code")
    chipGroupKeybedGd32 = 5,    // keybed board code, GD32F330 chip
    chipGroupFpga = 6,
    chipGroupGd2 = 7
};

/** Row index 0..34 of the part named exactly name, or -1. */
int findFirmwarePart (const std::string& name);

/** The flash address and chip group of a part; both 0 for a name that is
    not in the table. */
struct FlashTarget
{
    juce::uint32 flashAddress = 0;
    int chipGroup = chipGroupNone;
};

/** The USB burn asks this for each part: a result of its own, which no
    other thread's lookup can overwrite. */
FlashTarget flashTargetFor (const std::string& name);

/** What the last selectFlashTarget found, kept until its next call. The burn
    reads neither: it takes flashTargetFor's result. */
extern juce::uint32 currentFlashAddress;
extern int currentChipGroup;

/** The same lookup, with its result left in currentFlashAddress and
    currentChipGroup (both 0 for a name not in the table). */
void selectFlashTarget (const std::string& name);
