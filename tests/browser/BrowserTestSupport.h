/*
 * Helpers for the browser tests: loading a bank file with the reader of its kind, filling slots
 * with readable metadata for pictures, a listener that logs every edit it receives as one line of
 * text per pane, and scripted rename windows that replace the program's rename runners while they
 * exist and put them back when destroyed.
 */
#pragma once

#include "banks/ManagerTestSupport.h"
#include "banks/model/ConstantTables.h"
#include "banks/manager/MyTableviewBoxModel_Listener.h"
#include "browser/RenameWindowRunners.h"

#include <string>
#include <vector>

namespace browsertest
{
using managertest::text;

/** A bank file of the kind as a fresh bank reads it. */
inline std::unique_ptr<BankDatBase> loadBankFile (const juce::File& file, managertest::Kind kind)
{
    // Multi kinds are read as MultiTarqaDat and every other kind as TarqaDat; a load result other
    // than 0 fails the calling test.
    if (managertest::isMulti (kind))
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        EXPECT_EQ (bank->load (file.getFullPathName()), 0);
        return bank;
    }

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (bank->load (file.getFullPathName()), 0);
    return bank;
}

/** Gives the first count slots of a bank file readable names, designers,
    categories and colours, so pictures look like a user's bank. */
inline juce::File dressForPictures (const juce::File& file, managertest::Kind kind, int count)
{
    // Names cycle through six entries with a round number, so slot 7 becomes "Glass Bells 2";
    // every third slot from 0 gets the designer ORVEK, and every fourth slot from 0 gets colour 0,
    // while the others get slot % 32 + 1, so slot 5 gets 6.
    static const char* const names[] = { "Warm Pad", "Glass Bells", "Deep Bass", "Sync Lead", "Choir Air", "Pluck 80s" };
    const bool multi = managertest::isMulti (kind);
    const auto& categories = getCategoryList (multi, managertest::isMorda (kind));
    auto bank = loadBankFile (file, kind);

    for (int slot = 0; slot < count; ++slot)
    {
        bank->setPatchName (slot, juce::String (names[slot % 6]) + " " + juce::String (slot / 6 + 1));
        bank->setPatchDesigner (slot, slot % 3 == 0 ? "ORVEK" : "Studio B");
        // Categories cycle through the kind's list in order.
        bank->setPatchCategory (slot, categories[slot % categories.size()].toStdString());
        bank->setPatchColour ({ slot }, slot % 4 == 0 ? 0 : slot % 32 + 1);
    }

    // save writes the bank back into the same file it was loaded from.
    EXPECT_EQ (bank->save(), 0);
    return file;
}

/** Records every edit a model hands on, as one line of text each. */
struct RecordingEdits : MyTableviewBoxModel_Listener
{
    // Each override records its arguments as one line; the lines reach log through add, in call
    // order.
    void renamePatch (int pane, int slot, juce::String name) override              { add (pane, "rename " + std::to_string (slot) + " " + name.toStdString()); }
    void changeDesigner (int pane, int slot, juce::String designer) override       { add (pane, "designer " + std::to_string (slot) + " " + designer.toStdString()); }
    void changeCategory (int pane, int slot, std::string category) override        { add (pane, "category " + std::to_string (slot) + " " + category); }
    // A std::set yields its slots in ascending order, so slots {5, 2} with colour 3 log as "colour
    // 2 5 = 3".
    void changeColour (int pane, std::set<int> slots, int colour) override
    {
        std::string all;

        for (auto s : slots)
            all += " " + std::to_string (s);

        add (pane, "colour" + all + " = " + std::to_string (colour));
    }

    void renameMultiWithParts (int pane, int slot, std::vector<juce::String> names) override
    {
        std::string all;

        for (auto& n : names)
            all += " " + n.toStdString();

        add (pane, "rename multi " + std::to_string (slot) + all);
    }

    void insertPatches (int pane, int target, int position, juce::SparseSet<int> s) override { add (pane, "insert " + text (s) + " at " + std::to_string (target) + " zone " + std::to_string (position)); }
    void swapPatches (int pane, int target, juce::SparseSet<int> s) override                 { add (pane, "swap " + text (s) + " with " + std::to_string (target)); }
    void copyPatches (int pane, int target, int, juce::SparseSet<int> s, int source) override
    {
        add (pane, "copy " + text (s) + " from pane " + std::to_string (source) + " to " + std::to_string (target));
    }

    void copyToClipboard (int pane, juce::SparseSet<int> s) override                { add (pane, "clipboard " + text (s)); }
    void pasteFromClipboard (int pane, int target, int count) override              { add (pane, "paste at " + std::to_string (target) + " count " + std::to_string (count)); }
    void deletePatches (int pane, juce::SparseSet<int> s) override                   { add (pane, "delete " + text (s)); }
    void sortPatches (int pane, std::vector<int> order) override
    {
        std::string all;

        // Only the first four entries of the new order are logged.
        for (size_t i = 0; i < order.size() && i < 4; ++i)
            all += " " + std::to_string (order[i]);

        add (pane, "sort" + all);
    }

    // Refresh requests are ignored and leave no line in the log.
    void refreshBank (BankDatBase*) override {}

    // Prefixes the pane, so a rename of slot 4 in pane 1 logs as "pane 1: rename 4 Pad".
    void add (int pane, std::string line) { log.push_back ("pane " + std::to_string (pane) + ": " + line); }

    // Returns the lines gathered so far and leaves the log empty for the next step.
    std::vector<std::string> take() { return std::exchange (log, {}); }

    std::vector<std::string> log;
};

/** Scripted answers of the rename windows; counts how often one opened. */
struct ScriptedRenames
{
    // The program's runners are copied before being replaced, and the destructor puts that copy
    // back, so nested ScriptedRenames must be destroyed in reverse order.
    ScriptedRenames() : previous (renameWindowRunners())
    {
        // Each window opened counts once, records its arguments and returns answer unchanged.
        renameWindowRunners().patch = [this] (const juce::String& title, const std::vector<juce::String>& names, int maxLength, bool multi)
        {
            ++opened;
            lastTitle = title;
            lastNames = names;
            lastMaxLength = maxLength;
            lastMulti = multi;
            return answer;
        };

        // The designer window records its one name as a single-entry lastNames and leaves
        // lastMulti as it was.
        renameWindowRunners().author = [this] (const juce::String& title, const juce::String& designer, int maxLength)
        {
            ++opened;
            lastTitle = title;
            lastNames = { designer };
            lastMaxLength = maxLength;
            return answer;
        };
    }

    ~ScriptedRenames() { renameWindowRunners() = previous; }

    const RenameWindowRunners previous;   // the program's rename windows
    // The names both windows return; an empty vector is returned as it is.
    std::vector<juce::String> answer;
    int opened = 0;
    juce::String lastTitle;
    std::vector<juce::String> lastNames;
    int lastMaxLength = 0;
    bool lastMulti = false;
};
}
