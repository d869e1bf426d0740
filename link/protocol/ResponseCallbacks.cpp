/*
 * Builds the completion callbacks that finish request sequences; every one goes through complete,
 * which runs the callback's own work only on error 0 and passes error 1 to the error reporter. Two
 * process-wide functions, the error reporter and the backup writer, share one mutex. Each use
 * copies the function under the lock and calls the copy after the lock is released. Without an
 * installed reporter, an error is logged, asserted and posted as status text.
 */
#include "link/protocol/ResponseCallbacks.h"

#include "banks/manager/BankDatManager.h"
#include "banks/model/BankDatBase.h"
#include "banks/state/StatusText.h"
#include "banks/files/UnitBackupImage.h"
#include "link/protocol/SynthLog.h"

#include <mutex>

namespace
{
// Guards both errorReporter and backupWriter; it is held only while a function is copied or
// replaced, never while one runs.
std::mutex seamLock;
std::function<void (const juce::String&)> errorReporter;
// The same default that setBackupArchiveWriter puts back when it is given null.
std::function<bool (UnitBackupImage&)> backupWriter = [] (UnitBackupImage& image) { return writeBackupArchive (image, image.filePath); };

void reportError (const juce::String& text)
{
    // Copying first lets the reporter run unlocked, so a reporter that calls
    // setResponseErrorReporter does not block on the non-recursive std::mutex.
    std::function<void (const juce::String&)> reporter;
    {
        const std::lock_guard<std::mutex> guard (seamLock);
        reporter = errorReporter;
    }

    if (reporter)
    {
        reporter (text);
        return;
    }

    SynthLog ("%s: no dispatcher is wired to report \"%s\"\n", "ResponseCallbacks", text.toRawUTF8());
    // Stops debug builds only; release builds go on to the status line.
    jassertfalse;
    postStatusText (text);
}

// The shared rule of every completion callback; work runs on error 0 only.
bool complete (CommRespMessage* response, const std::function<void()>& work)
{
    // A null response finishes as a failure without reporting anything.
    if (response == nullptr)
        return false;

    if (response->error == 0)
    {
        if (work)
            work();
        return true;
    }

    // Error codes other than 0 and 1 return false without any report.
    if (response->error == 1)
        reportError (response->text);

    return false;
}
}

bool checkResponse (CommRespMessage* response)
{
    return complete (response, {});
}

ResponseCallback saveAfterLeave (BankDatBase* bankToSave)
{
    return [bankToSave] (CommRespMessage* response)
    {
        return complete (response, [bankToSave]
        {
            // A non-zero result from save() is a failure; the bank's own problem text is shown
            // when it has one, otherwise bankNotSaved.
            if (bankToSave != nullptr && bankToSave->save() != 0)
            {
                const auto& why = bankToSave->getSaveProblem();
                postStatusText (why.isNotEmpty() ? why : juce::String (CompletionText::bankNotSaved));

                // The reload happens only when an existing manager instance is returned.
                if (auto* manager = BankDatManager::getInstanceWithoutCreating())
                    manager->reloadAfterFailedSave (*bankToSave);
            }
        });
    };
}

ResponseCallback writeBackupAfterLeave (UnitBackupImage* image, std::function<void (bool written)> written)
{
    return [image, written] (CommRespMessage* response)
    {
        return complete (response, [image, written]
        {
            // With no image, nothing is written and written is not called.
            if (image == nullptr)
                return;

            std::function<bool (UnitBackupImage&)> writer;
            {
                const std::lock_guard<std::mutex> guard (seamLock);
                writer = backupWriter;
            }

            // An empty writer counts as not written.
            const bool isWritten = writer && writer (*image);
            if (! isWritten)
                postStatusText (image->writeProblem.isNotEmpty() ? image->writeProblem
                                                                 : juce::String (CompletionText::backupNotWritten));

            // Reached only after error 0, with the result of the write whether it succeeded or
            // failed.
            if (written)
                written (isWritten);
        });
    };
}

void setResponseErrorReporter (std::function<void (const juce::String&)> reporter)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    errorReporter = std::move (reporter);
}

void setBackupArchiveWriter (std::function<bool (UnitBackupImage&)> writer)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    // Null installs the default, so backupWriter is never left empty by this setter.
    backupWriter = writer ? std::move (writer)
                          : [] (UnitBackupImage& image) { return writeBackupArchive (image, image.filePath); };
}
