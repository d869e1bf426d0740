/*
 * Tests the pellar program by copying the built binary alone into a temporary folder and running
 * it there. The tests expect it to exit with 1 when its driverx64 folder, or that folder's
 * registUpdateDriver.sh, is missing. Otherwise it runs the script, waits for it, passes on only
 * the script's output and exits with 0 whatever the script returns. PellarFolder owns the folder
 * and the copy, writes the script, and runs the copy by full path or by bare name, with PATH
 * prepended only for the spawn. The last test runs the shipped driver folder's script against a
 * rules folder of its own and a udevadm on PATH that logs its arguments.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    struct Run
    {
        // Stays -1 when the process could not be started, so a failed start never reads as one of
        // the exit codes the tests expect.
        int exitCode = -1;
        // Standard output and standard error together, since both are requested when the process
        // starts.
        juce::String output;
    };

    /** A copy of the built program alone in a temporary folder. */
    class PellarFolder
    {
    public:
        // Each step is only expected, not asserted, so a failed one is reported and the test
        // carries on to its own checks.
        PellarFolder()
        {
            EXPECT_TRUE (folder.createDirectory());
            // PELLAR_PROGRAM is the built program's path, given by the build; the copy has nothing
            // beside it, so each run sees only what the test puts in the folder.
            EXPECT_TRUE (juce::File (PELLAR_PROGRAM).copyFileTo (program));
            EXPECT_TRUE (program.setExecutePermission (true));
        }

        // Removes the copy, the script and anything a test wrote under the folder.
        ~PellarFolder()     { folder.deleteRecursively(); }

        // The folder the program looks for beside itself; it is not created here, so a fresh
        // PellarFolder lacks it.
        juce::File driverFolder() const     { return folder.getChildFile ("driverx64"); }

        void writeScript (const juce::String& body) const
        {
            EXPECT_TRUE (driverFolder().createDirectory());
            // Written with LF line ends; no execute permission is set on the script.
            EXPECT_TRUE (driverFolder().getChildFile ("registUpdateDriver.sh").replaceWithText (body, false, false, "\n"));
        }

        /** Runs the copy by its full path, or by its bare name found on the
            PATH as a shell would (the program must still find its folder). */
        Run run (juce::StringArray arguments = {}, bool byName = false) const
        {
            // The first argument becomes argv[0]; with byName it holds no folder at all.
            arguments.insert (0, byName ? "pellar" : program.getFullPathName());
            juce::ChildProcess process;
            Run result;

            // Saved so this process's PATH can be restored right after the spawn.
            const juce::String oldPath (std::getenv ("PATH"));

            // Prepending the temp folder makes it the first place searched for "pellar", ahead of
            // any installed copy.
            if (byName)
                setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

            const auto started = process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
            // Restored straight after start: the child has already taken its environment, and
            // later runs and tests must not search the temp folder.
            setenv ("PATH", oldPath.toRawUTF8(), 1);

            if (! started)
                return result;

            // Reads until the child closes its output; the wait below then only collects the exit
            // code, for up to 60 seconds.
            result.output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            result.exitCode = (int) process.getExitCode();
            return result;
        }

        juce::File folder { juce::File::createTempFile ("pellar") };
        juce::File program { folder.getChildFile ("pellar") };
    };
}

TEST (Pellar, WithoutTheDriverFolderExitsWithOne)
{
    PellarFolder pellar;
    const auto result = pellar.run();
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.isEmpty());

    ASSERT_TRUE (pellar.driverFolder().createDirectory());
    EXPECT_EQ (pellar.run().exitCode, 1);   // the folder without its script
}

TEST (Pellar, WaitsForTheScriptAndIgnoresItsResultAndItsOwnArguments)
{
    PellarFolder pellar;
    const auto marker = pellar.folder.getChildFile ("ran");
    // The script sleeps a second so a program that did not wait would return early, records its
    // argument count in the marker, writes to both streams and exits with 7 so the test can check
    // that status is dropped.
    pellar.writeScript ("sleep 1\n"
                        "echo \"$#\" > '" + marker.getFullPathName() + "'\n"
                        "echo from the script\n"
                        "echo to stderr >&2\n"
                        "exit 7\n");

    // Three runs: by path with no arguments, by path with two arguments, and by bare name through
    // PATH.
    for (const auto& [arguments, byName] : { std::pair<juce::StringArray, bool> { {}, false },
                                             { { "--quiet", "extra words" }, false },
                                             { {}, true } })
    {
        // Deleted first so a marker left by an earlier run cannot pass this one.
        marker.deleteFile();
        const auto started = juce::Time::getMillisecondCounter();
        const auto result = pellar.run (arguments, byName);

        EXPECT_EQ (result.exitCode, 0);
        // Compared as unsigned to match getMillisecondCounter; at least 1000 ms shows the program
        // waited out the script's sleep.
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, 1000u);
        EXPECT_EQ (marker.loadFileAsString().trim(), "0");   // the script gets none of the arguments
        EXPECT_EQ (result.output, "from the script\nto stderr\n");   // the script's output, nothing of Pellar's own
    }
}

TEST (Pellar, ShippedScriptInstallsTheRuleAndReloadsUdev)
{
    PellarFolder pellar;
    // PELLAR_DRIVER_FOLDER is the driver folder as shipped, so its own script runs here rather
    // than one written by the test.
    ASSERT_TRUE (juce::File (PELLAR_DRIVER_FOLDER).copyDirectoryTo (pellar.driverFolder()));

    // A stand-in udevadm that logs its calls, and a rules folder of our own.
    const auto tools = pellar.folder.getChildFile ("tools");
    const auto rules = pellar.folder.getChildFile ("rules");
    const auto log = pellar.folder.getChildFile ("udevadm.log");
    ASSERT_TRUE (tools.createDirectory() && rules.createDirectory());
    const auto udevadm = tools.getChildFile ("udevadm");
    // This udevadm appends each call's arguments, as one line, to the log.
    ASSERT_TRUE (udevadm.replaceWithText ("#!/bin/sh\necho \"$*\" >> '" + log.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (udevadm.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    // Set in this process so the spawned program and the script it runs inherit both;
    // UDEV_RULES_DIR sends the rule into the test's rules folder.
    setenv ("PATH", (tools.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    setenv ("UDEV_RULES_DIR", rules.getFullPathName().toRawUTF8(), 1);
    const auto result = pellar.run();
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    unsetenv ("UDEV_RULES_DIR");

    EXPECT_EQ (result.exitCode, 0);
    const auto installed = rules.getChildFile ("60-orvek-instruments.rules");
    EXPECT_TRUE (installed.hasIdenticalContentTo (pellar.driverFolder().getChildFile ("60-orvek-instruments.rules")));
    EXPECT_TRUE (installed.loadFileAsString().contains ("0a67"));
    EXPECT_TRUE (result.output.contains ("Installed the udev rule")) << result.output;

    juce::StringArray calls;
    calls.addLines (log.loadFileAsString().trim());
    // Exactly two calls, the rules reload before the trigger, so the new rule is loaded before
    // devices are triggered.
    ASSERT_EQ (calls.size(), 2);
    EXPECT_EQ (calls[0], "control --reload-rules");
    EXPECT_TRUE (calls[1].startsWith ("trigger")) << calls[1];
}
