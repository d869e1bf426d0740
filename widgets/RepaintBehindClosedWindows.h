#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one place that repaints what a window of the program covered once it
    has gone, however it went: OK clicked, Return pressed, or closed by the
    program (see RepaintBehind.h for why the display leaves its picture).
    Every box and dialog is a window of its own; each is watched from when
    it is first seen: at the latest a few frames after it shows, and before
    any click in it has done anything. A window the program may close as soon
    as it shows (the transfer progress window) repaints behind itself too.
    The main window keeps one. Message thread. */
class RepaintBehindClosedWindows : private juce::Timer,
                                   private juce::MouseListener,
                                   private juce::ComponentListener
{
public:
    RepaintBehindClosedWindows();
    ~RepaintBehindClosedWindows() override;

private:
    void timerCallback() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void watchNewWindows();

    juce::Array<juce::Component*> watched;

    JUCE_DECLARE_NON_COPYABLE (RepaintBehindClosedWindows)
};
