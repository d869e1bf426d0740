#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

/** The row of thirteen picture buttons across the top of the main editor,
    and the resize cover laid over the whole editor while its window is
    dragged to a new size. The buttons are children of the editor, placed in
    its 1440 x 900 design space; a click is handed to onCommand.
    Message thread only. */
class Toolbar : private juce::Button::Listener
{
public:
    enum Command
    {
        newSingleBank, newMultiBank, importBank, exportBanks,
        renamePatch, cutPatches, copyPatches, pastePatches, deletePatches,
        backupUnit, restoreUnit, refresh, updateDevice,
        numCommands
    };

    /** Where a button sits, what it says, and the name its pictures carry. */
    struct ButtonLayout
    {
        const char* pictureName;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };

    static const ButtonLayout& layoutOf (Command command);

    explicit Toolbar (juce::Component& editor);
    ~Toolbar() override;

    /** (Re)creates the thirteen buttons from the small or the large picture
        set, then the hidden resize cover, without a picture until it is
        shown. The buttons they replace are deleted. */
    void build (bool large);

    juce::ImageButton* getButton (Command command) const  { return buttons[(size_t) command].get(); }
    juce::ImageButton* getResizeCover() const              { return resizeCover.get(); }

    /** Told which button was clicked. */
    std::function<void (Command)> onCommand;

private:
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    std::unique_ptr<juce::ImageButton> makeButton (const juce::Image& normal, const juce::String& tooltip,
                                                   juce::Rectangle<int> bounds);
    static void setPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& pressed);

    /** The command of one of the thirteen buttons, -1 for any other button. */
    int commandOf (const juce::Button* button) const;

    juce::Component& editor;
    std::array<std::unique_ptr<juce::ImageButton>, numCommands> buttons;
    std::unique_ptr<juce::ImageButton> resizeCover;
    bool largeSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
