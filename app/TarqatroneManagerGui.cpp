#include "TarqatroneManagerGui.h"

#include "widgets/ScaledPictures.h"
#include "app/WindowScale.h"
#include "app/ExportBanksToExcel.h"
#include "app/MyFirmwareUpdaterWindow.h"
#include "widgets/CustomDialogComponent.h"
#include "widgets/MyFileBrowserLookAndFeel.h"
#include "widgets/SharedLookAndFeels.h"
#include "widgets/WaitWindowJobRunner.h"
#include "browser/BrowserPairController.h"
#include "banks/manager/BankDatManager.h"
#include "banks/model/ConstantTables.h"
#include "banks/files/FactoryFiles.h"
#include "banks/files/FavFile.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "widgets/MyAlertWindow.h"
#include "banks/state/StatusText.h"
#include "link/LinkWiring.h"
#include "link/protocol/SynthLog.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/transport/DeviceChangeHandler.h"
#include "link/transport/DeviceDetection.h"
#include "link/unit/TarqaInfo.h"
#include "app/ProgressDialog.h"
#include "platform/AlsaErrorLog.h"
#include "platform/DesktopOpener.h"
#include "resources/Embedded.h"

TarqatroneManagerGui* theManagerGui = nullptr;

const juce::Rectangle<int> TarqatroneManagerGui::logoArea (30, 15, 124, 70);
const char* const TarqatroneManagerGui::webPageAddress = "https://example.org/orvek";

namespace
{
const char* const connectTooltip = "Connect - Connect to device or change connection.";
const char* const modeTooltip = "Single/Multi Mode Selector - Switch mode to manage patches and parts separately.";
const char* const logoTooltip = "Visit the maker's web site";

const juce::Rectangle<int> versionPanelBounds (1309, 14, 110, 70);
const juce::Rectangle<int> sizeSelectorBounds (1324, 6, 80, 30);
const juce::Rectangle<int> connectPanelBounds (169, 14, 148, 70);
const juce::Rectangle<int> modeSwitchBounds (349, 14, 62, 70);
const juce::Rectangle<int> leftBrowserBounds (42, 116, 672, 714);
const juce::Rectangle<int> rightBrowserBounds (726, 116, 672, 714);
const juce::Rectangle<int> statusLineBounds (50, 835, 1342, 28);

// While the window is dragged by its lower border or corner, the pointer is at least this far below its top.
constexpr int lowerBorderDragY = 500;

juce::Point<int> systemMouseScreenPosition()
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
}

bool systemMouseButtonDown()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

void openInDefaultBrowser (const juce::URL& url)
{
    const auto address = url.toString (true);
    DesktopOpener::open (address, [address] (bool opened)
    {
        if (! opened)
            postStatusText ("Nothing could open the web page " + address + ".");
    });
}

juce::String windowPictureName()
{
    return "window_" + juce::String (LinePolicy::current().pictureName());
}

int transportOf (const LinePolicy& line)
{
    return line.transport() == LinePolicy::Transport::serial ? MidiDeviceBase::serialTransport : MidiDeviceBase::midiTransport;
}
}

TarqatroneManagerGui::TarqatroneManagerGui (MidiDeviceBase::Options linkOptions)
{
    environment = { systemMouseScreenPosition, systemMouseButtonDown, openInDefaultBrowser };

    selectSavedLine();

    // ALSA's complaints (no /dev/snd/seq on a machine without sound) belong in
    // the debug log, not on the terminal; set before the link first asks for MIDI ports.
    AlsaErrorLog::routeTo ([] (const juce::String& line) { SynthLog ("%s", line.toRawUTF8()); });

    // The link, its dispatcher and the slot manager's way to the unit, joined in one place;
    // the wiring makes them the program's (g_midiDevice, MsgProc::getInstance).
    dispatcher = std::make_unique<MsgProc> (*SysExMessageQueue::GetInstance(), ProgressDialog::getInstance());
    midiDevice = std::make_unique<MidiDeviceBase> (std::move (linkOptions));
    wiring = wireLink ({ dispatcher.get(), midiDevice.get(), nullptr, nullptr,
                         BankDatManager::getInstance(), std::make_shared<WaitWindowJobRunner>() });
    dispatcher->addListener (this);
    midiDevice->setTransport (transportOf (LinePolicy::current()));

    deviceChangeWindow = createDeviceChangeWindow();

    createSharedLookAndFeels();
    theManagerGui = this;

    installEmbeddedFont();

    // Made first so that what the start-up steps report (a file left out of
    // a listing) reaches it; shown in its place among the children below.
    statusLine = std::make_unique<AutoResetLabel>();
    statusLine->setBounds (statusLineBounds);
    statusLine->setJustificationType (juce::Justification::left);
    statusLine->setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    statusLine->setColour (juce::Label::textColourId, juce::Colour (0xffb69234));
    statusLine->becomeStatusTextSink();

    if (! createStartupFiles())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {}, startupFilesFailedText, "OK");

    setSize ((int) (designWidth * 0.8), (int) (designHeight * 0.8));
    updateLineImages();
    juce::LookAndFeel::getDefaultLookAndFeel().setColour (juce::TextButton::textColourOnId, juce::Colour (0xffff5000));

    versionPanel = std::make_unique<versionConponent>();
    versionPanel->setBounds (versionPanelBounds);
    versionPanel->setManagerVersion (juce::JUCEApplicationBase::getInstance() != nullptr
                                         ? juce::JUCEApplicationBase::getInstance()->getApplicationVersion()
                                         : juce::String ("1.5.6"));
    versionPanel->repaint();
    versionPanel->addListener (this);
    addAndMakeVisible (*versionPanel);

    // The size list only lends its pop-up, which opens under the WINDOW SIZE row.
    sizeSelector = std::make_unique<juce::ComboBox> ("size");
    sizeSelector->addItemList (WindowScale::sizeTexts(), 1);
    sizeSelector->setBounds (sizeSelectorBounds);
    sizeSelector->setLookAndFeel (g_comboPopupLook);
    sizeSelector->addListener (this);
    addChildComponent (*sizeSelector);

    const auto largePictures = chooseStartupScale();

    connectPanel = std::make_unique<ConnectStatePanel>();
    connectPanel->setTooltip (connectTooltip);
    connectPanel->setBounds (connectPanelBounds);
    connectPanel->lineChanged = [this] { switchInstrumentLine(); };
    addAndMakeVisible (*connectPanel);

    modeSwitch = new ModeStateSwitch();
    ownedComponents.add (modeSwitch);
    modeSwitch->setBounds (modeSwitchBounds);
    modeSwitch->addListener (this);
    modeSwitch->setEnabled (true);
    modeSwitch->setTooltip (modeTooltip);
    modeSwitch->setLargePictures (largePictures);
    modeSwitch->repaint();
    addAndMakeVisible (*modeSwitch);

    favourites = std::make_unique<FavFile>();

    // Rename windows and other name dialogs open over the editor.
    MyAlertWindow::setDialogParent (this);

    // The panes' views follow the favourites list themselves.
    leftBrowser = std::make_unique<MyPatchBrowserv2> (this, true);
    leftBrowser->setBounds (leftBrowserBounds);
    addAndMakeVisible (*leftBrowser);
    rightBrowser = std::make_unique<MyPatchBrowserv2> (this, false);
    rightBrowser->setBounds (rightBrowserBounds);
    addAndMakeVisible (*rightBrowser);

    // The pair gives both panes the bank mode (single banks first) and their key commands.
    theBrowserPair.bankMode = 0;
    theBrowserPair.bindBrowsers (leftBrowser.get(), rightBrowser.get());
    makeToolbarCommands();
    leftBrowser->updateSourceTooltip();
    rightBrowser->updateSourceTooltip();

    addAndMakeVisible (*statusLine);

    autoConnect();
}

void TarqatroneManagerGui::selectSavedLine()
{
    loadSettings();
    LinePolicy::select (getLastSelectUI() == g_mordaLineTag ? LinePolicy::Line::mordatrone
                                                            : LinePolicy::Line::tarqatrone);
}

void TarqatroneManagerGui::decodeBackgroundAhead()
{
    selectSavedLine();
    ScaledPictures::decodeAhead (windowPictureName());
}

TarqatroneManagerGui::~TarqatroneManagerGui()
{
    // Nothing queued for the editor may reach it from here on.
    theManagerGui = nullptr;
    stopTimer();

    // Jobs in wait windows still use the banks, the link and the queues.
    waitForRunningJobs();

    // The dialogs use the shared look-and-feels, which go below.
    closeAllCustomDialogs();

    ownedComponents.clear();
    modeSwitch = nullptr;

    // The panes release their banks while the link and the dispatcher still stand.
    theBrowserPair.bindBrowsers (nullptr, nullptr);
    leftBrowser = nullptr;
    rightBrowser = nullptr;
    MyAlertWindow::setDialogParent (nullptr);

    // Unwiring clears g_midiDevice and the program's dispatcher before the link goes.
    dispatcher->removeListener (this);
    deviceChangeWindow = nullptr;
    wiring = nullptr;
    midiDevice = nullptr;

    sizeSelector = nullptr;
    connectPanel = nullptr;

    saveSettings();

    // The dispatcher before the queue and the progress window it uses.
    BankDatManager::deleteInstance();
    TarqaInfo::deleteInstance();
    dispatcher = nullptr;
    SysExMessageQueue::DeleteInstance();
    ProgressDialog::deleteInstance();

    toolbar = nullptr;

    deleteSharedLookAndFeels();

    typeface = nullptr;
    backgroundPictures.clear();
    favourites = nullptr;
    versionPanel = nullptr;
    statusLine = nullptr;
}

void TarqatroneManagerGui::waitForRunningJobs()
{
    // Releasing a wait window waits for its job (JobWaitWindow never kills one).
    waitWindow = nullptr;

    for (auto* pane : { leftBrowser.get(), rightBrowser.get() })
        if (pane != nullptr)
            pane->waitWindow = nullptr;

    if (auto* manager = BankDatManager::getInstanceWithoutCreating())
        manager->setJobRunner (nullptr);
}

//==============================================================================
void TarqatroneManagerGui::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    for (const auto& picture : backgroundPictures)
        ScaledPictures::draw (g, picture.pictureName, picture.area,
                              juce::RectanglePlacement (juce::RectanglePlacement::yTop));
}

juce::String TarqatroneManagerGui::getBackgroundPictureName() const
{
    return backgroundPictures.empty() ? juce::String() : backgroundPictures.front().pictureName;
}

bool TarqatroneManagerGui::panesShowBanks() const
{
    return leftBrowser != nullptr && rightBrowser != nullptr
        && leftBrowser->currentLocation.path.isNotEmpty() && leftBrowser->paneIndex >= 0
        && rightBrowser->currentLocation.path.isNotEmpty() && rightBrowser->paneIndex >= 0;
}

void TarqatroneManagerGui::installEmbeddedFont()
{
    typeface = Embedded::typeface();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
}

void TarqatroneManagerGui::updateLineImages()
{
    backgroundPictures = { { { 0.0f, 0.0f, (float) designWidth, (float) designHeight }, windowPictureName() } };

    if (auto* resizeCover = getResizeCover(); resizeCover != nullptr && resizeCover->isVisible())
        showResizeCover (*resizeCover, true);

    repaint();
}

void TarqatroneManagerGui::showResizeCover (juce::ImageButton& cover, bool shown)
{
    // The line's cover picture is held only while a drag shows it.
    const auto picture = shown ? Embedded::picture ("cover_" + LinePolicy::current().pictureName()) : juce::Image();
    cover.setImages (false, true, true,
                     picture, 1.0f, juce::Colours::transparentBlack,
                     {}, 1.0f, juce::Colours::transparentBlack,
                     {}, 1.0f, juce::Colours::transparentBlack);
    cover.setVisible (shown);
}

void TarqatroneManagerGui::mouseMove (const juce::MouseEvent& e)
{
    setTooltip (logoArea.contains (e.getPosition()) ? logoTooltip : "");
}

void TarqatroneManagerGui::mouseDown (const juce::MouseEvent& e)
{
    if (logoArea.contains (e.getMouseDownPosition()) && environment.openWebPage)
        environment.openWebPage (juce::URL (webPageAddress));
}

//==============================================================================
void TarqatroneManagerGui::switchInstrumentLine()
{
    const auto& line = LinePolicy::current();
    setLastSelectUI (line.lineTag());
    midiDevice->setTransport (transportOf (line));

    updateLineImages();
    modeSwitch->repaint();
    connectPanel->syncLineSelector();
    connectPanel->repaint();
    versionPanel->repaint();

    leftBrowser->updateSourceTooltip();
    rightBrowser->updateSourceTooltip();

    // The selections go after what is queued for the views now.
    auto clearLater = [] (juce::Component* view, auto clear)
    {
        juce::MessageManager::callAsync ([safeView = juce::Component::SafePointer<juce::Component> (view), clear]
        {
            if (safeView != nullptr)
                clear();
        });
    };

    for (auto* pane : { leftBrowser.get(), rightBrowser.get() })
    {
        auto* tiles = pane->tilesView.get();
        auto* list = pane->listView.get();
        clearLater (tiles, [tiles] { tiles->clearSelection(); });
        clearLater (list, [list] { list->clearSelection(); });
    }

    leftBrowser->resetToComputerSource();
    rightBrowser->resetToComputerSource();
    leftBrowser->clearSearchText();
    rightBrowser->clearSearchText();

    autoConnect();
}

void TarqatroneManagerGui::connectedDeviceChanged (const HardwareVersionRecord& record)
{
    versionPanel->setFirmwareVersion (record);
    updateConnectionDisplay();
}

void TarqatroneManagerGui::updateConnectionDisplay()
{
    const auto type = g_connectedDeviceType.load();
    modeSwitch->setEnabled (deviceHasMultiBanks (type));
    connectPanel->repaint();

    if (type == -1)
    {
        leftBrowser->sourceChanged (0);
        rightBrowser->sourceChanged (0);
        return;
    }

    if (LinePolicy::current().transport() != LinePolicy::Transport::serial)
        setLastMidiPortNames (midiDevice->getMidiInputName(), midiDevice->getMidiOutputName());

    // Models without multi banks bring the panes back to single banks.
    const auto multiShown = leftBrowser->bankMode == 1 || rightBrowser->bankMode == 1;

    if (multiShown && ! deviceHasMultiBanks (type))
        modeSwitch->setMode (0);
    else
        refreshInstrumentBrowsers();
}

void TarqatroneManagerGui::refreshInstrumentBrowsers()
{
    for (auto* pane : { leftBrowser.get(), rightBrowser.get() })
        if (pane->source == 1)
            pane->reloadSource();
}

void TarqatroneManagerGui::transferCancelled (bool unitStillPresent)
{
    if (! unitStillPresent)
    {
        leftBrowser->resetToComputerSource();
        rightBrowser->resetToComputerSource();
        return;
    }

    for (auto* pane : { leftBrowser.get(), rightBrowser.get() })
        if (pane->source == 0)
            pane->reloadSource();

    refreshInstrumentBrowsers();
}

void TarqatroneManagerGui::modeChanged (int mode)
{
    theBrowserPair.bankMode = mode;
    leftBrowser->setBankMode (mode);
    rightBrowser->setBankMode (mode);
}

void TarqatroneManagerGui::buttonClicked (juce::Button*)
{
    // The toolbar's buttons hand their clicks to toolbarCommands (see buildToolbar).
}

void TarqatroneManagerGui::handleMessage (const juce::Message& message)
{
    if (const auto* result = dynamic_cast<const ExportFileMessage*> (&message))
        showExportResult (*result);
}

//==============================================================================
bool TarqatroneManagerGui::chooseStartupScale()
{
    int fittedId = 0;

    if (const auto saved = getLastSizeFactor(); saved < WindowScale::minPercent || saved > 499)
    {
        fitToMainDisplay();
        fittedId = sizeSelector->getSelectedId();
    }

    const auto choice = WindowScale::forStartup (getLastSizeFactor(), fittedId);

    if (choice.selectorId != 0)
        sizeSelector->setSelectedId (choice.selectorId, juce::dontSendNotification);
    else
        setSize (designWidth, designHeight);

    prepareBackground (choice.scale);
    buildToolbar (choice.largePictures);
    juce::Desktop::getInstance().setGlobalScaleFactor (choice.scale);
    versionPanel->setSizePercent (choice.percent);
    versionPanel->repaint();
    return choice.largePictures;
}

void TarqatroneManagerGui::prepareBackground (float scale)
{
    // The background at the window's pixel size is the largest piece of the
    // first paint: it is made beside the rest of the start-up.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto pixels = (double) scale * (display != nullptr ? display->scale : 1.0);

    if (pixels <= 0.0)
        return;

    for (const auto& picture : backgroundPictures)
        ScaledPictures::prepare (picture.pictureName, juce::roundToInt (picture.area.getWidth() * pixels),
                                 juce::roundToInt (picture.area.getHeight() * pixels));
}

void TarqatroneManagerGui::fitToMainDisplay()
{
    const auto& desktop = juce::Desktop::getInstance();

    if (const auto* display = desktop.getDisplays().getPrimaryDisplay())
    {
        // Display areas are given in scaled units; the fit is about the real ones.
        const auto area = display->userArea.toDouble() * (double) desktop.getGlobalScaleFactor();
        sizeSelector->setSelectedId (WindowScale::fitSelectorId ((int) area.getWidth(), (int) area.getHeight()),
                                     juce::dontSendNotification);
    }
    else
    {
        sizeSelector->setSelectedId (WindowScale::numSizes, juce::dontSendNotification);
    }
}

void TarqatroneManagerGui::sizeClicked()
{
    sizeSelector->showPopup();
}

void TarqatroneManagerGui::comboBoxChanged (juce::ComboBox* box)
{
    if (box != sizeSelector.get() || sizeSelector->getSelectedItemIndex() < 0)
        return;

    const auto choice = WindowScale::forSelectorIndex (sizeSelector->getSelectedItemIndex());
    juce::Desktop::getInstance().setGlobalScaleFactor (choice.scale);
    versionPanel->setSizePercent (choice.percent);
    versionPanel->repaint();
    setSize (designWidth, designHeight);

    setLastSizeFactor (choice.percent);
    saveSettings();
    usePictureSet (choice.largePictures);
}

void TarqatroneManagerGui::usePictureSet (bool large)
{
    // The mode switch's flag says which set is up.
    if (modeSwitch == nullptr || modeSwitch->hasLargePictures() == large)
        return;

    modeSwitch->setLargePictures (large);
    connectPanel->setLargePictures (large);
    modeSwitch->repaint();
    connectPanel->repaint();
    buildToolbar (large);
}

void TarqatroneManagerGui::resized()
{
    auto* resizeCover = getResizeCover();

    if (resizeCover == nullptr)
        return;

    // Dragged by the lower border or the corner: cover the layout until the drag ends.
    // Without a button held this is no drag (the window being opened or re-scaled).
    const auto pointerY = environment.mouseScreenPosition().y;

    if (environment.isMouseButtonDown() && pointerY - getScreenY() >= lowerBorderDragY)
    {
        resizeCover->setBounds (-10, -10, juce::jmax (0, getWidth()) + 20, juce::jmax (0, getHeight()) + 20);

        if (! resizeCover->isVisible())
            showResizeCover (*resizeCover, true);

        // Watches for the drag's end only while there is one.
        if (! isTimerRunning())
            startTimer (500);
    }
}

void TarqatroneManagerGui::timerCallback()
{
    if (const auto* resizeCover = getResizeCover(); resizeCover == nullptr || ! resizeCover->isVisible())
    {
        stopTimer();
        return;
    }

    if (environment.isMouseButtonDown())
        return;

    stopTimer();

    applyWindowScale();

    // Looked up again: a change of picture set rebuilds the toolbar, and the cover with it.
    if (auto* resizeCover = getResizeCover())
        showResizeCover (*resizeCover, false);

    repaint();
}

void TarqatroneManagerGui::applyWindowScale()
{
    const auto choice = WindowScale::afterDrag (juce::Desktop::getInstance().getGlobalScaleFactor(), getWidth());
    versionPanel->setSizePercent (choice.percent);
    versionPanel->repaint();
    juce::Desktop::getInstance().setGlobalScaleFactor (choice.scale);

    setLastSizeFactor (choice.percent);
    saveSettings();

    // An open dialog was laid out with the pictures it has; they stay until it closes.
    if ((openDialogs.isEmpty() || openDialogs.getLast() == nullptr) && choice.scale >= 0.0f)
        usePictureSet (choice.largePictures);

    sizeSelector->setSelectedId (-1, juce::dontSendNotification);
}

//==============================================================================
void TarqatroneManagerGui::buildToolbar (bool large)
{
    if (toolbar == nullptr)
    {
        toolbar = std::make_unique<Toolbar> (*this);
        toolbar->onCommand = [this] (Toolbar::Command command)
        {
            if (toolbarCommands != nullptr)
                toolbarCommands->run (command);
        };
    }

    toolbar->build (large);
    updateLineImages();
}

void TarqatroneManagerGui::makeToolbarCommands()
{
    toolbarCommands = std::make_unique<ToolbarCommands> (*this, waitWindow);
    toolbarCommands->openUpdater = [] { showCustomDialog (new MyFirmwareUpdaterWindow(), true, "Updater", 33, true); };

    auto& panes = toolbarCommands->panes;
    panes.createNewBank = [] (int type) { theBrowserPair.createNewBank (type); };
    panes.renameSelectedPatch = [] { theBrowserPair.renameSelectedPatch(); };
    panes.cutSelection = [] { theBrowserPair.cutSelection(); };
    panes.copySelection = [] { theBrowserPair.copySelection(); };
    panes.pasteSelection = [] { theBrowserPair.pasteSelection(); };
    panes.deleteSelection = [] { theBrowserPair.deleteSelection(); };
    panes.reloadComputerPanes = [] { theBrowserPair.refreshComputerBrowsers(); };
    panes.reloadInstrumentPanes = [] { theBrowserPair.refreshInstrumentBrowsers(); };
    panes.clearTilesSelections = [] { theBrowserPair.clearTilesSelections(); };
}
