#include "Toolbar.h"

#include "resources/Embedded.h"

namespace
{
const Toolbar::ButtonLayout layouts[Toolbar::numCommands] = {
    { "newsingle", { 437, 14, 76, 70 }, "New Single Bank - Create a new Single bank." },
    { "newmulti",  { 513, 14, 76, 70 }, "New Multi Bank - Create a new Multi bank." },
    { "import",    { 589, 14, 76, 70 }, "Import - Browse for a new bank to import." },
    { "export",    { 665, 14, 76, 70 }, "Export - Export banks to spreadsheets." },
    { "rename",    { 757, 14, 56, 70 }, "Rename - Change selected patch name." },
    { "cut",       { 813, 14, 56, 70 }, "Cut (Ctrl + X) - Cut the highlighted patch(es)." },
    { "copy",      { 869, 14, 56, 70 }, "Copy (Ctrl + C) - Copy the highlighted patch(es)." },
    { "paste",     { 925, 14, 56, 70 }, "Paste (Ctrl + V) - Paste the highlighted patch(es)." },
    { "delete",    { 981, 14, 56, 70 }, "Delete (Delete) - Delete the highlighted patch(es)." },
    { "backup",    { 1053, 14, 56, 70 }, "Backup Unit - Backup all banks." },
    { "restore",   { 1109, 14, 56, 70 }, "Restore Unit - Restore all banks." },
    { "refresh",   { 1165, 14, 56, 70 }, "Refresh - Refresh both browsers." },
    { "update",    { 1221, 14, 56, 70 }, "Update Device - Update device firmware." },
};

/** A button's picture in a state ("_normal", "_pressed") of the small or large set. */
juce::String pictureOf (int command, const char* state, bool large)
{
    return juce::String ("toolbar_") + layouts[command].pictureName + state + (large ? "_large" : "_small");
}
} // namespace

const Toolbar::ButtonLayout& Toolbar::layoutOf (Command command)
{
    return layouts[juce::jlimit (0, numCommands - 1, (int) command)];
}

Toolbar::Toolbar (juce::Component& editorToUse) : editor (editorToUse)
{
}

Toolbar::~Toolbar()
{
    // The buttons go before the editor does; nothing is left pointing at them.
    for (auto& button : buttons)
        button = nullptr;

    resizeCover = nullptr;
}

std::unique_ptr<juce::ImageButton> Toolbar::makeButton (const juce::Image& normal, const juce::String& tooltip,
                                                        juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<juce::ImageButton>();
    setPictures (*button, normal, {});
    button->setBounds (bounds);
    button->addListener (this);
    button->setTooltip (tooltip);
    editor.addAndMakeVisible (*button);
    return button;
}

void Toolbar::setPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& pressed)
{
    button.setImages (false, true, false,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      {}, 1.0f, juce::Colours::transparentBlack,
                      pressed, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

int Toolbar::commandOf (const juce::Button* button) const
{
    for (int i = 0; i < numCommands; ++i)
        if (button == buttons[(size_t) i].get())
            return i;

    return -1;
}

void Toolbar::build (bool large)
{
    largeSet = large;

    for (int i = 0; i < numCommands; ++i)
    {
        const auto& layout = layouts[i];
        // The pressed picture is set while the button is down (buttonStateChanged).
        buttons[(size_t) i] = makeButton (Embedded::picture (pictureOf (i, "_normal", large)),
                                          layout.tooltip, layout.bounds);
    }

    // The cover's picture is set while a drag shows it (see the editor).
    resizeCover = makeButton ({}, {}, { 0, 0, 1440, 900 });
    resizeCover->setAlwaysOnTop (true);
    resizeCover->setVisible (false);
}

void Toolbar::buttonStateChanged (juce::Button* changed)
{
    // Most pressed pictures are never seen: each is decoded when its button
    // goes down and let go when it comes up, before the button is repainted.
    const auto command = commandOf (changed);

    if (command < 0)
        return;

    auto& button = *buttons[(size_t) command];
    const auto down = button.getState() == juce::Button::buttonDown;
    setPictures (button, button.getNormalImage(),
                 down ? Embedded::picture (pictureOf (command, "_pressed", largeSet)) : juce::Image());
}

void Toolbar::buttonClicked (juce::Button* button)
{
    // The resize cover, or a button of no slot: nothing to do.
    if (const auto command = commandOf (button); command >= 0 && onCommand)
        onCommand ((Command) command);
}
