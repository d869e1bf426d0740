// Bank file load and save per kind, beside a plain write of the same bytes.
// Each bank has all 128 slots filled; what is loaded must save and load back stably. A save is set against writing the
// saved file's bytes to a file with the same syncs (the file, then its
// folder) and no other work, and against the same bytes replacing the file
// the way a save does (a new file beside it, synced, renamed over it, the
// folder synced): the first shows the whole cost of a save, the second what
// the program adds to the file system's own cost of an atomic replacement.
// A load is the whole read into an emptied bank.
// Runs are interleaved; medians are printed.
//
//   orvek_bank_bench [--runs N]     (default 31)

#include "banks/BankBench.h"
#include "platform/FolderSync.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace
{
double timeMs (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

double median (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

bool writePlain (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out (file);

    if (out.failedToOpen() || ! out.setPosition (0) || out.truncate().failed())
        return false;

    const auto written = out.write (bytes.getData(), bytes.getSize());
    out.flush();   // syncs the file
    return written && out.getStatus().wasOk() && syncFolder (file.getParentDirectory());
}

bool writeReplacing (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + "_new");
    const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    const auto written = ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
    const auto synced = ::fsync (fd) == 0;
    ::close (fd);

    return written && synced
        && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0
        && syncFolder (file.getParentDirectory());
}

bool save (BankBench& bank, const juce::File& file)
{
    const auto path = file.getFullPathName();
    return bank.single != nullptr ? bank.single->saveToFile (path) : bank.multi->saveToFile (path);
}

bool load (BankBench& bank, const juce::File& file)
{
    const auto path = file.getFullPathName();
    return (bank.single != nullptr ? bank.single->load (path) : bank.multi->load (path)) == 0;
}

const char* extensionFor (BankKind kind)
{
    switch (kind)
    {
        case BankKind::tarqaSingle: return ".tarqa";
        case BankKind::tarqaMulti:  return ".tarqamulti";
        case BankKind::mordaSingle: return ".Mordatrone";
        case BankKind::mordaMulti:  return ".Mordatronemulti";
    }

    return "";
}
}

int main (int argc, char** argv)
{
    int runs = 31;

    for (int i = 1; i + 1 < argc; i += 2)
        if (juce::String (argv[i]) == "--runs")
            runs = juce::jmax (1, std::atoi (argv[i + 1]));

    const auto folder = juce::File::createTempFile ("bank-bench");
    folder.createDirectory();
    bool allOk = true;

    double loadAverage[3] = {};
    const auto loads = getloadavg (loadAverage, 3);
    std::printf ("Bank files, all slots filled, %d interleaved runs each, medians (load average %.2f):\n",
                 runs, loads > 0 ? loadAverage[0] : -1.0);
    std::printf ("%-12s %9s %9s %9s %9s %10s %9s %11s\n", "kind", "bytes", "load ms", "save ms", "plain ms",
                 "save/plain", "atomic ms", "save/atomic");

    for (auto kind : { BankKind::tarqaSingle, BankKind::tarqaMulti, BankKind::mordaSingle, BankKind::mordaMulti })
    {
        LineScope line (isMorda (kind));
        BankBench source (kind);
        source.fill();
        BankBench target (kind);

        const auto bankFile = folder.getChildFile (juce::String ("bank") + extensionFor (kind));
        const auto plainFile = folder.getChildFile (juce::String ("plain") + extensionFor (kind) + ".bin");
        const auto atomicFile = folder.getChildFile (juce::String ("atomic") + extensionFor (kind) + ".bin");
        std::vector<double> loadTimes, saveTimes, plainTimes, atomicTimes;

        allOk = save (source, bankFile) && allOk;
        juce::MemoryBlock bytes;
        bankFile.loadFileAsData (bytes);

        for (int run = 0; run < runs; ++run)
        {
            saveTimes.push_back (timeMs ([&] { allOk = save (source, bankFile) && allOk; }));
            plainTimes.push_back (timeMs ([&] { allOk = writePlain (plainFile, bytes) && allOk; }));
            atomicTimes.push_back (timeMs ([&] { allOk = writeReplacing (atomicFile, bytes) && allOk; }));
            loadTimes.push_back (timeMs ([&] { allOk = load (target, bankFile) && allOk; }));
        }

        // A loaded bank saves to bytes that load and save to the same bytes again. (The first
        // save may differ: the filled test patches run past what a Mordatrone record keeps.)
        const auto again = folder.getChildFile (juce::String ("again") + extensionFor (kind));
        const auto twice = folder.getChildFile (juce::String ("twice") + extensionFor (kind));
        juce::MemoryBlock savedAgain, savedTwice;
        const auto readBack = save (target, again) && load (target, again) && save (target, twice)
                           && again.loadFileAsData (savedAgain) && twice.loadFileAsData (savedTwice)
                           && savedAgain == savedTwice && savedAgain.getSize() > 0;
        allOk = allOk && readBack;
        std::printf ("%-12s %9d %9.3f %9.3f %9.3f %9.2fx %9.3f %10.2fx%s\n", kindName (kind), (int) bytes.getSize(),
                     median (loadTimes), median (saveTimes), median (plainTimes),
                     median (saveTimes) / median (plainTimes), median (atomicTimes),
                     median (saveTimes) / median (atomicTimes), readBack ? "" : "   (read back differs)");
    }

    folder.deleteRecursively();

    if (! allOk)
        std::printf ("error: a save or load failed, or a bank did not read back as written\n");

    return allOk ? 0 : 1;
}
