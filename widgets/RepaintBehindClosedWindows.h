#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one place that repaints what a window of the program covered once it
    has gone, however it went: OK clicked, Return pressed, or closed by the
    program (see RepaintBehind.h for why the display leaves its picture).
    Every box and dialog is a window of its own; each is watched from when it
    is first seen: when it takes the keyboard focus, as a modal box does when
    it shows, or when the pointer reaches it, before any key or click in it
    has done anything. Nothing is polled, so an idle program stays idle. A
    window the program may close as soon as it shows (the transfer progress
    window) repaints behind itself too. The main window keeps one. Message
    thread. */
class RepaintBehindClosedWindows : private juce::FocusChangeListener,
                                   private juce::MouseListener,
                                   private juce::ComponentListener
{
public:
    RepaintBehindClosedWindows();
    ~RepaintBehindClosedWindows() override;

private:
    void globalFocusChanged (juce::Component*) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void watchNewWindows();

    juce::Array<juce::Component*> watched;

    JUCE_DECLARE_NON_COPYABLE (RepaintBehindClosedWindows)
};
