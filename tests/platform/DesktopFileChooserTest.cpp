/*
 * Tests DesktopFileChooser, which runs a desktop file dialog program as a child process and hands
 * a Result to a callback. Each test sets up a StandInChooser with the answer to print, the exit
 * code and the program name, and can read back the arguments the program got. answerOf launches a
 * request and pumps messages until the callback has run. The tests cover which answers yield
 * paths, the arguments for each mode, which program is picked, that the message loop keeps running
 * while the dialog is open, and that the dialog ends with its owner and with its program.
 */
#include "platform/DesktopFileChooser.h"
#include "support/HostileShapes.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInChooser.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Passed to posix_spawn so the host program gets this process's environment as it stands.
extern char** environ;

namespace
{
using Mode = DesktopFileChooser::Mode;
using Outcome = DesktopFileChooser::Outcome;

// Every request has the same title and the pattern list "*.a;*.b", which the argument test expects
// as "*.a *.b"; overwrite warnings are on for saves only.
DesktopFileChooser::Request request (Mode mode, const juce::File& start = {})
{
    DesktopFileChooser::Request r;
    r.mode = mode;
    r.title = "Select file";
    r.start = start;
    r.patterns = "*.a;*.b";
    r.warnAboutOverwrite = mode == Mode::saveFile;
    return r;
}

/** What the chooser answered, once it has closed. */
DesktopFileChooser::Result answerOf (const DesktopFileChooser::Request& request)
{
    std::optional<DesktopFileChooser::Result> answer;
    // The callback fills answer; a null chooser from launch becomes noChooser without any waiting.
    const auto chooser = DesktopFileChooser::launch (request, [&answer] (DesktopFileChooser::Result result) { answer = std::move (result); });

    if (chooser == nullptr)
        return { Outcome::noChooser, {}, {} };

    // The answer is only delivered while messages are pumped, not on this call's own stack.
    pumpMessagesUntil ([&answer] { return answer.has_value(); });
    // If pumping gave up with no answer, a chosen result with the path "no answer" is returned, so
    // the test's path check fails visibly.
    return answer.value_or (DesktopFileChooser::Result { Outcome::chosen, { "no answer" }, {} });
}

/** The process is gone, or is a zombie nobody has reaped yet. */
bool hasEnded (int pid)
{
    // The state letter follows the last ')' in /proc/<pid>/stat, since the command name in
    // parentheses may hold spaces or brackets; a missing file reads as empty, meaning the process
    // is gone.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
}

// One scripted answer: the bytes the chooser prints and its exit code, with the outcome, paths and
// refused path expected from them.
struct AnswerCase
{
    const char* what;
    Mode mode;
    std::string answer;
    int exitCode;
    Outcome outcome;
    juce::StringArray paths;
    // Empty when nothing is refused, or when the refused line was "(null)" and so holds no path to
    // show.
    juce::String refusedPath;
};
}

TEST (DesktopFileChooser, TakesOnlyWellFormedPathsFromTheChoosersAnswer)
{
    // What each malformed sequence is expected to become within refusedPath; the overlong case
    // expects two of it.
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    // One bad path among several refuses the whole answer, leaving paths empty. A nonzero exit is
    // a cancel even after a path was printed, and an empty answer with exit 0 is a cancel too.
    const std::vector<AnswerCase> cases {
        { "one file", Mode::openFile, "/tmp/banks/My Bank.tarqa\n", 0, Outcome::chosen, { "/tmp/banks/My Bank.tarqa" }, {} },
        { "a folder", Mode::chooseFolder, "/tmp/out\n", 0, Outcome::chosen, { "/tmp/out" }, {} },
        { "several, one with a colon", Mode::openFiles, "/tmp/a:b.tarqa\n/tmp/c d.tarqa\n", 0, Outcome::chosen,
          { "/tmp/a:b.tarqa", "/tmp/c d.tarqa" }, {} },
        { "a name opening with an overlong NUL", Mode::openFile, "/tmp/banks/" + shapes::overlongUtf8FileName() + "\n", 0,
          Outcome::notUtf8, {}, "/tmp/banks/" + replacement + replacement + juce::String::repeatedString ("A", 200) + ".tarqa" },
        { "a malformed folder in the second of several", Mode::openFiles, "/tmp/ok.tarqa\n/tmp/\xff/x.tarqa\n", 0,
          Outcome::notUtf8, {}, "/tmp/" + replacement + "/x.tarqa" },
        { "a saved name cut inside a character", Mode::saveFile, "/tmp/\xc3\n", 0, Outcome::notUtf8, {}, "/tmp/" + replacement },
        { "a name zenity could not convert", Mode::saveFile, "(null)\n", 0, Outcome::notUtf8, {}, {} },
        { "one of several zenity could not convert", Mode::openFiles, "/tmp/ok.tarqa\n(null)\n", 0, Outcome::notUtf8, {}, {} },
        { "a relative path", Mode::openFile, "banks/x.tarqa\n", 0, Outcome::notAbsolute, {}, "banks/x.tarqa" },
        { "a relative one of several", Mode::openFiles, "/tmp/ok.tarqa\nx.tarqa\n", 0, Outcome::notAbsolute, {}, "x.tarqa" },
        { "cancelled", Mode::openFile, "", 1, Outcome::cancelled, {}, {} },
        { "closed without a choice", Mode::openFile, "", 0, Outcome::cancelled, {}, {} },
        { "failed after printing", Mode::openFile, "/tmp/x.tarqa\n", 5, Outcome::cancelled, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Scoped to the loop body so each case gets a fresh program and answer.
        StandInChooser chooser (c.answer, c.exitCode);
        const auto result = answerOf (request (c.mode));

        EXPECT_EQ (result.outcome, c.outcome) << c.what;
        EXPECT_EQ (result.paths, c.paths) << c.what;
        EXPECT_EQ (result.refusedPath, c.refusedPath) << c.what;
    }
}

TEST (DesktopFileChooser, AsksZenityAsJuceDoesButForOnePathALine)
{
    const auto start = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The start folder is expected with a trailing slash.
    const auto startArgument = "--filename=" + start.getFullPathName() + "/";

    struct ArgumentCase { Mode mode; juce::StringArray expected; juce::StringArray absent; };
    // Each mode lists arguments that must be present and ones that must not; multiple selection
    // asks for an empty separator, and the answers above come one path a line.
    const std::vector<ArgumentCase> cases {
        { Mode::openFile, { "--file-selection", "--title=Select file", "--file-filter=*.a *.b", startArgument },
          { "--save", "--multiple", "--directory" } },
        { Mode::openFiles, { "--file-selection", "--multiple", "--separator=" }, { "--save" } },
        { Mode::saveFile, { "--file-selection", "--save", "--confirm-overwrite", "--file-filter=*.a *.b" }, { "--multiple" } },
        { Mode::chooseFolder, { "--file-selection", "--directory", startArgument }, { "--file-filter=*.a *.b" } },
    };

    for (const auto& c : cases)
    {
        StandInChooser chooser ("/tmp/x\n");
        answerOf (request (c.mode, start));
        const auto arguments = chooser.arguments();

        for (const auto& expected : c.expected)
            EXPECT_TRUE (arguments.contains (expected)) << expected << " in " << arguments.joinIntoString (" ");

        for (const auto& absent : c.absent)
            EXPECT_FALSE (arguments.contains (absent)) << absent << " in " << arguments.joinIntoString (" ");
    }
}

TEST (DesktopFileChooser, KdialogInAKdeSessionOrWithoutZenityAndNothingWithoutEither)
{
    const auto start = juce::File::getSpecialLocation (juce::File::tempDirectory);

    {
        // Here kdialog is picked, and it gets the title, the mode, the start folder and the
        // patterns in parentheses, in this order.
        StandInChooser chooser ("/tmp/k.tarqa\n", 0, "kdialog", {}, true);
        const auto result = answerOf (request (Mode::openFile, start));

        EXPECT_EQ (result.outcome, Outcome::chosen);
        EXPECT_EQ (chooser.arguments ("kdialog"),
                   juce::StringArray ("--title=Select file", "--getopenfilename", start.getFullPathName(), "(*.a *.b)"));
    }
    {
        StandInChooser chooser ("/tmp/k.tarqa\n", 0, "zenity");
        chooser.add ("kdialog");
        // With both programs present, KDE_FULL_SESSION=true makes kdialog the pick over zenity.
        const ScopedEnvironment kde ("KDE_FULL_SESSION", "true");
        EXPECT_EQ (answerOf (request (Mode::openFile)).outcome, Outcome::chosen);
        EXPECT_FALSE (chooser.arguments ("kdialog").isEmpty());
        EXPECT_TRUE (chooser.arguments ("zenity").isEmpty());
    }
    {
        // With no program set up, nothing is found and the outcome is noChooser.
        StandInChooser nothing ("", 0, nullptr, {}, true);
        EXPECT_EQ (answerOf (request (Mode::openFile)).outcome, Outcome::noChooser);
    }
}

TEST (DesktopFileChooser, KeepsTheMessageLoopGoingAndEndsWithTheChooserNotItsHelpers)
{
    // The chooser answers only once the message loop has run a call posted
    // before it started, and leaves a helper behind that holds its output open.
    StandInChooser chooser ("/tmp/x.tarqa\n", 0, "zenity",
                            "while [ ! -e \"$dir/go\" ]; do /bin/sleep 0.01; done\n"
                            "/bin/sleep 600 &\n"
                            "echo $! > \"$dir/helper\"");
    const auto go = chooser.folder.getChildFile ("go");
    // Posted before launch; the script answers only after this runs, so an answer shows the
    // message loop was pumped while the chooser ran.
    juce::MessageManager::callAsync ([go] { go.create(); });

    // The helper's pid from the file the script wrote; 0 until it exists.
    const auto helper = [&chooser] { return chooser.folder.getChildFile ("helper").loadFileAsString().trim().getIntValue(); };

    // Should the chooser wait for the helper, a watchdog ends the helper after
    // a grace period far beyond any answer; the test fails on that, not on time.
    std::mutex lock;
    std::condition_variable returnedOrNot;
    bool returned = false, fired = false;
    // Waits up to 60 seconds for word that answerOf returned; if none comes, killing the helper
    // closes the output it holds, so answerOf can return and the test fails on fired instead of
    // hanging.
    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> guard (lock);

        if (! returnedOrNot.wait_for (guard, std::chrono::seconds (60), [&] { return returned; }))
        {
            fired = true;
            ::kill (helper(), SIGKILL);
        }
    });

    const auto result = answerOf (request (Mode::openFile));

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so the watchdog's predicate cannot miss it between checking and
        // sleeping.
        returned = true;
    }
    returnedOrNot.notify_one();
    watchdog.join();

    EXPECT_FALSE (fired) << "the chooser waited for the helper holding its output";
    EXPECT_EQ (result.outcome, Outcome::chosen);
    EXPECT_EQ (result.paths, juce::StringArray ("/tmp/x.tarqa"));

    // The helper outlives the chooser, so it is killed here rather than left running its
    // 600-second sleep.
    ASSERT_GT (helper(), 0);
    ::kill (helper(), SIGKILL);
}

TEST (DesktopFileChooser, EndsWithItsOwnerAndWithTheProgramHoweverThatEnds)
{
    // The chooser notes its process id and waits for a word that never comes.
    const std::string waiting = "echo $$ > \"$dir/pid\"\n"
                                "while [ ! -e \"$dir/go\" ]; do /bin/sleep 0.05; done";
    StandInChooser chooser ("/tmp/x.tarqa\n", 0, "zenity", waiting);
    const auto pidFile = chooser.folder.getChildFile ("pid");
    const auto chooserPid = [&pidFile] { return pidFile.loadFileAsString().trim().getIntValue(); };
    const auto started = [&] { return chooserPid() > 0; };

    // Let go by its owner: the chooser ends, and nobody hears an answer.
    {
        bool heard = false;
        // The callback only records whether it ran.
        auto owned = DesktopFileChooser::launch (request (Mode::openFile), [&heard] (DesktopFileChooser::Result) { heard = true; });
        ASSERT_NE (owned, nullptr);
        ASSERT_TRUE (pollUntil (started));
        // Dropping the only pointer to the chooser must end its process.
        owned = nullptr;
        ASSERT_TRUE (pollUntil ([&] { return hasEnded (chooserPid()); })) << "the chooser outlived its owner";
        // Pumped after the process ended so any answer already posted would reach the callback and
        // be caught.
        pumpMessages();
        EXPECT_FALSE (heard);
    }

    // A program with a chooser open, ended with SIGTERM: its chooser goes too.
    ASSERT_TRUE (pidFile.deleteFile());
    // ORVEK_CHOOSER_HOST is a separate program, given by the build, that opens a chooser; spawning
    // it lets SIGTERM end a whole program while its chooser is open.
    char host[] = ORVEK_CHOOSER_HOST;
    char* arguments[] = { host, nullptr };
    pid_t program = -1;
    ASSERT_EQ (posix_spawn (&program, host, nullptr, nullptr, arguments, environ), 0);
    ASSERT_TRUE (pollUntil (started)) << "the program opened no chooser";

    ::kill (program, SIGTERM);
    int status = 0;
    ASSERT_EQ (::waitpid (program, &status, 0), program);
    // The program must have died of SIGTERM itself, not exited some other way.
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);
    EXPECT_TRUE (pollUntil ([&] { return hasEnded (chooserPid()); })) << "the chooser stayed after its program was ended";

    // Kills a chooser that survived so it does not keep looping after the test.
    if (! hasEnded (chooserPid()))
        ::kill (chooserPid(), SIGKILL);
}
