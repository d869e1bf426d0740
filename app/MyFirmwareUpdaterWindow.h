#pragma once

#include "widgets/MytextButton.h"
#include "firmware/DatFileMorda.h"
#include "firmware/DatFileTarqa.h"
#include "firmware/UpdateWorkers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** Posted by the update workers when the unit was unplugged after a
    successful update; the panel then closes its dialog. */
class updateDevDisconnectMessage : public juce::Message
{
};

class LinePolicy;

/** The updater panel: five steps with the current line's instructions, the
    chosen firmware file, SELECT FILE, START UPDATE and a progress bar. The
    Tarqatrone line burns packages over USB, the Mordatrone line sends
    containers over the serial port. Loading, the unit check and the burn run
    on the panel's own thread pool; the controls are disabled before each job
    is added, so a second click never starts a second job.

    Shown in a CustomDialogComponent titled "Updater". While an update runs
    the dialog's close button is disabled; when the panel goes anyway (the
    program quits), the job is asked to stop at its next packet and the panel
    waits for it. Message thread, except where a function says otherwise. */
class MyFirmwareUpdaterWindow : public juce::Component,
                                public juce::Button::Listener,
                                public juce::MessageListener
{
public:
    MyFirmwareUpdaterWindow();
    ~MyFirmwareUpdaterWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void handleMessage (const juce::Message&) override;

    void chooseFirmwareFile();
    void loadFirmwareFileAsync (const juce::String& path);
    void startUpdate();

    /** Callable from any thread: each posts one step to the message thread. */
    void setUpdaterProgress (double fraction, const juce::String& text);
    void showUpdaterBusy (const juce::String& text);
    void setButtonsEnabled (bool enabled);

    /** True while a load, a unit check or an update (with its watch) runs. */
    bool isBusy() const noexcept     { return runningJobs.load() > 0; }

    /** The boxes the panel shows; tests record them instead. */
    struct Boxes
    {
        std::function<void (const juce::String& title, const juce::String& text)> warn;
        std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool ok)>)> ask;
    };

    Boxes boxes;

    // What the user sees, for tests.
    juce::TextEditor& getPathEditor() noexcept          { return pathEditor; }
    juce::Button& getSelectFileButton() noexcept        { return selectFileButton; }
    juce::Button& getStartUpdateButton() noexcept       { return startUpdateButton; }
    double getProgressValue() const noexcept            { return progressValue; }
    juce::String getProgressText() const                { return progressText; }
    juce::AlertWindow* getSuccessBox() const noexcept   { return successBox.getComponent(); }
    const DatFileTarqa& getPackage() const noexcept     { return *tarqaFile; }
    const DatFileMorda& getContainer() const noexcept   { return *mordaFile; }

private:
    class PanelUi;

    void applyControlsEnabled (bool enabled);
    void applyProgress (double fraction, const juce::String& text);
    void loadFinished (std::shared_ptr<DatFile> file, bool containers, const juce::String& path, bool ok);
    void unitChecked (UnitCheck outcome, int packageModel);
    void startUsbWorker (bool noModelReported);
    void startSerialWorker();
    void openSuccessBox (std::shared_ptr<std::atomic<bool>> stopWatching);
    void closeSuccessBox();
    void addJob (std::function<void()> job);

    const LinePolicy& panelLine;
    const juce::Colour lineColour;

    // Shared with the jobs, so they outlive the panel's own reference.
    std::shared_ptr<DatFileTarqa> tarqaFile = std::make_shared<DatFileTarqa>();
    std::shared_ptr<DatFileMorda> mordaFile = std::make_shared<DatFileMorda>();

    MytextButton selectFileButton { "SELECT FILE" };
    MytextButton startUpdateButton { "START UPDATE" };
    juce::Label stepLabels[5];
    juce::Label instructionLabels[6];
    juce::TextEditor pathEditor;
    double progressValue = 0.0;
    juce::String progressText;
    juce::ProgressBar progressBar { progressValue };
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::ThreadPool> updaterPool;
    // The modal manager owns the box and deletes it once it is answered;
    // this only reaches it, to close it first.
    juce::Component::SafePointer<juce::AlertWindow> successBox;
    juce::Image background;

    // One update at a time: a new one first ends the watch of the last.
    std::shared_ptr<std::mutex> updateLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::atomic<bool>> stopLastWatch;
    std::atomic<int> runningJobs { 0 };

    juce::Component::SafePointer<MyFirmwareUpdaterWindow> safeThis { this };
    std::shared_ptr<UpdaterUi> ui;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyFirmwareUpdaterWindow)
};

/** The open updater panel, or null. */
extern MyFirmwareUpdaterWindow* theUpdaterWindow;
