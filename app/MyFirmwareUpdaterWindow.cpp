/*
 * Runs the firmware update panel. Choosing a file reads it on a thread pool, into a container for
 * lines that update over serial or into a package otherwise. Start then runs the serial worker, or
 * for USB an optional unit check followed by the USB worker. Workers report through PanelUi, which
 * posts each report to the message thread. Every job that touches the unit takes the shared
 * updateLock, so only one uses burnContext at a time. The latest success box's stopWatching flag
 * is kept so that the next update or the destructor can end that watch.
 */
#include "app/MyFirmwareUpdaterWindow.h"

#include "widgets/CustomDialogComponent.h"
#include "widgets/FileChooserDialog.h"
#include "widgets/MyFileBrowserLookAndFeel.h"
#include "banks/model/ConstantTables.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/UserFolders.h"
#include "firmware/BurnContext.h"
#include "platform/CUsbIF.h"
#include "platform/RegularFileInputStream.h"
#include "resources/Embedded.h"

// Set by the constructor and cleared by the destructor.
MyFirmwareUpdaterWindow* theUpdaterWindow = nullptr;

namespace
{
    // The six texts come in the order the instruction labels take them; the constructor draws the
    // fifth one, the disconnect warning, smaller and in the line colour.
    juce::StringArray instructionTexts (const LinePolicy& line)
    {
        const auto name = line.displayName();
        return { "Connect your " + name + " to your computer via USB.",
                 line.updaterPowerUpText(),
                 line.updaterReleaseText(),
                 "UPDATE PROGRESS",
                 "Do not disconnect your " + name + " while the update is taking place!",
                 "Reboot your " + name };
    }

    // The serial update sends firmware containers, the USB update burns
    // firmware packages: each kind of file has its endings and its folder.
    const juce::StringArray& firmwareExtensions (bool containers)
    {
        return containers ? g_mordaFirmwareExtensions : g_firmwareExtensions;
    }

    juce::String rememberedFirmwareFolder (bool containers)
    {
        // Containers and packages each keep their own remembered folder.
        return containers ? getLastSelectDatMorda() : getLastSelectDat();
    }

    void rememberFirmwareFolder (bool containers, const juce::String& folder)
    {
        if (containers)
            setLastSelectDatMorda (folder);
        else
            setLastSelectDat (folder);
    }

    /** True when the job running this asks to stop. Pool thread. */
    bool currentJobShouldExit()
    {
        // Gives false when called outside a pool job. Workers get it as a callback to poll;
        // removeAllJobs in the destructor makes it return true.
        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
        return job != nullptr && job->shouldExit();
    }

    void showWarningBox (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK");
    }

    void askOkCancel (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)
    {
        // Result 1 is OK; Cancel or dismissing the box answers false.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "OK", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
    }
}

/** Hands the workers' reports to the panel on the message thread; a report
    that comes after the panel went is dropped. */
class MyFirmwareUpdaterWindow::PanelUi : public UpdaterUi
{
public:
    explicit PanelUi (juce::Component::SafePointer<MyFirmwareUpdaterWindow> p) : panel (std::move (p)) {}

    void setControlsEnabled (bool enabled) override
    {
        post ([enabled] (MyFirmwareUpdaterWindow& w) { w.applyControlsEnabled (enabled); });
    }

    void setProgress (double fraction, const juce::String& text) override
    {
        post ([fraction, text] (MyFirmwareUpdaterWindow& w) { w.applyProgress (fraction, text); });
    }

    void showWarning (const juce::String& text) override
    {
        post ([text] (MyFirmwareUpdaterWindow& w) { w.boxes.warn ("Warning", text); });
    }

    void showSuccess (std::shared_ptr<std::atomic<bool>> stopWatching) override
    {
        post ([stopWatching] (MyFirmwareUpdaterWindow& w) { w.openSuccessBox (stopWatching); });
    }

    void unitUnplugged() override
    {
        // Reaches the message thread twice: once through post, then as a message to the panel,
        // which handleMessage turns into closing the success box and the enclosing dialog.
        post ([] (MyFirmwareUpdaterWindow& w) { w.postMessage (new updateDevDisconnectMessage()); });
    }

private:
    // Callable from any thread: callAsync queues the step, and the steps run on the message thread
    // in the order they were posted.
    void post (std::function<void (MyFirmwareUpdaterWindow&)> step)
    {
        juce::MessageManager::callAsync ([p = panel, step = std::move (step)]
        {
            if (auto* w = p.getComponent())
                step (*w);
        });
    }

    juce::Component::SafePointer<MyFirmwareUpdaterWindow> panel;
};

// Texts, colour and background follow the line that is current when the panel is built; choosing a
// file and starting an update read LinePolicy::current() again at each click.
MyFirmwareUpdaterWindow::MyFirmwareUpdaterWindow()
    : panelLine (LinePolicy::current()),
      lineColour (panelLine.updaterColour())
{
    theUpdaterWindow = this;
    // Shared with each USB and serial job, which keep it alive while they run.
    ui = std::make_shared<PanelUi> (safeThis);
    // Boxes go through these slots rather than through direct calls; here the slots hold the async
    // warning and the OK/Cancel question.
    boxes.warn = showWarningBox;
    boxes.ask = askOkCancel;
    setSize (1000, 500);

    const juce::Font titleFont (25.0f, juce::Font::bold);
    const juce::Font textFont (18.0f);

    for (auto* button : { &selectFileButton, &startUpdateButton })
    {
        button->setLookAndFeel (g_fileBrowserLook);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // In resized the steps sit 90 pixels apart: STEP 1 at y 60, STEP 3 at y 240 beside the path,
    // and STEP 5 at y 420.
    for (int n = 0; n < 5; ++n)
    {
        stepLabels[n].setText ("STEP " + juce::String (n + 1), juce::dontSendNotification);
        stepLabels[n].setFont (titleFont);
        stepLabels[n].setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (stepLabels[n]);
    }

    const auto texts = instructionTexts (panelLine);

    for (int n = 0; n < 6; ++n)
    {
        auto& label = instructionLabels[n];
        label.setText (texts[n], juce::dontSendNotification);
        label.setFont (n == 4 ? textFont : titleFont);
        label.setColour (juce::Label::textColourId, n == 4 ? lineColour : juce::Colours::white);
        addAndMakeVisible (label);
    }

    pathEditor.setTextToShowWhenEmpty ("selected file path", juce::Colour (0xffbebebe));
    pathEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    pathEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    pathEditor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    pathEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    pathEditor.setFont (textFont);
    pathEditor.setReadOnly (true);
    // The path cannot be typed: only a successful load fills it, and startUpdate treats an empty
    // path as no file.
    pathEditor.setEnabled (false);
    addAndMakeVisible (pathEditor);

    progressBar.setLookAndFeel (g_fileBrowserLook);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, lineColour);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);
    progressBar.setTextToDisplay ({});
    addAndMakeVisible (progressBar);

    // The picture may be invalid; paint then fills a plain colour instead.
    background = Embedded::picture ("updater_" + panelLine.pictureName());

    // The USB layer's own boxes ("USB device not found!") show while the panel is open.
    CUsbIF::getInstance().setWarningHandler ([] (const juce::String& title, const juce::String& text)
    {
        // The handler is cleared again in the destructor, so warnings stop reaching the screen
        // through it once the panel goes.
        showWarningBox (title, text);
    });
}

MyFirmwareUpdaterWindow::~MyFirmwareUpdaterWindow()
{
    theUpdaterWindow = nullptr;
    CUsbIF::getInstance().setWarningHandler ({});

    // Raised before the wait below, so the watch tied to the last success box is told to stop
    // first.
    if (stopLastWatch != nullptr)
        stopLastWatch->store (true);

    // Jobs stop at their next packet, block or watch round; they are waited
    // for, never killed, because a burn may be writing to the unit.
    if (updaterPool != nullptr)
        updaterPool->removeAllJobs (true, -1);

    closeSuccessBox();

    for (auto* button : { &selectFileButton, &startUpdateButton })
        button->setLookAndFeel (nullptr);

    progressBar.setLookAndFeel (nullptr);
    // Destroyed last, after removeAllJobs has waited for every job.
    updaterPool.reset();
}

void MyFirmwareUpdaterWindow::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff1e1f25));
}

void MyFirmwareUpdaterWindow::resized()
{
    for (int n = 0; n < 5; ++n)
        stepLabels[n].setBounds (135, 60 + 90 * n, 80, 28);

    instructionLabels[0].setBounds (230, 60, 700, 28);
    instructionLabels[1].setBounds (230, 135, 700, 28);
    instructionLabels[2].setBounds (230, 165, 700, 28);
    pathEditor.setBounds (230, 240, 500, 30);
    selectFileButton.setBounds (735, 240, 160, 30);
    instructionLabels[3].setBounds (390, 300, 200, 28);
    progressBar.setBounds (230, 330, 500, 30);
    startUpdateButton.setBounds (735, 330, 160, 30);
    instructionLabels[4].setBounds (230, 360, 700, 28);
    instructionLabels[5].setBounds (230, 420, 700, 28);
}

void MyFirmwareUpdaterWindow::buttonClicked (juce::Button* button)
{
    if (button == &selectFileButton)
        chooseFirmwareFile();
    else if (button == &startUpdateButton)
        startUpdate();
}

void MyFirmwareUpdaterWindow::handleMessage (const juce::Message& message)
{
    // Any other message is ignored.
    if (dynamic_cast<const updateDevDisconnectMessage*> (&message) == nullptr)
        return;

    closeSuccessBox();
    closeCustomDialog (findParentComponentOfClass<CustomDialogComponent>());
}

void MyFirmwareUpdaterWindow::chooseFirmwareFile()
{
    const bool containers = LinePolicy::current().updatesFirmwareOverSerial();
    const juce::File remembered (rememberedFirmwareFolder (containers));
    // The remembered folder is used only when it is set and still a directory; otherwise the
    // chooser starts in the line's downloads folder.
    const auto startFolder = remembered.getFullPathName().isNotEmpty() && remembered.isDirectory()
                                 ? remembered
                                 : juce::File (getFolderPath (getLineFolders(), FolderKeys::downloads));

    juce::StringArray patterns;

    for (const auto& extension : firmwareExtensions (containers))
        patterns.add ("*." + extension);

    // The panel may go while the chooser is open (its dialog closed).
    const auto safe = safeThis;
    const auto chosen = FileChooserDialog::show (FileChooserDialog::Mode::openFile, "Select file",
                                                 patterns.joinIntoString (";"), startFolder);

    if (safe == nullptr)
        return;

    // A refusal text wins over any paths; of several paths, only the first is loaded.
    if (chosen.refusal.isNotEmpty())
        boxes.warn ("Warning", chosen.refusal);
    else if (! chosen.paths.isEmpty())
        loadFirmwareFileAsync (chosen.paths[0]);
}

void MyFirmwareUpdaterWindow::addJob (std::function<void()> job)
{
    if (updaterPool == nullptr)
        updaterPool = std::make_unique<juce::ThreadPool>();   // its threads are named "Pool"

    // runningJobs is raised here on the message thread before the job is queued and lowered on a
    // pool thread after the job returns, so it counts both queued and running jobs. The pool is
    // made on first use, and capturing this relies on the destructor waiting for every job.
    ++runningJobs;
    updaterPool->addJob ([this, job = std::move (job)]
    {
        job();
        --runningJobs;   // the panel waits for its jobs before it goes
    });
}

void MyFirmwareUpdaterWindow::loadFirmwareFileAsync (const juce::String& path)
{
    // Disabled here, before the job exists, so no click can slip in between.
    applyControlsEnabled (false);
    // A negative fraction shows the bar as busy rather than as a percentage.
    applyProgress (-1.0, "Reading...");

    const bool containers = LinePolicy::current().updatesFirmwareOverSerial();
    addJob ([safe = safeThis, path, containers]
    {
        // The object is of the chosen kind; loadFromFile returning 0 counts as success, and any
        // other value counts as failure.
        std::shared_ptr<DatFile> file;

        if (containers)
            file = std::make_shared<DatFileMorda>();
        else
            file = std::make_shared<DatFileTarqa>();

        // A pipe under the chosen name is refused rather than read for ever.
        const auto ok = file->loadFromFile (std::make_shared<RegularFileInputStream> (juce::File (path))) == 0;

        // The result goes back to the message thread, and the file object goes with it even when
        // loading failed.
        juce::MessageManager::callAsync ([safe, file, containers, path, ok]
        {
            if (safe != nullptr)
                safe->loadFinished (file, containers, path, ok);
        });
    });
}

void MyFirmwareUpdaterWindow::loadFinished (std::shared_ptr<DatFile> file, bool containers, const juce::String& path, bool ok)
{
    // The new object replaces the old either way: a failed load leaves the
    // panel with nothing loaded.
    if (containers)
        mordaFile = std::static_pointer_cast<DatFileMorda> (file);
    else
        tarqaFile = std::static_pointer_cast<DatFileTarqa> (file);

    applyProgress (0.0, {});
    applyControlsEnabled (true);

    // Clearing the path makes the next Start stop at its first check.
    if (! ok)
    {
        pathEditor.clear();
        boxes.warn ("Warning", "Invalid file!");
        return;
    }

    const auto folder = juce::File (path).getParentDirectory().getFullPathName();

    // The folder is remembered only after a successful load.
    rememberFirmwareFolder (containers, folder);

    pathEditor.setText (path, false);
}

// Each branch needs both a path and a loaded file of the current line's kind. A serial update goes
// straight to its worker; a USB update first checks the unit, unless the package's model is 0.
void MyFirmwareUpdaterWindow::startUpdate()
{
    if (pathEditor.isEmpty())
    {
        boxes.warn ("Alert", "No file selected.");
        return;
    }

    if (LinePolicy::current().updatesFirmwareOverSerial())
    {
        if (! mordaFile->loaded)
        {
            boxes.warn ("Alert", "No file selected.");
            return;
        }

        startSerialWorker();
        return;
    }

    if (! tarqaFile->loaded)
    {
        boxes.warn ("Alert", "No file selected.");
        return;
    }

    // A watch still running from the last update ends before this one starts.
    if (stopLastWatch != nullptr)
        stopLastWatch->store (true);

    applyControlsEnabled (false);
    const auto model = tarqaFile->model;

    if (model == 0)
    {
        startUsbWorker (false);
        return;
    }

    // The unit check talks to the unit: it runs on the pool, behind the busy bar.
    applyProgress (-1.0, {});
    // The flags are cleared under the same lock the workers take, so a check cannot change
    // burnContext while a burn from an earlier Start still runs.
    addJob ([safe = safeThis, lock = updateLock, model]
    {
        UnitCheck outcome;

        {
            const std::lock_guard<std::mutex> l (*lock);
            auto& context = burnContext();
            context.subBoardGD32 = context.keybedGD32 = context.noModelReported = false;
            outcome = checkTarqaUnit (model);
        }

        juce::MessageManager::callAsync ([safe, outcome, model]
        {
            if (safe != nullptr)
                safe->unitChecked (outcome, model);
        });
    });
}

// Controls stay disabled through ready and noModel. On ready the worker starts at once. On noModel
// the panel waits for the answer: OK starts the worker with noModelReported set, and Cancel
// re-enables the controls.
void MyFirmwareUpdaterWindow::unitChecked (UnitCheck outcome, int packageModel)
{
    applyProgress (0.0, {});

    switch (outcome)
    {
        case UnitCheck::ready:
            startUsbWorker (false);
            return;

        case UnitCheck::notFound:
            applyControlsEnabled (true);
            boxes.warn ("Warning", UpdateTexts::notFound);
            return;

        case UnitCheck::otherModel:
            applyControlsEnabled (true);
            boxes.warn ("Warning", UpdateTexts::incompatible);
            return;

        case UnitCheck::noModel:
            boxes.ask ("Message", modelQuestion (packageModel), [safe = safeThis] (bool ok)
            {
                if (safe == nullptr)
                    return;

                if (ok)
                    safe->startUsbWorker (true);
                else
                    safe->applyControlsEnabled (true);
            });
            return;
    }
}

void MyFirmwareUpdaterWindow::startUsbWorker (bool noModelReported)
{
    applyControlsEnabled (false);
    // The lambda holds its own copy of the tarqaFile pointer, so loading another file in the
    // meantime does not free the package being burnt; skipCheck is fixed now, from this package's
    // model.
    addJob ([package = tarqaFile, panelUi = ui, lock = updateLock, noModelReported, skipCheck = tarqaFile->model == 0]
    {
        const std::lock_guard<std::mutex> l (*lock);
        auto& context = burnContext();

        if (skipCheck)
            context.subBoardGD32 = context.keybedGD32 = false;

        // Set on every run, so a true value from an earlier run never carries over.
        context.noModelReported = noModelReported;
        usbUpdateWorker (*package, *panelUi, currentJobShouldExit);
    });
}

void MyFirmwareUpdaterWindow::startSerialWorker()
{
    if (stopLastWatch != nullptr)
        stopLastWatch->store (true);

    applyControlsEnabled (false);
    // Logs go to the serial line's logs folder.
    const auto logFolder = juce::File (getFolderPath (g_mordaFolders, FolderKeys::logs));

    addJob ([container = mordaFile, panelUi = ui, lock = updateLock, logFolder]
    {
        const std::lock_guard<std::mutex> l (*lock);
        serialUpdateWorker (*container, *panelUi, logFolder, currentJobShouldExit);
    });
}

void MyFirmwareUpdaterWindow::openSuccessBox (std::shared_ptr<std::atomic<bool>> stopWatching)
{
    // Only one success box exists at a time; its flag becomes the one that the next update and the
    // destructor raise.
    closeSuccessBox();
    stopLastWatch = stopWatching;
    const auto line = LinePolicy::current().displayName();

    successBox = new juce::AlertWindow ("Success!", "Update complete. Please reboot the " + line + ".",
                                        juce::MessageBoxIconType::InfoIcon);
    successBox->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    // OK (or Return) only ends the box's modal state; a box the modal manager
    // did not delete then would stay on the screen, answered and inert.
    successBox->enterModalState (true, juce::ModalCallbackFunction::create ([stopWatching] (int)
    {
        // Pressing OK ends the watch.
        stopWatching->store (true);
    }), true);
}

void MyFirmwareUpdaterWindow::closeSuccessBox()
{
    // successBox is a SafePointer, so a box that was already deleted elsewhere is skipped.
    if (auto* box = successBox.getComponent())
    {
        box->exitModalState (0);
        delete box;   // at once, not when the modal manager next runs
    }
}

// These three methods go through ui, so they post to the message thread and may be called from any
// thread.
void MyFirmwareUpdaterWindow::setUpdaterProgress (double fraction, const juce::String& text)
{
    ui->setProgress (fraction, text);
}

void MyFirmwareUpdaterWindow::showUpdaterBusy (const juce::String& text)
{
    ui->setProgress (-1.0, text);
}

void MyFirmwareUpdaterWindow::setButtonsEnabled (bool enabled)
{
    ui->setControlsEnabled (enabled);
}

void MyFirmwareUpdaterWindow::applyControlsEnabled (bool enabled)
{
    for (juce::Component* control : { static_cast<juce::Component*> (&selectFileButton),
                                      static_cast<juce::Component*> (&startUpdateButton) })
    {
        control->setEnabled (enabled);
        control->setAlpha (enabled ? 1.0f : 0.45f);
    }

    // The enclosing dialog's close button is enabled and disabled together with the two buttons.
    if (auto* dialog = findParentComponentOfClass<CustomDialogComponent>())
        if (auto* close = dialog->getCloseButton())
            close->setEnabled (enabled);
}

void MyFirmwareUpdaterWindow::applyProgress (double fraction, const juce::String& text)
{
    // Example: 1.7 becomes 1.0, 0.5 stays 0.5, and any negative value becomes -1, the busy bar.
    progressValue = fraction < 0.0 ? -1.0 : juce::jlimit (0.0, 1.0, fraction);
    progressText = text;
    progressBar.setTextToDisplay (text);
    progressBar.repaint();
}
