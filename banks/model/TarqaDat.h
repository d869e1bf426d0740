#pragma once

#include "banks/model/BankDatBase.h"
#include "banks/model/LineRecord.h"
#include "banks/model/PatchExtension.h"
#include "banks/model/PatchSlots.h"

#include <juce_core/juce_core.h>
#include <vector>

class CheckedZip;

/** A single bank held in memory (bank files, the clipboard, template and
    backup banks), for both instrument lines. About one megabyte: allocate on
    the heap. */
class TarqaDat : public BankDatBase
{
public:
    TarqaDat();
    ~TarqaDat() override;

    BankInfo getBankInfo() const override;

    void setPatchColour (std::set<int> slots, int colour) override;
    int setPatchName (int slot, juce::String name) override;
    int setPatchDesigner (int slot, juce::String designer) override;
    int setPatchCategory (int slot, std::string category) override;
    juce::String getPatchName (int slot) override;
    std::string getPatchCategory (int slot) override;
    uint16_t getPatchColour (int slot) override;
    juce::String getPatchDesigner (int slot) override;
    int getMordaPatchData (int slot, void* out) override;
    int getTarqaPatchData (int slot, void* out) override;
    int setMordaPatchData (int slot, const void* data, int length) override;
    int setTarqaPatchData (int slot, const void* data, int length) override;
    void insertPatches (int target, juce::SparseSet<int> selection) override;
    void swapPatches (int target, juce::SparseSet<int> selection) override;
    bool isFactory() override;
    int save() override;

    /** Empties both slot arrays, sets the path and reads the file of the current line. */
    int load (juce::String path);

    /** Writes the current line's file format; true when the file was written. */
    bool saveToFile (juce::String path);

    // Tarqatrone zip form (entries under a prefix, so backups can nest banks).
    void addZipEntries (juce::ZipFile::Builder& builder, juce::String prefix);
    /** checked: the archive whose entries are checked as they are read, if any (see readZipEntryLimited).
        folderEntries: the entries of the prefix's folder, when known (see lastEntryPerSlot). */
    int readZipEntries (juce::ZipFile& zip, juce::String prefix, CheckedZip* checked = nullptr,
                        const std::vector<int>* folderEntries = nullptr);

    // Mordatrone binary form.
    int writeMordaBank (juce::OutputStream& out);
    int readMordaBank (juce::InputStream& in);
    std::vector<uint8_t> getMordaRecord (int slot);

    uint32_t getPatchExtension (int slot, PatchExtension* out);
    uint32_t setPatchExtension (int slot, const PatchExtension* in);

    bool isFull();
    int countPatches();

    /** Copies slot `from` of source into slot `to` of this bank on the current
        line: the patch bytes (an empty source empties the slot) and, on the
        Mordatrone line, the extension, which replaces the one there. Notifies
        as the store operations do. */
    void copySlotFrom (TarqaDat& source, int from, int to);

    /** The bytes of the line's patch in a used slot; null for an empty or invalid slot. */
    uint8_t* usedRecord (int slot, const LinePolicy& line);

    /** Empties both slot arrays and frees every extension. */
    void clearSlots();

    TarqaPatchSlot tarqaSlots[SlotSize::slotsPerBank];
    MordaPatchSlot mordaSlots[SlotSize::slotsPerBank];
    PatchExtension extensions[SlotSize::slotsPerBank];
    juce::String path;
    uint8_t factoryFlag = 0;

private:
    SlotView lineSlot (int slot, const LinePolicy& line);
    LineRecord lineRecord (int slot);
    void copySlot (TarqaDat& source, int from, int to, const LinePolicy& line);

    JUCE_DECLARE_NON_COPYABLE (TarqaDat)
};

/** Fills one slot and its extension from a stream that holds exactly one
    Mordatrone patch record; returns 0. */
int readMordaRecord (juce::InputStream& record, MordaPatchSlot& slot, PatchExtension& extension);
