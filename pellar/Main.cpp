// Pellar registers the instruments' USB devices on this computer: it runs
// the registration script that ships beside it and waits for it to end.
// Exit code 0: the script was started and ended (its own result is not passed
// on); 1: it could not be started or the wait failed. Pellar prints nothing;
// the script's output goes where Pellar's goes.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    juce::File executableFile()
    {
        // JUCE finds the executable through the name it was started by, which
        // is a bare name when a shell found it on the PATH; the kernel's link
        // names the file itself.
        const juce::File self ("/proc/self/exe");

        if (self.isSymbolicLink())
            return self.getLinkedTarget();

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    }

    int runScript (const juce::File& script)
    {
        // The shell would report a missing script only through its own exit
        // code, which is not ours to judge, so it is looked for first.
        if (! script.existsAsFile() || ! script.hasReadAccess())
            return 1;

        const auto scriptPath = script.getFullPathName().toStdString();
        char shell[] = "/bin/sh";
        char* arguments[] = { shell, const_cast<char*> (scriptPath.c_str()), nullptr };
        pid_t child = 0;

        if (posix_spawn (&child, shell, nullptr, nullptr, arguments, environ) != 0)
            return 1;

        int status = 0;

        while (waitpid (child, &status, 0) < 0)
            if (errno != EINTR)
                return 1;

        return 0;
    }
}

int main()
{
    const auto folder = executableFile().getParentDirectory();
    return runScript (folder.getChildFile ("driverx64").getChildFile ("registUpdateDriver.sh"));
}
