/*
 * Shared helpers and a fixture for tests of `BankDatManager`. The helpers build repeatable patch
 * bytes from a marker number and put them into single or multi banks. `g_isMordaLine` decides
 * which line's format they use. `print` turns a slot into a short fingerprint, the name plus the
 * first eight hex digits of an MD5, so banks and files compare as lists of strings.
 * `StatusRecorder`, `RecordingUnitLink` and `FakeUnitBank` stand in for the status line and the
 * unit, logging each call as text along with the objects it names. `ManagerFixture` connects the
 * singleton manager to the recording link in `SetUp`, then in `TearDown` deletes it, pumps the
 * remaining messages and removes the temporary folder.
 */
#pragma once

#include "banks/manager/BankDatManager.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/PatchFields.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace managertest
{
// Each kind pairs a line, Tarqatrone or Mordatrone, with single or multi; `isMorda` and `isMulti`
// split them along those two axes.
enum class Kind { tarqaSingle, mordaSingle, tarqaMulti, mordaMulti };

inline bool isMorda (Kind kind) { return kind == Kind::mordaSingle || kind == Kind::mordaMulti; }
inline bool isMulti (Kind kind) { return kind == Kind::tarqaMulti || kind == Kind::mordaMulti; }

inline const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::tarqaSingle: return "TarqaSingle";
        case Kind::mordaSingle: return "MordaSingle";
        case Kind::tarqaMulti:  return "TarqaMulti";
        case Kind::mordaMulti:  return "MordaMulti";
    }

    // Reached only for a value outside the four enumerators.
    return "";
}

inline const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::tarqaSingle: return ".tarqa";
        case Kind::mordaSingle: return ".Mordatrone";
        case Kind::tarqaMulti:  return ".tarqamulti";
        case Kind::mordaMulti:  return ".Mordatronemulti";
    }

    return "";
}

// googletest finds this overload, so failure messages and parameter names show "MordaMulti" rather
// than a raw number.
inline void PrintTo (Kind kind, std::ostream* os) { *os << kindName (kind); }

// All four kinds, for tests that run once per kind.
const Kind allKinds[] = { Kind::tarqaSingle, Kind::mordaSingle, Kind::tarqaMulti, Kind::mordaMulti };

/** The file's bytes; empty when it cannot be read. */
inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** "[3,5-7]" */
inline std::string text (const juce::SparseSet<int>& selection)
{
    // Example: ranges [3,4) and [5,8) give "[3" then ",5", and since the second has length 3, "-7"
    // is appended, making "[3,5-7]".
    std::string out = "[";

    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        const auto range = selection.getRange (r);
        out += (r > 0 ? "," : "") + std::to_string (range.getStart());

        if (range.getLength() > 1)
            out += "-" + std::to_string (range.getEnd() - 1);
    }

    return out + "]";
}

/** Inclusive ranges. */
inline juce::SparseSet<int> slots (std::initializer_list<std::pair<int, int>> ranges)
{
    juce::SparseSet<int> selection;

    for (auto [first, last] : ranges)
        selection.addRange ({ first, last + 1 });

    return selection;
}

//==============================================================================
/** Patch bytes that differ per marker, the marker's name in the line's name field. */
inline std::vector<uint8_t> patchBytes (bool morda, const juce::String& name, int marker, int length)
{
    // The seed depends on both marker and length, so marker 3 at 5120 bytes seeds 3 * 7919 + 5120
    // = 28877. The same pair always yields the same bytes.
    juce::Random random (marker * 7919 + length);
    std::vector<uint8_t> bytes ((size_t) length);

    for (auto& b : bytes)
        b = (uint8_t) random.nextInt (256);

    if (morda)
    {
        // The Mordatrone name field is cleared before writing. Bytes 43 and 63 are zeroed,
        // matching the unit's records where designer and category end in a zero.
        PatchFields::clearAndWriteText (bytes.data() + PatchFields::mordaName, PatchFields::mordaFieldBytes, name);
        bytes[43] = bytes[63] = 0;
    }
    else
    {
        // The Tarqatrone name is written into its field of `tarqaNameChars` characters without
        // clearing the field first.
        PatchFields::writeText (bytes.data() + PatchFields::tarqaName, name, PatchFields::tarqaNameChars);
    }

    return bytes;
}

/** Saves a bank file of the line whose first slot holds one patch named name. */
inline bool saveOnePatchBank (const juce::File& file, bool morda, const juce::String& name)
{
    TarqaDat bank;
    // Marker 7, at the full file-patch length of the chosen line.
    const auto patch = patchBytes (morda, name, 7, morda ? SlotSize::mordaFilePatch : SlotSize::tarqaFilePatch);

    if (morda)
        bank.setMordaPatchData (0, patch.data(), (int) patch.size());
    else
        bank.setTarqaPatchData (0, patch.data(), (int) patch.size());

    return bank.saveToFile (file.getFullPathName());
}

// A block whose every field follows from the marker. For marker 3 the extra length is 16 + 3 = 19,
// the block length 31 (12 header bytes added), the words 0x1003 and 0x2003, and the extra bytes
// 39, 40, 41 and so on.
inline PatchExtension extensionFor (int marker)
{
    PatchExtension extension;
    extension.extraLength = 16 + (uint32_t) marker % 5;
    extension.blockLength = 12 + extension.extraLength;
    extension.word1 = 0x1000u + (uint32_t) marker;
    extension.word2 = 0x2000u + (uint32_t) marker;
    extension.extra.reset (new uint8_t[extension.extraLength]);

    for (uint32_t i = 0; i < extension.extraLength; ++i)
        extension.extra[i] = (uint8_t) (marker * 13 + (int) i);

    return extension;
}

/** Puts a patch that stands for marker into a single bank's slot: Tarqatrone
    patches of several lengths, Mordatrone patches of 5120 bytes, every odd
    marker with an extension block. */
inline void putPatch (TarqaDat& bank, int slot, const juce::String& prefix, int marker)
{
    // The line comes from the global flag, not from the bank, so callers select the line first, as
    // `makeBankFile` does with `LineScope`.
    if (g_isMordaLine)
    {
        const auto bytes = patchBytes (true, prefix + juce::String (marker), marker, SlotSize::mordaFilePatch);
        bank.setMordaPatchData (slot, bytes.data(), (int) bytes.size());
        // Even markers pass a default-constructed `PatchExtension`.
        const auto extension = marker % 2 == 1 ? extensionFor (marker) : PatchExtension();
        bank.setPatchExtension (slot, &extension);
        return;
    }

    // Tarqatrone lengths fall by `marker` % 40: marker 45 gives `tarqaFilePatch` - 5.
    const auto bytes = patchBytes (false, prefix + juce::String (marker), marker, SlotSize::tarqaFilePatch - marker % 40);
    bank.setTarqaPatchData (slot, bytes.data(), (int) bytes.size());
}

// The upper part is named "U" plus the marker, the lower part "L" plus marker + 1000, and the
// multi record is seeded with marker + 2000, so the three parts' bytes differ.
inline void putMulti (MultiTarqaDat& bank, int slot, int marker)
{
    const bool morda = g_isMordaLine;
    putPatch (bank.upperPart, slot, "U", marker);
    putPatch (bank.lowerPart, slot, "L", marker + 1000);

    auto record = patchBytes (false, {}, marker + 2000, morda ? SlotSize::mordaMulti : SlotSize::tarqaMulti);

    if (morda)
    {
        PatchFields::clearAndWriteText (record.data() + PatchFields::mordaName, PatchFields::mordaFieldBytes, "M" + juce::String (marker));
        record[43] = record[63] = 0;   // as the unit's records: designer and category end in a zero
        bank.setMordaMultiData (slot, record.data(), (int) record.size());
    }
    else
    {
        PatchFields::writeText (record.data() + PatchFields::tarqaMultiName, "M" + juce::String (marker), PatchFields::tarqaNameChars);
        bank.setTarqaMultiData (slot, record.data(), (int) record.size());
    }
}

/** Puts marker's patch or multi into slot, whichever kind the bank is. */
inline void put (BankDatBase& bank, int slot, int marker)
{
    // The multi type is tried first; a bank of neither type is left untouched.
    if (auto* multi = dynamic_cast<MultiTarqaDat*> (&bank))
        putMulti (*multi, slot, marker);
    else if (auto* single = dynamic_cast<TarqaDat*> (&bank))
        putPatch (*single, slot, "P", marker);
}

//==============================================================================
/** A short text that changes with every byte of a patch and its extension. */
inline juce::String patchPrint (const uint8_t* bytes, int length, const PatchExtension* extension, bool morda)
{
    // An empty slot prints as "", so empty slots compare equal whatever bytes the buffer held.
    if (length <= 0)
        return {};

    juce::MemoryBlock all (bytes, (size_t) length);

    if (extension != nullptr && extension->isPresent())
    {
        // The block's header words are hashed with the patch, so a change to the block length or
        // either word changes the print.
        const uint32_t header[] = { extension->blockLength, extension->word1, extension->word2 };
        all.append (header, sizeof (header));
        all.append (extension->extra.get(), extension->extraLength);
    }

    const auto name = morda ? PatchFields::readText (bytes + PatchFields::mordaName, PatchFields::mordaFieldBytes)
                            : PatchFields::readText (bytes + PatchFields::tarqaName, PatchFields::tarqaNameChars);
    // For example "P3#" followed by the first 8 hex digits of the MD5.
    return name + "#" + juce::MD5 (all).toHexString().substring (0, 8);
}

/** What a slot holds, every byte of the current line counted: "P3#1a2b3c4d",
    for a multi "M3#..|U3#..|L1003#..", "" for an empty slot. */
inline juce::String print (BankDatBase& bank, int slot)
{
    const bool morda = g_isMordaLine;

    if (auto* single = dynamic_cast<TarqaDat*> (&bank))
    {
        // One buffer, sized for a Mordatrone patch, serves either line.
        std::vector<uint8_t> bytes ((size_t) SlotSize::mordaPatch);
        const auto length = morda ? single->getMordaPatchData (slot, bytes.data()) : single->getTarqaPatchData (slot, bytes.data());
        PatchExtension extension;

        // The extension is fetched only on the Mordatrone line; on the Tarqatrone line the
        // default-constructed one is passed.
        if (morda)
            single->getPatchExtension (slot, &extension);

        return patchPrint (bytes.data(), length, &extension, morda);
    }

    auto record = std::make_unique<MultiPatchRecord>();
    bank.getMultiPatch (slot, record.get());

    const auto* multiBytes = morda ? record->mordaMulti : record->tarqaMulti;
    juce::String multiText;

    // The multi record's own text is its name plus a hash of its `multiLength` bytes, left empty
    // when the record has no bytes.
    if (record->multiLength > 0)
        multiText = (morda ? PatchFields::readText (multiBytes + PatchFields::mordaName, PatchFields::mordaFieldBytes)
                           : PatchFields::readText (multiBytes + PatchFields::tarqaMultiName, PatchFields::tarqaNameChars))
                  + "#" + juce::MD5 (multiBytes, (size_t) record->multiLength).toHexString().substring (0, 8);

    const auto upper = patchPrint (morda ? record->mordaUpper : record->tarqaUpper, record->upperLength, &record->upperExtension, morda);
    const auto lower = patchPrint (morda ? record->mordaLower : record->tarqaLower, record->lowerLength, &record->lowerExtension, morda);

    // An empty multi slot prints as "" rather than "||", matching an empty single slot.
    if (multiText.isEmpty() && upper.isEmpty() && lower.isEmpty())
        return {};

    return multiText + "|" + upper + "|" + lower;
}

inline std::vector<juce::String> prints (BankDatBase& bank)
{
    std::vector<juce::String> all;

    // One print per slot, `slotsPerBank` entries in slot order.
    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        all.push_back (print (bank, slot));

    return all;
}

/** The file as a fresh bank of its kind reads it. */
inline std::vector<juce::String> printsOfFile (const juce::File& file, bool multi)
{
    if (multi)
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        // A failed load is reported with the path, but the prints of whatever the bank holds are
        // still returned.
        EXPECT_EQ (bank->load (file.getFullPathName()), 0) << file.getFullPathName();
        return prints (*bank);
    }

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (bank->load (file.getFullPathName()), 0) << file.getFullPathName();
    return prints (*bank);
}

//==============================================================================
using Texts = std::vector<juce::String>;

/** The texts expected on the status line, in order. */
template <typename... Args>
Texts said (Args... texts) { return { juce::String (texts)... }; }

/** Records what goes to the status line. */
struct StatusRecorder
{
    // The sink is installed in the constructor and removed in the destructor, so the recorder
    // captures status texts for exactly its own lifetime. The lock guards `texts`, which the sink
    // and `take` share.
    StatusRecorder()  { setStatusTextSink ([this] (const juce::String& t) { const juce::ScopedLock l (lock); texts.push_back (t); }); }
    ~StatusRecorder() { setStatusTextSink (nullptr); }

    Texts take()
    {
        const juce::ScopedLock l (lock);
        // Returns the texts gathered so far and leaves the list empty, so each `take` sees only
        // what was said since the last one.
        return std::exchange (texts, {});
    }

    juce::CriticalSection lock;
    Texts texts;
};

/** Runs every message posted so far. */
inline void flushMessages()
{
    pumpMessages();
}

// One listener call: `reloaded` tells `paneReloaded` from `paneChanged`, and `==` compares all
// three fields so vectors of notices work with `EXPECT_EQ`.
struct PaneNotice
{
    bool reloaded;
    int pane;
    BankDatBase* bank;
    bool operator== (const PaneNotice& other) const { return reloaded == other.reloaded && pane == other.pane && bank == other.bank; }
};

inline void PrintTo (const PaneNotice& n, std::ostream* os)
{
    *os << (n.reloaded ? "reloaded " : "changed ") << n.pane << " " << n.bank;
}

struct RecordingPaneListener : BankDatManager::Listener
{
    // Notices are appended in the order the manager calls the listener.
    void paneChanged (int pane, BankDatBase* bank) override  { notices.push_back ({ false, pane, bank }); }
    void paneReloaded (int pane, BankDatBase* bank) override { notices.push_back ({ true, pane, bank }); }
    std::vector<PaneNotice> notices;
};

//==============================================================================
/** Stands for a bank of the instrument: knows its number, records the edits
    it would send to the unit, and changes nothing itself. */
class FakeUnitBank : public BankDatBase
{
public:
    // The log is held by reference and must outlive the bank. `RecordingUnitLink` passes its own
    // log, so the bank's lines interleave with the link's.
    FakeUnitBank (bool isMulti, int number, std::vector<std::string>& callLog)
        : multi (isMulti), bankNumber (number), log (callLog) {}

    // Reports itself as a unit single or unit multi with its number and an empty path.
    BankInfo getBankInfo() const override { return { multi ? BankInfo::unitMulti : BankInfo::unitSingle, bankNumber, {} }; }

    int setPatchName (int slot, juce::String name) override
    {
        log.push_back ("bank " + std::to_string (bankNumber) + " rename " + std::to_string (slot) + " " + name.toStdString());
        // Logs the rename and returns 0 without changing any patch.
        return 0;
    }

    void insertPatches (int target, juce::SparseSet<int> selection) override
    {
        log.push_back ("bank " + std::to_string (bankNumber) + " insert " + std::to_string (target) + " " + text (selection));
    }

    void swapPatches (int target, juce::SparseSet<int> selection) override
    {
        log.push_back ("bank " + std::to_string (bankNumber) + " swap " + std::to_string (target) + " " + text (selection));
    }

    /** As when the unit has confirmed a change. */
    void changed() { notifyListeners(); }

    const bool multi;
    int bankNumber;

private:
    std::vector<std::string>& log;
};

/** Records every sequence the manager starts, as text plus the objects it names. */
class RecordingUnitLink : public UnitBankLink
{
public:
    // `objects[i]` holds the objects named by `log[i]`; `first` and `second` are null where a call
    // names none.
    struct Objects { const void* first = nullptr; const void* second = nullptr; };

    std::unique_ptr<BankDatBase> createUnitBank (bool multi, int bankNumber) override
    {
        log.push_back (std::string ("create ") + (multi ? "multi " : "single ") + std::to_string (bankNumber));
        // An empty entry keeps `objects` in step with `log` for the create line.
        objects.push_back ({});
        return std::make_unique<FakeUnitBank> (multi, bankNumber, log);
    }

    void requestUnitBank (BankDatBase& bank, bool multi, int bankNumber) override
    {
        // Retargets the fake bank, so its later log lines show the requested number. The reference
        // cast throws `std::bad_cast` if the bank is not a `FakeUnitBank`.
        dynamic_cast<FakeUnitBank&> (bank).bankNumber = bankNumber;
        add (std::string ("request ") + (multi ? "multi " : "single ") + std::to_string (bankNumber), &bank);
    }

    void requestMultiPatchLists (int index, BankDatBase& bank) override
    {
        add ("lists " + std::to_string (index), &bank);
    }

    void writePatches (int bank, juce::SparseSet<int> selection, BankDatBase& source, int start, bool burn, BankDatBase* unitBank) override
    {
        add ("write " + std::to_string (bank) + " " + text (selection) + " to " + std::to_string (start) + burnText (burn), &source, unitBank);
    }

    void pastePatches (int bank, juce::SparseSet<int> selection, BankDatBase& source, int start, int fill, bool burn, BankDatBase* unitBank) override
    {
        add ("paste " + std::to_string (bank) + " " + text (selection) + " to " + std::to_string (start) + " fill " + std::to_string (fill) + burnText (burn), &source, unitBank);
    }

    void readPatches (int bank, juce::SparseSet<int> selection, TarqaDat& target, int start, bool save) override
    {
        add ("read " + std::to_string (bank) + " " + text (selection) + " to " + std::to_string (start) + (save ? " save" : ""), &target);
    }

    void coverPatches (int targetBank, int targetStart, juce::SparseSet<int> selection, int sourceBank, BankDatBase& target, BankDatBase& source) override
    {
        add ("cover " + std::to_string (sourceBank) + " " + text (selection) + " to " + std::to_string (targetBank) + ":" + std::to_string (targetStart), &target, &source);
    }

    void writeMultiPatches (int index, juce::SparseSet<int> selection, MultiTarqaDat& source, int start, bool burn, BankDatBase* unitBank) override
    {
        add ("write multi " + std::to_string (index) + " " + text (selection) + " to " + std::to_string (start) + burnText (burn), &source, unitBank);
    }

    void pasteMultiPatches (int index, juce::SparseSet<int> selection, MultiTarqaDat& source, int start, int fill, bool burn, BankDatBase* unitBank) override
    {
        add ("paste multi " + std::to_string (index) + " " + text (selection) + " to " + std::to_string (start) + " fill " + std::to_string (fill) + burnText (burn), &source, unitBank);
    }

    void readMultiPatches (int index, juce::SparseSet<int> selection, MultiTarqaDat& target, int start, bool save) override
    {
        add ("read multi " + std::to_string (index) + " " + text (selection) + " to " + std::to_string (start) + (save ? " save" : ""), &target);
    }

    void coverMultiPatches (int targetIndex, int targetStart, juce::SparseSet<int> selection, int sourceIndex, BankDatBase& target, BankDatBase& source) override
    {
        add ("cover multi " + std::to_string (sourceIndex) + " " + text (selection) + " to " + std::to_string (targetIndex) + ":" + std::to_string (targetStart), &target, &source);
    }

    void renameMultiPatchParts (int index, int slot, std::vector<juce::String> names, BankDatBase& bank) override
    {
        std::string all;

        for (auto& name : names)
            all += " " + name.toStdString();

        add ("rename multi " + std::to_string (index) + " " + std::to_string (slot) + all, &bank);
    }

    void bankReleased (BankDatBase& bank) override
    {
        // Released banks are kept outside the log, so `take` does not clear them.
        released.push_back (&bank);
    }

    /** The log since the last take, the fake banks' records included. */
    std::vector<std::string> take()
    {
        // Clearing after the move leaves `log` empty for certain. `objects` is cleared too, so the
        // objects for these lines must be read before `take`.
        auto all = std::move (log);
        log.clear();
        objects.clear();
        return all;
    }

    std::vector<std::string> log;
    std::vector<Objects> objects;
    std::vector<const void*> released;

private:
    static std::string burnText (bool burn) { return burn ? " burn" : ""; }

    void add (std::string line, const void* first = nullptr, const void* second = nullptr)
    {
        // Lines from `FakeUnitBank` are pushed to `log` with no object entry, so `objects` is
        // resized to pad those places before this line's objects are set.
        log.push_back (std::move (line));
        objects.resize (log.size());
        objects.back() = { first, second };
    }
};

//==============================================================================
/** The manager with a recording unit link, a status recorder and a folder for
    bank files; edit jobs run at once. */
class ManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is a process-wide singleton; it receives a fresh recording link and a fresh
        // temporary folder for each test.
        manager = BankDatManager::getInstance();
        link = std::make_shared<RecordingUnitLink>();
        manager->setUnitBankLink (link);
        folder = juce::File::createTempFile ("banks");
        folder.createDirectory();
    }

    void TearDown() override
    {
        // The manager is deleted first, then the messages posted until then are run, so none is
        // delivered during the next test. Only then is the folder removed.
        BankDatManager::deleteInstance();
        flushMessages();
        folder.deleteRecursively();
    }

    /** A bank file of the kind whose listed slots hold markers (slot -> marker). */
    juce::File makeBankFile (Kind kind, const juce::String& name, const std::map<int, int>& content)
    {
        // The line is selected for the kind, so `put` writes that line's format and the file takes
        // the kind's extension.
        const LineScope line (isMorda (kind));
        const auto file = folder.getChildFile (name + extensionOf (kind));
        std::unique_ptr<BankDatBase> bank;

        if (isMulti (kind))
            bank = std::make_unique<MultiTarqaDat>();
        else
            bank = std::make_unique<TarqaDat>();

        for (auto [slot, marker] : content)
            put (*bank, slot, marker);

        // `saveToFile` is called through the concrete type, hence the casts.
        const auto written = isMulti (kind) ? dynamic_cast<MultiTarqaDat&> (*bank).saveToFile (file.getFullPathName())
                                            : dynamic_cast<TarqaDat&> (*bank).saveToFile (file.getFullPathName());
        EXPECT_TRUE (written) << "could not write " << file.getFullPathName();
        return file;
    }

    /** Slots 0..count-1 hold markers 0..count-1. */
    juce::File makeFullBankFile (Kind kind, const juce::String& name, int count = SlotSize::slotsPerBank)
    {
        std::map<int, int> content;

        for (int slot = 0; slot < count; ++slot)
            content[slot] = slot;

        return makeBankFile (kind, name, content);
    }

    // Hands the path to the manager's single or multi opener and returns its result.
    int open (Kind kind, const juce::File& file)
    {
        return isMulti (kind) ? manager->openMultiFile (file.getFullPathName())
                              : manager->openSingleFile (file.getFullPathName());
    }

    /** What a marker's slot looks like, for comparisons. */
    juce::String printOf (Kind kind, int marker)
    {
        // Prints the marker from slot 0 of a fresh bank; prints hold no slot number, so this
        // matches any slot with that marker. The current line must already match the kind, since
        // `put` and `print` both read the global flag.
        std::unique_ptr<BankDatBase> bank;

        if (isMulti (kind))
            bank = std::make_unique<MultiTarqaDat>();
        else
            bank = std::make_unique<TarqaDat>();

        put (*bank, 0, marker);
        return print (*bank, 0);
    }

    /** The file on disk holds exactly what the pane's bank holds. */
    void expectFileMatchesPane (Kind kind, int pane)
    {
        auto* bank = manager->getPaneBank (pane);
        // `ASSERT_NE` returns from this function on a null bank, before the dereference below.
        ASSERT_NE (bank, nullptr);
        // Reads the file at the bank's path into a fresh bank and compares every slot's print with
        // the pane's.
        EXPECT_EQ (printsOfFile (juce::File (bank->getBankInfo().path), isMulti (kind)), prints (*bank));
    }

    BankDatManager* manager = nullptr;
    std::shared_ptr<RecordingUnitLink> link;
    // Constructed with the fixture, so every fixture test records status texts from its start.
    StatusRecorder status;
    juce::File folder;
};
}
