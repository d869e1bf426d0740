#pragma once

#include "widgets/ApplicationDelegate.h"
#include "widgets/CustomDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The running program as the in-window dialogs find it: a main window whose
    content is a 1440 x 900 stand-in editor of the test's choice. Closes the
    dialogs it still shows before the window goes. */
template <typename Editor = juce::Component>
struct DialogHostApp : juce::JUCEApplication, ApplicationDelegate
{
    DialogHostApp()
    {
        editor.setSize (1440, 900);
        window = std::make_unique<juce::DocumentWindow> ("main", juce::Colours::black, juce::DocumentWindow::closeButton);
        window->setUsingNativeTitleBar (false);
        window->setContentNonOwned (&editor, true);
        window->setTopLeftPosition (100, 100);
        window->setVisible (true);
    }

    ~DialogHostApp() override
    {
        closeAllCustomDialogs();
        window = nullptr;
    }

    const juce::String getApplicationName() override     { return "test"; }
    const juce::String getApplicationVersion() override  { return "0"; }
    void initialise (const juce::String&) override       {}
    void shutdown() override                             {}
    juce::Component* getMainWindow() override            { return window.get(); }

    Editor editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
