/*
 * Paints the connect panel and routes clicks by height: the top strip opens the popup of a line
 * list that is never shown itself, and the picture area below runs connectClicked. The list and
 * LinePolicy stay in step both ways: syncLineSelector copies the current line into the list
 * silently, while a choice made in the list switches LinePolicy and then calls lineChanged.
 */
#include "app/ConnectStatePanel.h"

#include "widgets/ScaledPictures.h"
#include "widgets/MyFileBrowserLookAndFeel.h"
#include "banks/state/LinePolicy.h"
#include "link/transport/DeviceDetection.h"
#include "link/transport/MidiDeviceBase.h"
#include "app/MidiDeviceDialog.h"
#include "resources/Embedded.h"

namespace
{
constexpr int stripHeight = 26;
constexpr int panelWidth = 148;
constexpr int panelHeight = 70;

void drawPicture (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area)
{
    ScaledPictures::draw (g, name, area, juce::RectanglePlacement (juce::RectanglePlacement::yTop));
}

// Default click action: a line with serial transport runs autoConnect; any other line opens the
// device dialog, but only while g_midiDevice holds a link, so with none a click does nothing.
void connectToUnit()
{
    if (LinePolicy::current().transport() == LinePolicy::Transport::serial)
        autoConnect();
    else if (auto* link = g_midiDevice.load())
        MidiDeviceDialog::chooseFor (*link);
}
}

ConnectStatePanel::ConnectStatePanel()
    : connectClicked (connectToUnit)
{
    lineSelector.addItem (LinePolicy::of (LinePolicy::Line::tarqatrone).lineTag(), tarqaLineId);
    lineSelector.addItem (LinePolicy::of (LinePolicy::Line::mordatrone).lineTag(), mordaLineId);

    if (g_comboPopupLook != nullptr)
        lineSelector.setLookAndFeel (g_comboPopupLook);

    lineSelector.addListener (this);
    addChildComponent (lineSelector);
    // Selects silently, so building the panel never calls comboBoxChanged or switches LinePolicy.
    syncLineSelector();
    repaint();
}

ConnectStatePanel::~ConnectStatePanel()
{
    lineSelector.setLookAndFeel (nullptr);
}

void ConnectStatePanel::syncLineSelector()
{
    // The list shows which line is chosen.
    const auto morda = LinePolicy::current().line() == LinePolicy::Line::mordatrone;
    lineSelector.setSelectedId (morda ? mordaLineId : tarqaLineId, juce::dontSendNotification);
    repaint();
}

void ConnectStatePanel::resized()
{
    // Hidden: it only lends its list, which opens under the strip.
    lineSelector.setBounds (0, 0, panelWidth, stripHeight);
}

void ConnectStatePanel::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> pictureArea (0.0f, (float) stripHeight, (float) panelWidth, (float) (panelHeight - stripHeight));
    const juce::Rectangle<float> strip (0.0f, 0.0f, (float) panelWidth, (float) stripHeight);

    g.setColour (juce::Colours::white);
    drawPicture (g, "connect_lower", pictureArea);
    drawPicture (g, "connect_strip", strip);
    // The end cap sits at x 128 and is 20 wide, so it ends at the panel's right edge, 148.
    drawPicture (g, "connect_strip_end", { 128.0f, 0.0f, 20.0f, (float) stripHeight });
    drawPicture (g, "connect_line_" + LinePolicy::current().pictureName(), strip);

    const auto model = g_connectedDeviceType.load();

    // Example: model 3 with largePictures set draws "model_3_large"; 0, negative values and
    // anything above 6 show CONNECT instead.
    if (model >= 1 && model <= 6)
    {
        drawPicture (g, "model_" + juce::String (model) + (largePictures ? "_large" : "_small"), pictureArea);
    }
    else
    {
        g.setFont (juce::Font (28.0f, juce::Font::plain));
        g.drawText ("CONNECT", pictureArea, juce::Justification::centred, false);
    }
}

void ConnectStatePanel::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getMouseDownPosition();
    const auto insideWidth = position.x >= 0 && position.x < panelWidth;

    // The two height ranges do not overlap, so one click does at most one thing: y 30 connects, y
    // 10 opens the list, and y 70 or beyond does nothing.
    if (insideWidth && position.y >= stripHeight && position.y < panelHeight && connectClicked)
        connectClicked();

    if (insideWidth && position.y >= 0 && position.y < stripHeight)
        lineSelector.showPopup();
}

void ConnectStatePanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &lineSelector)
        return;

    // Any id other than mordaLineId, including 0, selects the Tarqatrone line.
    LinePolicy::select (lineSelector.getSelectedId() == mordaLineId ? LinePolicy::Line::mordatrone
                                                                    : LinePolicy::Line::tarqatrone);

    if (lineChanged)
        lineChanged();
}
