/*
 * Holds the table of known firmware parts with their flash address and size limit, and looks parts
 * up by exact name. flashTargetFor adds a chip group, chosen by the first rule text found in the
 * name, and returns both as a value. selectFlashTarget runs the same lookup but leaves its result
 * in the two globals currentFlashAddress and currentChipGroup, which stay set until its next call.
 */
#include "FirmwarePartTable.h"

// findFirmwarePart scans from row 0, so if a name were listed twice only its first row would
// count; several parts share a flash address, such as "stm32 code" and "gd32 code".
const FirmwarePartInfo firmwarePartTable[firmwarePartCount] = {
    { "K9 code",            0x40020000, 0x1E0000 },
    { "K9 voice",           0x40200000, 0x5000000 },
    { "K9 Reserve1",        0x479C0000, 0x100000 },
    { "K9 Reserve2",        0x47AC0000, 0x100000 },
    { "K9 Reserve3",        0x47BC0000, 0x100000 },
    { "K9 selfcheck",       0x47CC0000, 0x132000 },
    { "K9 system",          0x47E00000, 0x20000 },
    { "K9 patch",           0x47F00000, 0xA5400 },
    { "K9 patch(5)",        0x47E80000, 0x14A800 },
    { "stm32 code",         0x08010000, 0x100000 },
    { "gd32 code",          0x08010000, 0x100000 },
    { "stm32F030 code",     0x08002800, 0xD800 },
    { "gd32F330 code",      0x08002800, 0xD800 },
    { "Z-K9 bootloader",    0x40000000, 0x20000 },
    { "K9_s code",          0x40020000, 0x1E0000 },
    { "K9_s voice",         0x40200000, 0x5000000 },
    { "K9_s Reserve1",      0x479C0000, 0x100000 },
    { "K9_s Reserve2",      0x47AC0000, 0x100000 },
    { "K9_s selfcheck",     0x47CC0000, 0x132000 },
    { "Z-K9_s bootloader",  0x40000000, 0x20000 },
    { "K9_2c Reserve1",     0x42600000, 0x100000 },
    { "K9_2c Reserve2",     0x42700000, 0x100000 },
    { "K9_2c Reserve3",     0x42800000, 0x100000 },
    { "K9_2c selfcheck",    0x42900000, 0x132000 },
    { "K9_2c system",       0x42A40000, 0x20000 },
    { "K9_2c patch",        0x42200000, 0x200000 },
    { "K9_5z patch",        0x472C0000, 0x300000 },
    { "K9_5z multi patch",  0x401E0000, 0x20000 },
    { "K9_5z lower patch",  0x475C0000, 0x200000 },
    { "K9_5z upper patch",  0x477C0000, 0x200000 },
    { "FPGA",               0x00000000, 0x200000 },
    { "GD1 code",           0x08020000, 0x100000 },
    { "GD2 code",           0x08020000, 0x100000 },
    { "GD2 spi flash wave", 0x00000000, 0x100000 },
    { "GD2 spi flash boot", 0x00100000, 0x800000 },
};

juce::uint32 currentFlashAddress = 0;
int currentChipGroup = chipGroupNone;

int findFirmwarePart (const std::string& name)
{
    for (int row = 0; row < firmwarePartCount; ++row)
        if (name == firmwarePartTable[row].name)
            return row;

    return -1;
}

FlashTarget flashTargetFor (const std::string& name)
{
    const auto row = findFirmwarePart (name);

    // An unknown name gets address 0 and chipGroupNone, the same result as a default FlashTarget.
    if (row < 0)
        return {};

    // The group follows from the first of these texts the name holds. No
    // known part's name holds two of them ("gd32F330 code" does not hold
    // "gd32 code"), so each sorts alike in any order.
    static const struct { const char* text; int group; } rules[] = {
        { "stm32 code", chipGroupSubStm32 },
        { "gd32 code", chipGroupSubGd32 },
        { "stm32F030", chipGroupKeybedStm32 },
        { "gd32F330", chipGroupKeybedGd32 },
        { "K9_s", chipGroupK9s },
        { "FPGA", chipGroupFpga },
        { "GD1 code", chipGroupSubGd32 },
        { "GD2 code", chipGroupGd2 },
        { "GD2 spi flash wave", chipGroupGd2 },
        { "GD2 spi flash boot", chipGroupGd2 },
    };

    // A name in the table that holds none of the rule texts, such as "K9 code", keeps
    // chipGroupNone with its table address.
    FlashTarget target;
    target.flashAddress = firmwarePartTable[row].flashAddress;

    for (const auto& rule : rules)
    {
        // A plain substring test: "K9_s voice" holds "K9_s" and gets chipGroupK9s.
        if (name.find (rule.text) != std::string::npos)
        {
            target.chipGroup = rule.group;
            break;
        }
    }

    return target;
}

void selectFlashTarget (const std::string& name)
{
    // Reset first so that the globals are 0 while the lookup runs.
    currentFlashAddress = 0;
    currentChipGroup = chipGroupNone;

    const auto target = flashTargetFor (name);
    currentFlashAddress = target.flashAddress;
    currentChipGroup = target.chipGroup;
}
