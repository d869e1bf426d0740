#pragma once

#include <juce_core/juce_core.h>

/** Whether the bytes of a bank file can be read as a bank of the kind its
    name promises. The readers skip entries they cannot use one by one
    (foreign names, slots out of range, entries too long) and read the rest,
    so a file is refused only when it is damaged (cut short, a record that
    is read lying outside the file) or of another kind: a backup, or a bank
    of the other kind, with no entry of this kind at all. Opening and
    importing refuse such files with the reason from here, and nothing is
    ever saved over them. */
namespace BankFileCheck
{
    /** Empty when the archive, opened as CheckedZip opens it, can be read as
        a Tarqatrone bank of the kind; else what is wrong, as words that
        follow the file's name ("holds a unit backup, not a bank"). */
    juce::String tarqaArchiveProblem (juce::ZipFile& zip, bool isMulti);

    /** What is said of an archive without its directory record, or whose
        record points where no directory begins. */
    juce::String cutShortProblem();

    /** What is said of a file larger than any bank file of its kind, whose
        largest is limit bytes. */
    juce::String tooLargeProblem (juce::int64 limit);

    /** What is said of a bank file of no bytes at all. */
    juce::String emptyProblem();

    /** Why a save wrote nothing: the bank would be larger than any bank file
        of its kind, and the file at path stays as it was. */
    juce::String tooLargeToSaveText (const juce::String& path, bool isMulti);

    /** What is said of a Tarqatrone bank file that is not a zip archive. */
    juce::String notZipProblem();

    /** The same for the bytes of a Mordatrone bank file: its tag names the
        kind, every record of an entry that is read lies inside the file, and
        no two patches share the bytes of their extension blocks. */
    juce::String mordaBankProblem (const void* bytes, size_t size, bool isMulti);

    /** The sentence that names the file and what is wrong with it:
        "The bank file x.tarqa is cut short or damaged." */
    juce::String problemText (const juce::String& path, const juce::String& problem);
}
