#pragma once

#include <juce_core/juce_core.h>

/** The read-only vocabulary every part shares: colour palette, category lists,
    line tags, factory-file tables and firmware file extensions. Built during
    static initialisation; never changed. */

/** 32 colour texts "0xffRRGGBB"; colour number n (1..32) is entry n - 1, 0 is no colour. */
extern const juce::StringArray g_colourPalette;

/** The one lookup of a stored colour number, as ARGB (0xffRRGGBB): colour
    numbers come from files and the instrument, so 0 and anything above 32 mean
    no colour (0, transparent). The views draw it through colourForNumber. */
juce::uint32 colourArgbForNumber (int colourNumber);
bool hasColour (int colourNumber);

extern const juce::StringArray g_tarqaSingleCategories;   // 19 entries, stored as index
extern const juce::StringArray g_tarqaMultiCategories;    // 36 entries, stored as index
extern const juce::StringArray g_mordaCategories;         // 20 entries, stored as text

/** Mordatrone list when morda, else the multi list when multi, else the single list. */
const juce::StringArray& getCategoryList (bool multi, bool morda);

extern const char* const g_tarqaLineTag;   // "TARQATRONE"
extern const char* const g_mordaLineTag;   // "MORDATRONE"

/** One factory file compiled into the program. */
struct FactoryFileRecord
{
    juce::String fileName;
    const void* data = nullptr;
    int size = 0;
    juce::String md5;   // 32 lowercase hex digits of exactly these bytes
};

/** The bytes of a factory file compiled into the program, found by its file
    name; null with size 0 when the build holds no such file. The tables below
    take their data from here. */
const void* findEmbeddedFactoryFile (const juce::String& fileName, int& size);

/** The MD5 (32 lowercase hex digits) of those bytes, worked out when the
    program was built; null when the build holds no such file. */
const char* findEmbeddedFactoryDigest (const juce::String& fileName);

extern const std::vector<FactoryFileRecord>& g_tarqaFactoryBanks;     // 18, Tarqatrone Patch/Packs
extern const std::vector<FactoryFileRecord>& g_tarqaFactoryBackups;   // 4, Tarqatrone Backup
extern const std::vector<FactoryFileRecord>& g_mordaFactoryBanks;     // 14, Mordatrone Patch/Packs
extern const std::vector<FactoryFileRecord>& g_mordaFactoryBackups;   // 2, Mordatrone Backup

/** The md5 texts of the 18 Tarqatrone factory bank records, nothing else. */
extern const juce::StringArray& g_tarqaFactoryDigests;

/** True when md5Hex equals one factory bank digest, case-sensitively; never
    for an empty text (a record without content has no digest). */
bool isFactoryDigest (const juce::String& md5Hex);

extern const juce::StringArray g_firmwareExtensions;        // {"dat"}
extern const juce::StringArray g_mordaFirmwareExtensions;   // {"firmware", "system"}
