/*
 * Runs the two firmware updates on the worker thread and turns their results into calls on the
 * updater panel. The USB path hands the package to a UsbBurnEngine and maps its progress reports
 * to the bar. The serial path first reopens and rechecks the container, then tries each CDC port
 * in turn with serialTransfer and keeps the first one that succeeds. Both paths disable the
 * controls for the transfer and re-enable them before the outcome box is shown. After a success
 * they show the success box and then watch, in 50 ms rounds, until the unit disappears or the
 * shared stop flag or shouldExit ends the watch.
 */
#include "UpdateWorkers.h"

#include "BurnContext.h"
#include "FirmwareContainer.h"
#include "UsbBurnEngine.h"
#include "platform/InstrumentPorts.h"
#include "platform/RegularFileInputStream.h"

namespace
{
    // One watch round; waitWatchRound splits it into 10 ms sleeps.
    constexpr int watchIntervalMs = 50;
    constexpr int unitCheckTries = 3;
    constexpr int logBufferBytes = 16384;

    // An empty shouldExit never asks to end, so only the flag counts then.
    bool shouldEnd (const std::atomic<bool>& stopWatching, const ShouldExit& shouldExit)
    {
        return stopWatching.load() || (shouldExit && shouldExit());
    }

    /** Waits one watch round in short steps, so a stop is seen at once.
        False when the watch should end. */
    bool waitWatchRound (const std::atomic<bool>& stopWatching, const ShouldExit& shouldExit)
    {
        // With 50 ms in 10 ms steps this checks and sleeps five times, so a stop is noticed within
        // about 10 ms.
        for (int waited = 0; waited < watchIntervalMs; waited += 10)
        {
            if (shouldEnd (stopWatching, shouldExit))
                return false;

            juce::Thread::sleep (10);
        }

        // Checked once more after the last sleep, so a stop set during it ends the watch before
        // another device probe.
        return ! shouldEnd (stopWatching, shouldExit);
    }

    void watchUsbUnit (UpdaterUi& ui, const std::atomic<bool>& stopWatching, const ShouldExit& shouldExit)
    {
        // A separate engine used only for presence checks; it does not hold the device between
        // rounds.
        UsbBurnEngine watchEngine;

        while (waitWatchRound (stopWatching, shouldExit))
        {
            bool present = false;

            try
            {
                // Presence means openFirst finds the device; it is closed again at once, so the
                // next round starts from a closed device.
                present = watchEngine.device.openFirst();
                watchEngine.device.close();
            }
            catch (int)
            {
                present = false;   // a device that breaks while we look is as good as gone
            }

            if (! present)
            {
                // Reported once, then the watch ends; a gone unit gets no bye.
                ui.unitUnplugged();
                return;
            }
        }

        // The user dismissed the box, or the panel is closing: the unit is
        // still there and may take its bye.
        try
        {
            // Only a device that opens gets the bye, and any throw there is swallowed because the
            // outcome was already shown.
            if (watchEngine.device.openFirst())
                watchEngine.sendBye (0);
        }
        catch (int)
        {
        }

        // closeIfOpen covers both the path where sendBye already closed the device and the paths
        // where it never ran.
        watchEngine.device.closeIfOpen();
    }

    void watchSerialUnit (UpdaterUi& ui, const CdcPortInfo& usedPort, const std::atomic<bool>& stopWatching,
                          const ShouldExit& shouldExit)
    {
        while (waitWatchRound (stopWatching, shouldExit))
        {
            // The unit counts as present while any CDC port still matches the used port by
            // sameDevice, not by port name.
            const auto ports = enumerateCdcPorts (1);
            const auto stillThere = std::any_of (ports.begin(), ports.end(),
                                                 [&] (const CdcPortInfo& p) { return p.sameDevice (usedPort); });

            if (! stillThere)
            {
                ui.unitUnplugged();
                return;
            }
        }
    }

    /** The container as it is now: the file reopened and checked again (it
        may have changed since it was loaded), or the stream it came from. */
    std::shared_ptr<juce::InputStream> openContainer (const DatFileMorda& container)
    {
        // An empty path means the container came from a stream: it is reused rewound to the start,
        // or null when it cannot rewind.
        if (container.path.isEmpty())
        {
            if (container.stream == nullptr || ! container.stream->setPosition (0))
                return nullptr;

            return container.stream;
        }

        const juce::File file (container.path);
        // The file is validated through one stream and then opened again, so the transfer stream
        // starts at byte 0 however far the check read.
        auto checkStream = std::make_shared<RegularFileInputStream> (file);

        if (checkStream->failedToOpen() || ! readFirmwareContainer (checkStream))
            return nullptr;

        auto stream = std::make_shared<RegularFileInputStream> (file);
        return stream->failedToOpen() ? nullptr : stream;
    }

    void writeUpdateLog (const juce::File& logFolder, const juce::MemoryOutputStream& items)
    {
        // No log items means no file at all, not an empty one.
        if (items.getDataSize() == 0)
            return;

        logFolder.createDirectory();
        juce::FileOutputStream out (logFolder.getChildFile (updateLogFileName (juce::Time::getCurrentTime())), logBufferBytes);

        // A log file that fails to open is dropped silently; the update still counts as done.
        if (out.openedOk())
            out.write (items.getData(), items.getDataSize());
    }

    int runSerialTransfers (const DatFileMorda& container, UpdaterUi& ui, const juce::File& logFolder,
                            const ShouldExit& shouldExit, CdcPortInfo& usedPort)
    {
        // A file that changed or vanished since it was loaded ends here,
        // before any port is touched.
        auto stream = openContainer (container);

        if (stream == nullptr)
            return serialUpdateFailed;

        const auto ports = enumerateCdcPorts (1);

        if (ports.empty())
            return serialUpdateNoPort;

        // serialProgressDisplay gives nothing for states other than 1 and 2, so error reports
        // never move the bar.
        const SerialProgressCallback progress = [&ui] (const SerialProgress& report)
        {
            if (const auto shown = serialProgressDisplay (report))
                ui.setProgress (shown->first, shown->second);
        };

        auto& port = updaterSerialPort();
        bool lastWasNameMismatch = false;

        // Ports are tried in enumeration order. A port that fails to open is skipped, but only a
        // name mismatch lets the loop go on to the next port; any other failure returns at once.
        for (const auto& info : ports)
        {
            if (shouldExit && shouldExit())
                return serialUpdateFailed;

            port.setPortName (info.portName);

            if (! port.open())
                continue;

            // Each attempt rewinds the shared stream, since an earlier port's transfer may have
            // read part of it.
            if (! stream->setPosition (0))
                return serialUpdateFailed;

            juce::MemoryOutputStream items (256);
            const auto names = container.unitNames;
            bool nameMismatch = false, systemMismatch = false;

            if (serialTransfer (*stream, names, items, progress, nameMismatch, systemMismatch,
                                transferBlockSize, true, shouldExit))
            {
                usedPort = info;
                writeUpdateLog (logFolder, items);
                return serialUpdateDone;   // the port stays open, as the unit expects
            }

            // Example: ports A, B, C, where A and B report a name mismatch and C fails to open,
            // end as serialUpdateIncompatible; if C opened and failed otherwise, the result is
            // Failed or SystemMismatch.
            lastWasNameMismatch = nameMismatch;

            if (! nameMismatch)
                return systemMismatch ? serialUpdateSystemMismatch : serialUpdateFailed;
        }

        // Also reached when no port opened at all, which gives serialUpdateFailed rather than
        // NoPort.
        return lastWasNameMismatch ? serialUpdateIncompatible : serialUpdateFailed;
    }
}

UnitCheck checkTarqaUnit (int packageModel)
{
    UsbBurnEngine engine;
    int unitModel = 0;
    bool answered = false;

    // Stops at the first try that answers; a throw from the engine counts as no answer.
    for (int attempt = 0; attempt < unitCheckTries && ! answered; ++attempt)
    {
        try
        {
            answered = engine.openProbeHello (&unitModel) == 0;
        }
        catch (int)
        {
            answered = false;
        }
    }

    try
    {
        // The bye is sent whether or not any try answered, and its own failure is ignored.
        engine.sendBye (0);
    }
    catch (int)
    {
    }

    engine.device.closeIfOpen();

    if (! answered)
        return UnitCheck::notFound;

    // A unit that answered but whose hello named none of the known models leaves unitModel at 0.
    if (unitModel == 0)
        return UnitCheck::noModel;

    return unitModel == packageModel ? UnitCheck::ready : UnitCheck::otherModel;
}

juce::String modelQuestion (int packageModel)
{
    static const char* const names[] = { "Tarqatrone Pramvale", "Tarqatrone Brovane", "Tarqatrone Corvelle",
                                         "Tarqatrone Zentar", "Mordatrone MRD27", "Mordatrone MRDB4" };

    // Models 1 to 6 index names from 1; any other value gets the generic question.
    if (packageModel >= 1 && packageModel <= 6)
        return juce::String ("Please make sure the connected unit is a ") + names[packageModel - 1] + ".";

    return "Please make sure the correct model is connected.";
}

int usbUpdateWorker (const DatFileTarqa& package, UpdaterUi& ui, const ShouldExit& shouldExit)
{
    ui.setControlsEnabled (false);

    // Starts as a failure, so a throw before burnPackage returns still shows the error.
    int result = 1;

    try
    {
        UsbBurnEngine engine;
        engine.setCancelCheck (shouldExit);
        // Each report is mapped with the part index and count the engine keeps in burnContext, so
        // the second of five parts shows 2/5.
        result = engine.burnPackage (package, [&ui] (int level, const juce::String& text)
        {
            const auto& context = burnContext();

            if (const auto shown = usbProgressDisplay (level, text, context.currentPartIndex, context.partCount))
                ui.setProgress (shown->first, shown->second);
        });
    }
    catch (int)
    {
        result = 1;   // the device broke or vanished during the burn
    }

    // The controls come back before the outcome box, on failure as well as success.
    ui.setControlsEnabled (true);

    if (result != 0)
    {
        ui.showWarning (UpdateTexts::updateError);
        return 1;
    }

    // Shared with the success box: its OK button sets the flag and the watch below polls it.
    auto stopWatching = std::make_shared<std::atomic<bool>> (false);
    ui.showSuccess (stopWatching);
    // Blocks this worker until the unplugging, the box's dismissal or shouldExit.
    watchUsbUnit (ui, *stopWatching, shouldExit);
    return 0;
}

int serialUpdateWorker (const DatFileMorda& container, UpdaterUi& ui, const juce::File& logFolder,
                        const ShouldExit& shouldExit)
{
    ui.setControlsEnabled (false);

    CdcPortInfo usedPort;
    const auto code = runSerialTransfers (container, ui, logFolder, shouldExit, usedPort);

    ui.setControlsEnabled (true);

    if (code != serialUpdateDone)
    {
        // NoPort and Failed both show the generic update error.
        ui.showWarning (code == serialUpdateIncompatible ? UpdateTexts::incompatible
                        : code == serialUpdateSystemMismatch ? UpdateTexts::systemMismatch
                                                             : UpdateTexts::updateError);
        return code;
    }

    auto stopWatching = std::make_shared<std::atomic<bool>> (false);
    ui.showSuccess (stopWatching);
    watchSerialUnit (ui, usedPort, *stopWatching, shouldExit);
    return serialUpdateDone;
}

std::optional<std::pair<double, juce::String>> usbProgressDisplay (int level, const juce::String& text,
                                                                    int partIndex, int partCount)
{
    // Only level 1 carries a percentage; the diagnostic levels show nothing.
    if (level != 1)
        return std::nullopt;

    auto fraction = text.getDoubleValue();

    // The text is a percentage, so "50" becomes 0.5; "0" stays 0.
    if (fraction > 0.001)
        fraction /= 100.0;

    // The part index is zero-based: index 1 of 3 shows "2/3".
    return std::make_pair (fraction, juce::String (partIndex + 1) + "/" + juce::String (partCount));
}

std::optional<std::pair<double, juce::String>> serialProgressDisplay (const SerialProgress& progress)
{
    if (progress.state != 1 && progress.state != 2)
        return std::nullopt;

    const juce::String stage = progress.state == 1 ? "Transmitting" : "Updating";
    // Without an item count the text is like "Updating...", otherwise like "Updating: 3/7".
    const auto text = progress.count == 0 ? stage + "..."
                                          : stage + ": " + juce::String (progress.item) + "/" + juce::String (progress.count);
    return std::make_pair (progress.fraction, text);
}

juce::String updateLogFileName (juce::Time when)
{
    // JUCE months start at 0, hence the +1; every field but the year is padded to two digits, so
    // the name sorts by time.
    return "log" + juce::String::formatted ("%d%.2d%.2d%.2d%.2d%.2d", when.getYear(), when.getMonth() + 1,
                                            when.getDayOfMonth(), when.getHours(), when.getMinutes(),
                                            when.getSeconds())
           + ".log";
}
