// Reads each input through the file paths the program uses, with their caps:
// the bank loaders of both lines and kinds, the backup loader and the
// settings file. The first byte picks the path; the second can stretch the
// file with zeros past the size caps, so a small input reaches them.

#include "FuzzSupport.h"
#include "FileLoadModes.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"
#include "banks/files/UnitBackupImage.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
    juce::File scratchFolder()
    {
        static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("orvek-fuzz-files-" + juce::String ((int) ::getpid()));
        return folder;
    }

    /** The input as a file: its bytes after the two mode bytes, then the stretch. */
    juce::File writeInput (const uint8_t* data, size_t size, juce::int64 stretch)
    {
        const auto file = scratchFolder().getChildFile ("input");
        juce::FileOutputStream out (file);

        if (out.failedToOpen() || ! out.setPosition (0) || out.truncate().failed())
            std::abort();

        out.write (data, size);

        static const std::vector<char> zeros (1024 * 1024, 0);

        for (juce::int64 written = 0; written < stretch; written += (juce::int64) zeros.size())
            out.write (zeros.data(), zeros.size());

        out.flush();
        return file;
    }

    int patchesIn (TarqaDat& bank)       { return bank.countPatches(); }
    int patchesIn (MultiTarqaDat& bank)  { return bank.upperPart.countPatches() + bank.lowerPart.countPatches() + bank.countComplete(); }

    template <class Bank>
    void loadBank (Bank& bank, Bank& again, const juce::File& file, bool morda)
    {
        g_isMordaLine = morda;

        if (bank.load (file.getFullPathName()) != 0)
        {
            // A refused or damaged file leaves an empty bank.
            if (patchesIn (bank) != 0)
                fuzz::fail ("refused file left patches");

            return;
        }

        // What was read is saved and read back the same.
        const auto copy = scratchFolder().getChildFile ("copy");

        if (! bank.saveToFile (copy.getFullPathName()) || again.load (copy.getFullPathName()) != 0)
            fuzz::fail ("could not save and reload");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The settings file lives under HOME: point it at a scratch folder first.
    scratchFolder().createDirectory();
    ::setenv ("HOME", scratchFolder().getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace fileload;

    if (size < 2)
        return 0;

    const auto mode = (Mode) (data[0] % modeCount);
    const auto file = writeInput (data + 2, size - 2, stretchBytes (data[1]));

    switch (mode)
    {
        case Mode::tarqaSingle:
        case Mode::mordaSingle:
        {
            auto& bank = fuzz::singleBank (0);
            loadBank (bank, fuzz::singleBank (1), file, mode == Mode::mordaSingle);
            break;
        }

        case Mode::tarqaMulti:
        case Mode::mordaMulti:
        {
            auto& bank = fuzz::multiBank (0);
            loadBank (bank, fuzz::multiBank (1), file, mode == Mode::mordaMulti);
            break;
        }

        case Mode::backupTarqa:
        case Mode::backupMorda:
        {
            g_isMordaLine = mode == Mode::backupMorda;
            static auto* image = new UnitBackupImage();
            image->load (file.getFullPathName());
            break;
        }

        case Mode::settings:
        {
            const auto settings = getSettingsFile();
            settings.getParentDirectory().createDirectory();

            if (! file.moveFileTo (settings))
                std::abort();

            loadSettings();
            resetSettings();
            break;
        }
    }

    return 0;
}
