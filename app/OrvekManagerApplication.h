#pragma once

#include "widgets/ApplicationDelegate.h"
#include "widgets/RepaintBehindClosedWindows.h"
#include "widgets/TooltipHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The one application object: owns the main window, which owns the main
    editor and through it every running object of the program. */
class OrvekManagerApplication : public juce::JUCEApplication,
                                public ApplicationDelegate
{
public:
    OrvekManagerApplication() = default;
    ~OrvekManagerApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override;
    bool backButtonPressed() override;

    juce::Component* getMainWindow() override;

    /** The top-level window: framework title bar with minimise and close,
        resizable with the 1440 x 900 aspect ratio, content = the main editor. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        ~MainWindow() override;

        void resized() override;
        void paintOverChildren (juce::Graphics&) override;
        void closeButtonPressed() override;

        /** The resize limits 864 x 540 .. 16000 x 10000 divided by a global
            scale factor, each truncated toward zero. */
        struct Limits { int minWidth, minHeight, maxWidth, maxHeight; };
        static Limits limitsForScale (double globalScale);

    private:
        RepaintBehindClosedWindows repaintBehindClosedWindows;
        std::unique_ptr<TooltipHost> tooltips;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
