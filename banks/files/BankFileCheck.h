#pragma once

#include <juce_core/juce_core.h>

/** Whether the bytes of a bank file hold one whole bank of the kind its name
    promises. The readers skip what they cannot use, so a file cut short, a
    backup or a bank of the other kind would read as an empty or partial bank;
    opening and importing refuse such files with the reason from here, and
    nothing is ever saved over them. */
namespace BankFileCheck
{
    /** Empty when the archive is a whole Tarqatrone bank of the kind (single:
        patch entries and "list.xml"; multi: "U_", "L_" and "M_" entries);
        else what is wrong, as words that follow the file's name ("is cut
        short or damaged"). zip must be opened over the same bytes. */
    juce::String tarqaArchiveProblem (const juce::MemoryBlock& bytes, juce::ZipFile& zip, bool isMulti);

    /** What tarqaArchiveProblem says of an archive without its directory record. */
    juce::String cutShortProblem();

    /** The same for the bytes of a Mordatrone bank file: its tag names the
        kind and every record of its index lies inside the file. */
    juce::String mordaBankProblem (const juce::MemoryBlock& bytes, bool isMulti);

    /** The sentence that names the file and what is wrong with it:
        "The bank file x.tarqa is cut short or damaged." */
    juce::String problemText (const juce::String& path, const juce::String& problem);
}
