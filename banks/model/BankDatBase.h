#pragma once

#include "banks/model/BankInfo.h"
#include "banks/model/MultiPatchRecord.h"
#include "banks/state/LinePolicy.h"

#include <juce_core/juce_core.h>
#include <set>
#include <string>

/** One bank of 128 patch slots (0-127). Every bank object keeps the slots of
    both instrument lines; the line policy, asked at each call, picks which set
    an operation works on. Slot numbers outside 0..127 make every operation do
    nothing and return 0, an empty text or -1.

    After every change the bank tells its listeners, last registered first.
    Bank objects have no locks: they are edited on the message thread or in the
    one job a wait window runs. */
class BankDatBase
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called on the thread that changed the bank. */
        virtual void bankDatChanged (int type, int index, juce::String path) = 0;
    };

    virtual ~BankDatBase();

    void addListener (Listener* listener);      // added once
    void removeListener (Listener* listener);

    virtual BankInfo getBankInfo() const = 0;

    virtual void setPatchColour (std::set<int> slots, int colour);
    virtual int setPatchName (int slot, juce::String name);
    virtual int setPatchDesigner (int slot, juce::String designer);
    virtual int setPatchCategory (int slot, std::string category);
    virtual juce::String getPatchName (int slot);
    virtual std::string getPatchCategory (int slot);
    virtual uint16_t getPatchColour (int slot);
    virtual juce::String getPatchDesigner (int slot);

    /** Copy the slot's bytes into out (when not null; out must hold the slot's
        capacity) and return the length, 0 for an empty slot. */
    virtual int getMordaPatchData (int slot, void* out);
    virtual int getTarqaPatchData (int slot, void* out);

    /** Store bytes in a slot; null data or length <= 0 empties it. A length
        above the slot capacity is refused without change (returns 0). */
    virtual int setMordaPatchData (int slot, const void* data, int length);
    virtual int setTarqaPatchData (int slot, const void* data, int length);

    virtual void insertPatches (int target, juce::SparseSet<int> selection);
    virtual void swapPatches (int target, juce::SparseSet<int> selection);

    virtual int setTarqaMultiData (int slot, const void* data, int length);
    virtual int setMordaMultiData (int slot, const void* data, int length);
    virtual int getTarqaMultiData (int slot, void* out);
    virtual int getMordaMultiData (int slot, void* out);

    virtual int getMultiPatch (int slot, MultiPatchRecord* out);
    virtual int setMultiPatch (int slot, const MultiPatchRecord* in);

    /** The Tarqa or Morda function of the line's record set, so callers need
        not tell the lines apart. */
    int getLinePatchData (int slot, void* out, const LinePolicy& line = LinePolicy::current());
    int setLinePatchData (int slot, const void* data, int length, const LinePolicy& line = LinePolicy::current());
    int getLineMultiData (int slot, void* out, const LinePolicy& line = LinePolicy::current());
    int setLineMultiData (int slot, const void* data, int length, const LinePolicy& line = LinePolicy::current());

    virtual bool isFactory();

    /** Set when the bank was loaded from a damaged file (an archive entry that
        fails its checksum): the bank is then empty, is held read-only and is
        never sent to a unit or saved over its file. The text names the file
        and the bad entry, for the views and the status line. A later load
        sets or clears it again. */
    bool isDamaged() const noexcept                    { return damageText.isNotEmpty(); }
    const juce::String& getDamageText() const noexcept { return damageText; }
    void setDamageText (const juce::String& text)      { damageText = text; }

    /** Writes the bank to its own path: 0 when written, -1 when not. */
    virtual int save();

    /** Set by a save that wrote nothing because of the bank itself (it would
        be larger than any bank file of its kind): the sentence that names the
        file and says so. Empty after any other save. */
    const juce::String& getSaveProblem() const noexcept { return saveProblem; }
    void setSaveProblem (const juce::String& text)      { saveProblem = text; }

protected:
    /** Tells every listener, last registered first, with this bank's BankInfo. */
    void notifyListeners();

    /** A field edit's result: 0 and a notice when it was written, -1 and none when not. */
    int editResult (bool written);

    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < 128; }

private:
    juce::ListenerList<Listener> listeners;
    juce::String damageText;
    juce::String saveProblem;
};
