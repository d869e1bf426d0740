#pragma once

#include "firmware/DatFileMorda.h"
#include "firmware/DatFileTarqa.h"
#include "firmware/SerialBurnProtocol.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

/** What an update worker tells the updater panel. Called on the worker's
    thread; the panel posts each call to the message thread, where it finds
    itself through a SafePointer, so a call after the panel went is dropped. */
class UpdaterUi
{
public:
    virtual ~UpdaterUi() = default;

    /** Both buttons and the enclosing dialog's close button. */
    virtual void setControlsEnabled (bool enabled) = 0;

    /** fraction 0..1 (or -1 for the endless bar) and the bar's text. */
    virtual void setProgress (double fraction, const juce::String& text) = 0;

    /** A box titled "Warning". */
    virtual void showWarning (const juce::String& text) = 0;

    /** The "Success!" box; its OK button sets stopWatching, which ends the
        watch for the unit's unplugging. */
    virtual void showSuccess (std::shared_ptr<std::atomic<bool>> stopWatching) = 0;

    /** The unit was unplugged after a success: the panel closes. */
    virtual void unitUnplugged() = 0;
};

/** True once the job should end (the panel is closing); asked between
    packets, blocks and watch rounds. */
using ShouldExit = std::function<bool()>;

/** Failure codes of the serial update. */
enum SerialUpdateCode
{
    serialUpdateDone = 0,
    serialUpdateNoPort = 1,
    serialUpdateIncompatible = 2,       // no unit took the container's names
    serialUpdateSystemMismatch = 3,
    serialUpdateFailed = 4
};

/** How the unit check before a USB update ended. */
enum class UnitCheck
{
    ready,        // the unit named the package's model
    notFound,     // no answer in three tries
    otherModel,   // the unit named another model
    noModel       // the unit named none: ask the user
};

/** Opens, probes and greets the unit up to three times, then says bye.
    Bounded by the burn's reply time-outs; runs on a pool thread. */
UnitCheck checkTarqaUnit (int packageModel);

/** The question for a unit that names no model, by the package's model. */
juce::String modelQuestion (int packageModel);

/** Burns the package over USB, shows the outcome and, after a success,
    watches until the unit is unplugged or the success box is dismissed.
    0 when the package was burned, else 1. */
int usbUpdateWorker (const DatFileTarqa& package, UpdaterUi& ui, const ShouldExit& shouldExit);

/** Sends the container to the first update-mode unit that takes it, writes
    the unit's log items into logFolder, shows the outcome and watches for
    the unplugging like the USB worker. Returns a SerialUpdateCode. */
int serialUpdateWorker (const DatFileMorda& container, UpdaterUi& ui, const juce::File& logFolder,
                        const ShouldExit& shouldExit);

/** The bar's value and text for a USB report: level 1 carries the current
    part's percentage; other levels show nothing. */
std::optional<std::pair<double, juce::String>> usbProgressDisplay (int level, const juce::String& text,
                                                                    int partIndex, int partCount);

/** The bar's value and text for a serial report (states 1 and 2). */
std::optional<std::pair<double, juce::String>> serialProgressDisplay (const SerialProgress& progress);

/** "log" and the local time as year, month, day, hour, minute and second, then ".log". */
juce::String updateLogFileName (juce::Time when);

/** The texts of the outcome boxes. */
namespace UpdateTexts
{
    constexpr const char* updateError = "Update error.";
    constexpr const char* incompatible = "Incompatible file!";
    constexpr const char* systemMismatch = "Firmware does not match the current System version. Please install the correct System first.";
    constexpr const char* notFound = "USB device not found!";
}
