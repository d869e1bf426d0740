#pragma once

#include "widgets/CustomLabel.h"
#include "widgets/WindowDragComponent.h"

/** A dialog laid over the main window's content instead of a window of its
    own: it darkens the whole 1440 x 900 design area, frames its content in a
    panel with an optional title strip and close button, and takes every key
    and click while it is open. Dragging the darkened area moves the window.
    Open dialogs live in openDialogs; show and close them with
    showCustomDialog and closeCustomDialog. Message thread only. */
class CustomDialogComponent : public WindowDragComponent,
                              public juce::Button::Listener
{
public:
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;
    static constexpr int titleBarHeight = 40;

    /** Takes ownership of content. */
    CustomDialogComponent (juce::Component* dragParent, juce::Component* content, bool hasCloseButton,
                           const juce::String& title, int titleJustification, bool hasTitleBar);
    ~CustomDialogComponent() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;

    juce::Component* getContentComponent() const noexcept   { return contentComponent.get(); }
    juce::Rectangle<int> getPanelArea() const noexcept      { return panelArea; }
    CustomLabel& getTitleLabel() const noexcept             { return *titleLabel; }
    juce::Button* getCloseButton() const noexcept           { return closeButton.get(); }

private:
    [[maybe_unused]] juce::Component* dragParent;   // held for the dialog's owner; dragging moves the window itself
    std::unique_ptr<juce::Component> contentComponent;
    int titleJustification;
    juce::Rectangle<int> panelArea;
    juce::String title;
    std::unique_ptr<CustomLabel> titleLabel;
    bool hasCloseButton;
    std::unique_ptr<juce::ImageButton> closeButton;
    bool hasTitleBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomDialogComponent)
};

/** The open in-window dialogs, newest last. Owns them. */
extern juce::OwnedArray<CustomDialogComponent> openDialogs;

/** Shows content (owned from now on) as an in-window dialog over the newest
    open dialog, or over the main window's content when none is open, and
    gives it the keyboard focus. Nothing happens, and content is deleted, when
    the program has no main window. Returns the dialog, or null. */
CustomDialogComponent* showCustomDialog (juce::Component* content, bool hasCloseButton, const juce::String& title,
                                         int titleJustification, bool hasTitleBar);

/** Closes a dialog: ends any modal state it has and, when it is one of
    openDialogs, removes and deletes it with its content. The focus goes back
    to where it was before the newest dialog opened. Anything else, null
    included, is left as it is. */
void closeCustomDialog (juce::Component* dialog);

/** Closes every open dialog, newest first (at program exit, before the
    look-and-feels they use go). */
void closeAllCustomDialogs();
