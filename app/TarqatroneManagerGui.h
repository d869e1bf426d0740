#pragma once

#include "app/ConnectStatePanel.h"
#include "app/ModeStateSwitch.h"
#include "app/Toolbar.h"
#include "app/ToolbarCommands.h"
#include "app/versionConponent.h"
#include "widgets/AutoResetLabel.h"
#include "widgets/CommonWaitWindow.h"
#include "browser/MyPatchBrowserv2.h"
#include "browser/PatchBrowser_callback.h"
#include "link/dispatch/MsgProc.h"
#include "link/protocol/HardwareVersionRecord.h"
#include "link/transport/MidiDeviceBase.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

class DeviceChangeHandler;
class FavFile;
class LinkWiring;

/** The main editor: the content of the main window and the owner of the
    running program. Its constructor builds everything in order (settings,
    the instrument link, look-and-feels, typeface, user folders, the panels,
    the size list and window scale, the browser panes, the status line) and
    starts looking for the instrument; its destructor saves the settings and
    takes everything down again, running jobs first.

    Everything is laid out in the fixed 1440 x 900 design space; the window's
    size is the framework's global scale factor (see WindowScale).

    Message thread only. */
class TarqatroneManagerGui : public juce::SettableTooltipClient,
                             public juce::Component,
                             public ModeStateSwitch::Listener,
                             public versionConponent::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public PatchBrowser_callback,
                             public juce::Timer,
                             public juce::MessageListener,
                             public MsgProc::Listener
{
public:
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;

    /** linkOptions: the program's own MIDI, serial port and queue unless a
        test hands in simulated ones. */
    explicit TarqatroneManagerGui (MidiDeviceBase::Options linkOptions = {});
    ~TarqatroneManagerGui() override;

    /** Loads the settings and begins decoding the saved line's background on
        another thread: called before the window is made, so that the decode
        runs while the framework connects to the display. */
    static void decodeBackgroundAhead();

    // juce::Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // ModeStateSwitch::Listener: both panes show this kind of bank.
    void modeChanged (int mode) override;

    // versionConponent::Listener: the WINDOW SIZE row opens the size list.
    void sizeClicked() override;

    // juce::Button::Listener: the toolbar.
    void buttonClicked (juce::Button*) override;

    // juce::ComboBox::Listener: the size list.
    void comboBoxChanged (juce::ComboBox*) override;

    // juce::Timer, every 500 ms while the resize cover shows: ends a window drag.
    void timerCallback() override;

    // juce::MessageListener: the result of a spreadsheet export.
    void handleMessage (const juce::Message&) override;

    // PatchBrowser_callback: the favourites list the panes show.
    FavFile* getFavourites() override                      { return favourites.get(); }

    // MsgProc::Listener: a transfer was cancelled.
    void transferCancelled (bool unitStillPresent) override;

    /** Serves the line now selected: saved choice, transport,
        pictures, both panes back on the computer, and a new search for the unit. */
    void switchInstrumentLine();

    /** The connected model changed (g_connectedDeviceType): mode switch,
        connect panel, saved MIDI ports and the panes follow. */
    void updateConnectionDisplay();

    /** MsgProc::Listener: the link's report of a connected (or, model -1, lost) unit. */
    void connectedDeviceChanged (const HardwareVersionRecord& record) override;

    /** Every pane that shows the instrument asks it again for its banks. */
    void refreshInstrumentBrowsers();

    /** The line's window picture, and its cover picture while a drag shows the cover. */
    void updateLineImages();

    /** Makes the embedded typeface the default sans-serif one. */
    void installEmbeddedFont();

    /** Takes the editor's width after a drag as the new window size. */
    void applyWindowScale();

    /** Selects the size list's entry that fits the main display. */
    void fitToMainDisplay();

    /** The toolbar with the large (true) or small picture set, and the
        cover picture shown while the window is dragged to a new size. */
    void buildToolbar (bool large);
    void makeToolbarCommands();

    /** Where the window's size is asked about the mouse and the display;
        the system's unless a test replaces them. */
    struct Environment
    {
        std::function<juce::Point<int>()> mouseScreenPosition;
        std::function<bool()> isMouseButtonDown;
        std::function<void (const juce::URL&)> openWebPage;
    };
    Environment environment;

    // What the window shows; for the toolbar, the commands and tests.
    MidiDeviceBase* getMidiDevice() const noexcept         { return midiDevice.get(); }
    AutoResetLabel& getStatusLine() const noexcept          { return *statusLine; }
    versionConponent& getVersionPanel() const noexcept      { return *versionPanel; }
    ConnectStatePanel& getConnectPanel() const noexcept     { return *connectPanel; }
    ModeStateSwitch& getModeSwitch() const noexcept         { return *modeSwitch; }
    juce::ComboBox& getSizeSelector() const noexcept        { return *sizeSelector; }
    juce::ImageButton* getResizeCover() const noexcept      { return toolbar != nullptr ? toolbar->getResizeCover() : nullptr; }
    Toolbar* getToolbar() const noexcept                     { return toolbar.get(); }
    MyPatchBrowserv2* getLeftBrowser() const noexcept       { return leftBrowser.get(); }
    MyPatchBrowserv2* getRightBrowser() const noexcept      { return rightBrowser.get(); }
    juce::String getBackgroundPictureName() const;

    /** True once both browser panes show a bank from a file or the unit. */
    bool panesShowBanks() const;

    /** The logo's area: clicks there open the maker's web page. */
    static const juce::Rectangle<int> logoArea;
    static const char* const webPageAddress;

private:
    struct BackgroundPicture
    {
        juce::Rectangle<float> area;
        juce::String pictureName;
    };

    /** Loads the settings; the saved line decides which line every later step serves. */
    static void selectSavedLine();

    /** Applies the saved or fitted window size; true for the large pictures. */
    bool chooseStartupScale();
    void prepareBackground (float scale);

    /** Shows the resize cover with the line's cover picture, or hides it and lets the picture go. */
    static void showResizeCover (juce::ImageButton& cover, bool shown);
    void usePictureSet (bool large);
    void waitForRunningJobs();

    // The dispatcher, the link over the program's queue, and what joins them to each other and to the banks.
    std::unique_ptr<MsgProc> dispatcher;
    std::unique_ptr<MidiDeviceBase> midiDevice;
    std::unique_ptr<LinkWiring> wiring;
    std::unique_ptr<DeviceChangeHandler> deviceChangeWindow;
    std::unique_ptr<AutoResetLabel> statusLine;
    std::unique_ptr<versionConponent> versionPanel;
    std::unique_ptr<ConnectStatePanel> connectPanel;
    std::unique_ptr<FavFile> favourites;
    ModeStateSwitch* modeSwitch = nullptr;                  // owned by ownedComponents
    std::vector<BackgroundPicture> backgroundPictures;
    juce::OwnedArray<juce::Component> ownedComponents;
    juce::Typeface::Ptr typeface;

    // The two browser panes: (42, 116, 672, 714) and (726, 116, 672, 714).
    std::unique_ptr<MyPatchBrowserv2> leftBrowser, rightBrowser;

    // The toolbar across the top, and the cover laid over everything while the window is dragged.
    std::unique_ptr<Toolbar> toolbar;                 // the buttons and the resize cover

    std::unique_ptr<juce::ComboBox> sizeSelector;
    [[maybe_unused]] const int baseWidth = designWidth;   // the design size; the scale code reads designWidth
    [[maybe_unused]] const int baseHeight = designHeight;

    // The wait window of the running toolbar command.
    std::shared_ptr<CommonWaitWindow> waitWindow;
    std::unique_ptr<ToolbarCommands> toolbarCommands;   // uses waitWindow

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqatroneManagerGui)
};

/** The one editor, set in its constructor (before the panels exist) and
    cleared first thing in its destructor; null outside that time. Message
    thread. */
extern TarqatroneManagerGui* theManagerGui;
