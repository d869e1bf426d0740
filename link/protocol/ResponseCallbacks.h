#pragma once

#include "link/protocol/CommMessage.h"

#include <functional>

class BankDatBase;
class UnitBackupImage;

/** The completion callbacks that close request sequences. Each is called on
    the message thread with the response to the closing request.
    error 0: the callback's own work, then true; error 1: the error is
    reported (status text, connection dropped), then false; anything else: false. */

/** Finishes a sequence that only has to succeed. */
bool checkResponse (CommRespMessage* response);

/** Saves bankToSave (when not null) once the unit has left its silent state.
    A failed save is shown on the status line; the request still finishes. */
ResponseCallback saveAfterLeave (BankDatBase* bankToSave);

/** Writes the filled backup image to its file once the unit has left its
    silent state. A failed write is shown on the status line. written, when
    set, is told whether the file was written. */
ResponseCallback writeBackupAfterLeave (UnitBackupImage* image, std::function<void (bool written)> written = {});

/** Where error responses are reported: the link wiring installs the
    dispatcher's reportError (status text and disconnect). Without one they go
    to the status line only, with an assertion. Called on the message thread. */
void setResponseErrorReporter (std::function<void (const juce::String&)> reporter);

/** Who writes a finished backup image to the file path it holds; true when
    the file was written. writeBackupArchive unless replaced; null puts it back. */
void setBackupArchiveWriter (std::function<bool (UnitBackupImage&)> writer);

/** The status texts of failed completions. */
namespace CompletionText
{
    inline const char* const bankNotSaved = "The bank file could not be saved.";
    inline const char* const backupNotWritten = "The backup file could not be written.";
    inline const char* const backupIncomplete = "Backup did not complete. No backup file was written.";
}
