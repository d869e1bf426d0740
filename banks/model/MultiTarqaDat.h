#pragma once

#include "banks/model/BankDatBase.h"
#include "banks/model/TarqaDat.h"

#include <juce_core/juce_core.h>
#include <vector>

/** A multi bank held in memory: 128 multi records plus the two part banks
    whose slot n holds the upper and lower part patch of multi n. A multi is
    complete when its record and both part patches are present. */
class MultiTarqaDat : public BankDatBase
{
public:
    MultiTarqaDat();
    ~MultiTarqaDat() override;

    BankInfo getBankInfo() const override;

    void setPatchColour (std::set<int> slots, int colour) override;
    int setPatchName (int slot, juce::String name) override;
    int setPatchDesigner (int slot, juce::String designer) override;
    int setPatchCategory (int slot, std::string category) override;
    juce::String getPatchName (int slot) override;
    std::string getPatchCategory (int slot) override;
    uint16_t getPatchColour (int slot) override;
    juce::String getPatchDesigner (int slot) override;
    void insertPatches (int target, juce::SparseSet<int> selection) override;
    void swapPatches (int target, juce::SparseSet<int> selection) override;
    int setTarqaMultiData (int slot, const void* data, int length) override;
    int setMordaMultiData (int slot, const void* data, int length) override;
    int getTarqaMultiData (int slot, void* out) override;
    int getMordaMultiData (int slot, void* out) override;
    int getMultiPatch (int slot, MultiPatchRecord* out) override;
    int setMultiPatch (int slot, const MultiPatchRecord* in) override;
    bool isFactory() override;
    int save() override;

    int load (juce::String path);
    bool saveToFile (juce::String path);

    void addZipEntries (juce::ZipFile::Builder& builder, juce::String prefix);
    /** checked: the archive whose entries are checked as they are read, if any (see readZipEntryLimited).
        folderEntries: the entries of the prefix's folder, when known (see lastEntryPerSlot). */
    int readZipEntries (juce::ZipFile& zip, juce::String prefix, CheckedZip* checked = nullptr,
                        const std::vector<int>* folderEntries = nullptr);
    int writeMordaBank (juce::OutputStream& out);
    int readMordaBank (juce::InputStream& in);

    TarqaDat* getPart (bool lower);

    /** Renames the multi and its two parts: names holds {multi, upper, lower}.
        The multi slot must be used; then each part that holds a patch and
        this bank notify once. */
    int renameWithParts (int slot, juce::StringArray names);
    void clear();
    bool isFull();
    int countComplete();
    bool isComplete (int slot);
    /** Within bank: copies the multi at `from` to `to`, only when it is complete. */
    void copyMulti (MultiTarqaDat& bank, int from, int to);
    void setMultiPatches (std::vector<MultiPatchRecord> records, int first);
    std::vector<MultiPatchRecord> getMultiPatches (juce::SparseSet<int> selection);

    TarqaMultiSlot tarqaMultiSlots[SlotSize::slotsPerBank];
    MordaMultiSlot mordaMultiSlots[SlotSize::slotsPerBank];
    TarqaDat upperPart;
    TarqaDat lowerPart;
    juce::String path;
    uint8_t factoryFlag = 0;

private:
    uint8_t* usedRecord (int slot, const LinePolicy& line);
    LineRecord lineRecord (int slot);
    int readMulti (int slot, MultiPatchRecord* out, const LinePolicy& line);
    int writeMulti (int slot, const MultiPatchRecord* in, const LinePolicy& line);

    JUCE_DECLARE_NON_COPYABLE (MultiTarqaDat)
};
