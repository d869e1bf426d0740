/*
 * Tests the version panel, the mode switch and the connect panel by calling their mouse handlers
 * directly, logging listener calls and reading pixels of component snapshots. ScopedLinkState sets
 * the global line and connected model for one test and restores them when the test ends. Recorder
 * writes each listener call into one shared log, prefixed with its own name, so the order across
 * listeners can be checked. differs and hasInk look at a rectangle of snapshot pixels, and
 * FirmwareRow feeds a table of version cases to firmwareTextFor.
 */
#include "app/ConnectStatePanel.h"
#include "app/ModeStateSwitch.h"
#include "app/versionConponent.h"
#include "banks/state/SharedState.h"
#include "link/transport/MidiDeviceBase.h"
#include "support/Artefacts.h"

#include "support/LineScope.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** Puts the line and the connected model back after a test. */
struct ScopedLinkState
{
    // Sets the line first, then the global model that the panels and firmwareTextFor are given for
    // the rest of the test.
    ScopedLinkState (bool morda, int model)
    {
        selectLine (morda);
        g_connectedDeviceType = model;
    }

    // Always goes back to the line selected by false and to model -1, which the firmware cases
    // below turn into empty text.
    ~ScopedLinkState()
    {
        selectLine (false);
        g_connectedDeviceType = -1;
    }
};

// The version is narrowed to uint16_t, so it only round-trips for values from 0 to 65535; every
// case here is inside that range.
HardwareVersionRecord firmware (int version, int model, bool present = true)
{
    HardwareVersionRecord record;
    record.firmwareVersion = (uint16_t) version;
    record.model = model;
    record.firmwareVersionPresent = present;
    return record;
}

// One row of the table: the record's version, its model, whether a version is present, and the
// exact text expected.
struct FirmwareCase { int version; int model; bool present; const char* text; };
class FirmwareRow : public ::testing::TestWithParam<FirmwareCase> {};

// Implements both listener interfaces, so one log can hold the calls of several recorders in the
// order they arrived.
struct Recorder : versionConponent::Listener, ModeStateSwitch::Listener
{
    Recorder (juce::StringArray& log, juce::String n) : calls (log), name (std::move (n)) {}
    void sizeClicked() override           { calls.add (name + " size"); }
    void modeChanged (int mode) override  { calls.add (name + " mode " + juce::String (mode)); }
    juce::StringArray& calls;
    juce::String name;
};

// Stops at the first pixel that differs. The area must lie inside both images, because both are
// read with the same coordinates.
bool differs (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

/** True when any pixel of the area differs from the first one. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    // Every pixel is compared with the area's top-left one, so an area filled with one background
    // colour counts as empty.
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}
}

// firmwareTextFor is given the model separately from the record: the model -1 case expects "" even
// though its version is present.
TEST_P (FirmwareRow, ShowsTheVersionOfTheConnectedModel)
{
    const auto& c = GetParam();
    EXPECT_EQ (versionConponent::firmwareTextFor (firmware (c.version, c.model, c.present), c.model), c.text);
}

// The name lambda adds one to the model so that model -1 gives "model0", since test names can't
// hold a minus sign; for example 123 with model -1 becomes version123_model0.
INSTANTIATE_TEST_SUITE_P (Versions, FirmwareRow, ::testing::Values (
    FirmwareCase { 123, 1, true, "1.2.3" },
    FirmwareCase { 1205, 1, true, "0.1.2.05" },
    FirmwareCase { 12345, 1, true, "1.2.3.45" },
    FirmwareCase { 999, 2, true, "9.9.9" },
    FirmwareCase { 1000, 5, true, "0.1.0.00" },
    FirmwareCase { 160, 4, true, "1.0.0" },      // models 3 and 4 count the middle digit from 6
    FirmwareCase { 160, 1, true, "1.6.0" },
    FirmwareCase { 173, 3, true, "1.1.3" },
    FirmwareCase { 123, 6, false, "x.x.x" },
    FirmwareCase { 123, -1, true, "" }),
    [] (const auto& info) { return "version" + std::to_string (info.param.version) + "_model" + std::to_string (info.param.model + 1)
                                   + (info.param.present ? "" : "_absent"); });

TEST (versionConponent, SizeRowTellsListenersLastAddedFirstAndShowsTheRows)
{
    ScopedLinkState state (false, 2);
    juce::StringArray calls;
    Recorder first (calls, "first"), second (calls, "second");

    versionConponent panel;
    panel.setBounds (0, 0, 110, 70);
    // first is added twice, yet only two size calls are logged, so adding a listener again does
    // not make it fire twice.
    panel.addListener (&first);
    panel.addListener (&second);
    panel.addListener (&first);

    // At y 14, x 89 is still inside the size row's hit area and x 90 is outside it; the (10, 30)
    // click hits no size row either.
    panel.mouseDown (leftMouseEvent (panel, { 89.0f, 14.0f }));
    EXPECT_EQ (calls, juce::StringArray ({ "second size", "first size" }));

    calls.clear();
    panel.mouseDown (leftMouseEvent (panel, { 90.0f, 14.0f }));
    panel.mouseDown (leftMouseEvent (panel, { 10.0f, 30.0f }));
    EXPECT_TRUE (calls.isEmpty());

    panel.setManagerVersion ("1.5.6");
    panel.setSizePercent (70);
    panel.setFirmwareVersion (firmware (123, 2));
    EXPECT_EQ (panel.getFirmwareText(), "1.2.3");

    // At scale 2 the snapshot is 220 by 140, so the checked band covers panel rows 50 to 65, where
    // the firmware text is drawn.
    auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    saveTestArtefact (image, "version-panel");
    EXPECT_TRUE (hasInk (image, { 0, 100, 220, 30 }));    // the firmware row is drawn

    // With no model connected, the same record gives empty text, and the band stays one colour.
    g_connectedDeviceType = -1;
    panel.setFirmwareVersion (firmware (123, 2));
    EXPECT_EQ (panel.getFirmwareText(), "");
    image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    EXPECT_FALSE (hasInk (image, { 0, 100, 220, 30 }));
}

TEST (ModeStateSwitch, TogglesWhileEnabledAndAlwaysNotifies)
{
    ScopedLinkState state (false, -1);
    juce::StringArray calls;
    Recorder first (calls, "first"), second (calls, "second");

    ModeStateSwitch modeSwitch;
    modeSwitch.setBounds (0, 0, 62, 70);
    modeSwitch.addListener (&first);
    modeSwitch.addListener (&second);

    // The click at (5, 5) leaves mode 1. setMode (1) to the mode already set still notifies, which
    // is why the log holds four entries, the last-added listener first each time.
    modeSwitch.mouseDown (leftMouseEvent (modeSwitch, { 5.0f, 5.0f }));
    EXPECT_EQ (modeSwitch.getMode(), 1);
    modeSwitch.setMode (1);
    EXPECT_EQ (calls, juce::StringArray ({ "second mode 1", "first mode 1", "second mode 1", "first mode 1" }));

    const auto enabledImage = modeSwitch.createComponentSnapshot (modeSwitch.getLocalBounds());
    calls.clear();
    juce::Component parent;
    parent.addAndMakeVisible (modeSwitch);
    // JUCE's isEnabled also looks at parents, so disabling the parent disables the switch; the
    // click then neither toggles it nor notifies.
    parent.setEnabled (false);
    modeSwitch.mouseDown (leftMouseEvent (modeSwitch, { 5.0f, 5.0f }));
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (modeSwitch.getMode(), 1);

    // The indicator turns to the disabled one: mode 1's place looks different.
    const auto disabledImage = modeSwitch.createComponentSnapshot (modeSwitch.getLocalBounds());
    EXPECT_NE (enabledImage.getPixelAt (6, 27), disabledImage.getPixelAt (6, 27));
    saveTestArtefact (disabledImage.rescaled (124, 140), "mode-switch-disabled");
}

TEST (ConnectStatePanel, PictureConnectsAndStripOpensTheLineList)
{
    ScopedLinkState state (false, -1);
    ConnectStatePanel panel;
    panel.setBounds (0, 0, 148, 70);
    int connects = 0;
    panel.connectClicked = [&] { ++connects; };

    juce::Component host;
    host.setBounds (0, 0, 400, 200);
    // The host goes on the desktop so that the panel is showing when its line list's popup is
    // asked to open.
    host.addAndMakeVisible (panel);
    host.addToDesktop (0);
    host.setVisible (true);

    // (10, 30) is on the picture: it connects and opens no popup.
    panel.mouseDown (leftMouseEvent (panel, { 10.0f, 30.0f }));
    EXPECT_EQ (connects, 1);
    EXPECT_FALSE (panel.getLineSelector().isPopupActive());

    // x 148 is one past the panel's last column (0 to 147), so nothing happens.
    panel.mouseDown (leftMouseEvent (panel, { 148.0f, 30.0f }));
    EXPECT_EQ (connects, 1);

    // (10, 10) is in the top strip: it opens the line list without connecting. The selector fills
    // that strip but is hidden, so the panel itself draws what is there.
    panel.mouseDown (leftMouseEvent (panel, { 10.0f, 10.0f }));
    EXPECT_EQ (connects, 1);
    EXPECT_TRUE (panel.getLineSelector().isPopupActive());
    EXPECT_EQ (panel.getLineSelector().getBounds(), juce::Rectangle<int> (0, 0, 148, 26));
    EXPECT_FALSE (panel.getLineSelector().isVisible());
    // The popup is closed and every menu dismissed, so that later tests don't start with a menu
    // open.
    panel.getLineSelector().hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (ConnectStatePanel, ChoosingALineSwitchesTheProgramToIt)
{
    ScopedLinkState state (false, -1);
    ConnectStatePanel panel;
    int switches = 0;
    panel.lineChanged = [&] { ++switches; };
    EXPECT_EQ (panel.getLineSelector().getSelectedId(), ConnectStatePanel::tarqaLineId);

    // A synchronous notification makes the choice switch the global line and call lineChanged
    // before the checks run.
    panel.getLineSelector().setSelectedId (ConnectStatePanel::mordaLineId, juce::sendNotificationSync);
    EXPECT_TRUE (g_isMordaLine);
    EXPECT_EQ (switches, 1);

    selectLine (false);
    // syncLineSelector copies the global line back into the selector without calling lineChanged,
    // so the count stays at 1.
    panel.syncLineSelector();
    EXPECT_EQ (panel.getLineSelector().getSelectedId(), ConnectStatePanel::tarqaLineId);
    EXPECT_EQ (switches, 1);
}

TEST (ConnectStatePanel, ShowsTheConnectedModelOrConnect)
{
    ScopedLinkState state (true, -1);
    ConnectStatePanel panel;
    panel.setBounds (0, 0, 148, 70);

    // The idle picture is taken with model -1 on the line selected by true.
    const auto idle = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    saveTestArtefact (idle, "connect-panel-idle");

    for (int model = 1; model <= 6; ++model)
    {
        g_connectedDeviceType = model;
        const auto shown = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
        // The band covers panel rows 26 to 70 at scale 2. Each model from 1 to 6 must draw
        // something there and differ from the idle picture.
        EXPECT_TRUE (hasInk (shown, { 0, 52, 296, 88 }));
        EXPECT_TRUE (differs (shown, idle, { 0, 52, 296, 88 })) << "model " << model;
        if (model == 5)
            saveTestArtefact (shown, "connect-panel-model-5");
    }
}
