#include "BankCommands.h"

#include "widgets/MyAlertWindowLookAndFeel.h"
#include "widgets/RepaintBehind.h"
#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/FactoryFiles.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "platform/RegularFileInputStream.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace
{
BankCommandDialogs installedDialogs;

juce::String lineName()
{
    return LinePolicy::current().displayName();
}

juce::File lineFolder (FolderKey key)
{
    return juce::File (getFolderPath (getLineFolders(), key));
}

juce::String singleBankExtension()  { return LinePolicy::current().singleBankExtension(); }
juce::String multiBankExtension()   { return LinePolicy::current().multiBankExtension(); }

bool isUnitConnected()
{
    return unitIsPresent();
}

juce::String localPathOf (const juce::FileChooser& chooser)
{
    const auto url = chooser.getURLResult();

    if (url.isEmpty())
        return {};

    return url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false);
}

/** The window a warning box is centred in: the program's main window. */
juce::Component* mainWindow()
{
    if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
        return active;

    return juce::TopLevelWindow::getNumTopLevelWindows() > 0 ? juce::TopLevelWindow::getTopLevelWindow (0) : nullptr;
}

bool askYesNo (const juce::String& title, const juce::String& message)
{
    if (installedDialogs.askYesNo)
        return installedDialogs.askYesNo (title, message);

    MyAlertWindowLookAndFeel look;
    juce::AlertWindow box (title, message, juce::MessageBoxIconType::WarningIcon, mainWindow());
    box.setLookAndFeel (&look);
    box.addButton ("YES", 1);
    box.addButton ("NO", 0);
    return box.runModalLoop() == 1;
}

/** The chosen path with the file ending the command writes. Native save
    dialogs here add no ending, and the writers pick the format from its exact
    spelling. A name the chooser did not show (and so did not warn about) that
    is already taken needs the user's word before it is replaced; empty when
    they refuse. */
juce::String withEnding (const juce::String& chosenPath, const juce::String& extension, const juce::String& title)
{
    const juce::File chosen (chosenPath);
    const auto name = chosen.getFileName();
    const auto ending = "." + extension;

    juce::File target;

    if (name.endsWith (ending))
        return chosenPath;

    if (name.endsWithIgnoreCase (ending))
        target = chosen.getSiblingFile (name.dropLastCharacters (ending.length()) + ending);
    else
        target = chosen.getSiblingFile (name + ending);

    if (target.exists() && ! askYesNo (title, "\"" + target.getFileName() + "\" already exists. Do you want to replace it?"))
        return {};

    return target.getFullPathName();
}

/** The file reads as a bank of the current line, of the kind its ending names. */
bool isBankFileOfCurrentLine (const juce::File& file)
{
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false);
    const bool isMulti = extension.equalsIgnoreCase (multiBankExtension());

    if (! isMulti && ! extension.equalsIgnoreCase (singleBankExtension()))
        return false;

    // Loading refuses what is not one whole bank of the kind: cut files,
    // backups and banks of the other kind.
    if (isMulti)
        return std::make_unique<MultiTarqaDat>()->load (file.getFullPathName()) == 0;

    return std::make_unique<TarqaDat>()->load (file.getFullPathName()) == 0;
}

/** The folders of a line: the parent of its Patch folder. */
juce::File folderTreeOf (const FolderMap& folders)
{
    return juce::File (getFolderPath (folders, FolderKeys::patch)).getParentDirectory();
}

bool liesInOtherLinesFolders (const juce::File& folder)
{
    const auto ownTree = folderTreeOf (getLineFolders());

    for (const auto* folders : { &g_tarqaFolders, &g_mordaFolders })
    {
        const auto tree = folderTreeOf (*folders);

        if (tree != ownTree && (folder == tree || folder.isAChildOf (tree)))
            return true;
    }

    return false;
}

/** The remembered import folder, unless it is gone or in another line's folders. */
juce::File importStartFolder()
{
    const auto remembered = getLastImportBankPath();

    if (remembered.isNotEmpty())
    {
        const juce::File folder (remembered);

        if (folder.exists() && ! liesInOtherLinesFolders (folder))
            return folder;
    }

    return lineFolder (FolderKeys::packs);
}

// The backup image is as large as the unit's memory: it is freed once a transfer
// has gone through. After a failure requests of the sequence may still point into
// it, so it stays until the next transfer resets it.
SequenceOutcome releasingImageWhenDone (SequenceOutcome outcome)
{
    return [outcome = std::move (outcome)] (bool succeeded)
    {
        if (outcome)
            outcome (succeeded);

        if (succeeded)
            releaseBackupImage();
    };
}
} // namespace

void setBankCommandDialogs (BankCommandDialogs dialogs)
{
    installedDialogs = std::move (dialogs);
}

juce::String connectFirstText()
{
    return juce::String ("Please connect to ") + lineName() + " first.";
}

juce::String notABankText (const juce::String& fileName)
{
    return juce::String ("Import failed! \"") + fileName + "\" is not a " + lineName() + " bank file.";
}

juce::String unreadableBackupText (const juce::String& fileName)
{
    return juce::String ("Restore failed! \"") + fileName + "\" is not a readable " + lineName()
         + " backup. Nothing was sent.";
}

juce::String backupExtensionFor (int deviceType)
{
    if (deviceType == 3)
        return "tarqaztrbackup";

    if (deviceType == 5 || deviceType == 6)
        return "Mordatronebackup";

    return "tarqabackup";
}

bool backupHoldsMultis (int deviceType)
{
    return deviceType == 3 || deviceType == 5 || deviceType == 6;
}

juce::String caseBlindPattern (const juce::StringArray& extensions)
{
    juce::StringArray patterns;

    for (const auto& extension : extensions)
        for (const auto& spelling : { extension, extension.toLowerCase(), extension.toUpperCase() })
            patterns.addIfNotAlreadyThere ("*." + spelling);

    return patterns.joinIntoString (";");
}

//==============================================================================
juce::String chooseSaveFile (const juce::String& title, const juce::String& pattern, const juce::File& startFolder)
{
    if (installedDialogs.chooseSaveFile)
        return installedDialogs.chooseSaveFile (title, pattern, startFolder);

    juce::FileChooser chooser (title, startFolder, pattern, true);
    const bool chosen = chooser.browseForFileToSave (true);
    repaintAllWindows();
    return chosen ? localPathOf (chooser) : juce::String();
}

juce::String chooseExistingFile (const juce::String& title, const juce::String& pattern, const juce::File& startFolder)
{
    if (installedDialogs.chooseExistingFile)
        return installedDialogs.chooseExistingFile (title, pattern, startFolder);

    juce::FileChooser chooser (title, startFolder, pattern, true);
    const bool chosen = chooser.browseForFileToOpen();
    repaintAllWindows();
    return chosen ? localPathOf (chooser) : juce::String();
}

juce::StringArray chooseImportFiles (const juce::String& pattern, const juce::File& startFolder)
{
    const juce::String title = "Choose one or more banks (." + singleBankExtension().toLowerCase() + " & ."
                             + multiBankExtension().toLowerCase() + ") to import.";

    if (installedDialogs.chooseImportFiles)
        return installedDialogs.chooseImportFiles (title, pattern, startFolder);

    juce::FileChooser chooser (title, startFolder, pattern, true);
    juce::StringArray paths;

    const bool chosen = chooser.browseForMultipleFilesToOpen();
    repaintAllWindows();

    if (chosen)
        for (const auto& url : chooser.getURLResults())
            paths.add (url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false));

    return paths;
}

//==============================================================================
bool importBank()
{
    const auto chosen = chooseImportFiles (caseBlindPattern ({ singleBankExtension(), multiBankExtension() }),
                                           importStartFolder());

    if (chosen.isEmpty())
        return false;

    setLastImportBankPath (juce::File (chosen[0]).getParentDirectory().getFullPathName());
    saveSettings();

    const auto packs = lineFolder (FolderKeys::packs);
    bool imported = false;

    for (const auto& path : chosen)
    {
        const juce::File source (path);
        const auto target = packs.getChildFile (source.getFileName());

        if (target.exists())
        {
            postStatusText (BankCommandTexts::alreadyImported);
            continue;
        }

        if (! source.existsAsFile())
            continue;

        if (! isBankFileOfCurrentLine (source))
        {
            postStatusText (notABankText (source.getFileName()));
            continue;
        }

        if (copyFile (path, target.getFullPathName()))
        {
            postStatusText (BankCommandTexts::importCompleted);
            imported = true;
        }
        else
        {
            postStatusText (BankCommandTexts::importFailed);
        }
    }

    return imported;
}

bool copyFile (const juce::String& source, const juce::String& target)
{
    const auto file = source.isNotEmpty() ? juce::File (source) : juce::File();

    if (source.isEmpty() || ! file.existsAsFile())
    {
        postStatusText (BankCommandTexts::copySourceMissing);
        return false;
    }

    // Read whole (bank files are bounded) so the target appears only complete,
    // and never over a file that came into being meanwhile.
    juce::MemoryBlock bytes;
    RegularFileInputStream in (file);
    const juce::File destination (target);

    if (in.failedToOpen() || ! readStreamLimited (in, bytes, BankFileLimits::maxBankFileBytes)
        || destination.exists() || ! replaceFileAtomically (destination, bytes.getData(), bytes.getSize()))
    {
        postStatusText (BankCommandTexts::copyFailed);
        return false;
    }

    return true;
}

juce::String createBankFile (int type)
{
    const auto extension = type == 1 ? multiBankExtension() : singleBankExtension();
    const juce::String title = type == 1 ? "Create New Multi Bank" : "Create New Single Bank";
    const auto chosen = chooseSaveFile (title, caseBlindPattern ({ extension }), lineFolder (FolderKeys::user));

    if (chosen.isEmpty())
        return chosen;

    const auto path = withEnding (chosen, extension, title);

    if (path.isEmpty())
        return chosen;

    if (juce::File (path).getFileNameWithoutExtension().length() > 100)
    {
        postStatusText (BankCommandTexts::fileNameTooLong);
        return path;
    }

    if (! createEmptyBankFile (path))
        postStatusText ("The bank file could not be written.");

    return path;
}

void backupUnit (int deviceType, SequenceOutcome outcome)
{
    if (! isUnitConnected())
    {
        postStatusText (connectFirstText());
        return;
    }

    const auto extension = backupExtensionFor (deviceType);
    const juce::String title = "Backup Unit";
    auto path = chooseSaveFile (title, caseBlindPattern ({ extension }), lineFolder (FolderKeys::backup));

    if (path.isNotEmpty())
        path = withEnding (path, extension, title);

    if (path.isEmpty())
        return;

    // The old file stays until the new backup is complete: the writer replaces
    // it in one step, and a failed or cancelled backup writes nothing.
    auto& image = theBackupImage();
    image.reset();
    image.filePath = path;

    juce::SparseSet<int> singles, multis;
    singles.addRange ({ 0, UnitBackupImage::numBanks });

    if (backupHoldsMultis (deviceType))
        multis.addRange ({ 0, UnitBackupImage::numMultis });

    unitBackup (singles, multis, LinePolicy::current().backupsHoldArpPhrase(), &image,
                releasingImageWhenDone (std::move (outcome)));
}

juce::String chooseRestoreFile (int deviceType)
{
    const auto path = chooseExistingFile ("Restore Unit", caseBlindPattern ({ backupExtensionFor (deviceType) }),
                                          lineFolder (FolderKeys::backup));

    if (path.isEmpty())
        return {};

    if (! juce::File (path).existsAsFile())
    {
        postStatusText (BankCommandTexts::fileMissing);
        return {};
    }

    return path;
}

void restoreUnit (int deviceType, SequenceOutcome outcome)
{
    if (! isUnitConnected())
    {
        postStatusText (connectFirstText());
        return;
    }

    const auto path = chooseRestoreFile (deviceType);

    if (path.isEmpty())
        return;

    // Only a backup that read sends anything: a damaged file would otherwise
    // wipe the unit's favourites and write no bank.
    if (! loadBackupFile (path))
    {
        releaseBackupImage();
        postStatusText (unreadableBackupText (juce::File (path).getFileName()));
        return;
    }

    const auto question = juce::String ("This will replace ALL banks on the ") + lineName() + ". Proceed?";

    // Nothing is sent yet, so the read file can go.
    if (! askYesNo ("WARNING!", question))
    {
        releaseBackupImage();
        return;
    }

    if (! isUnitConnected())
    {
        releaseBackupImage();
        postStatusText (connectFirstText());
        return;
    }

    unitRestore (LinePolicy::current().backupsHoldArpPhrase(), theBackupImage(),
                 releasingImageWhenDone (std::move (outcome)));
}
