#pragma once

#include "widgets/MyAlertWindow.h"
#include "banks/state/StatusText.h"

#include <functional>

/** Helpers for tests that drive the name windows from inside their modal loop. */
namespace namewindows
{
/** The name window that is modal now, or null. */
inline MyAlertWindow* modalWindow()
{
    return dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The window's button with this text ("    OK    ", "CANCEL"), or null. */
inline juce::TextButton* findButton (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

/** Clicks OK at once (the framework's click is asynchronous). */
inline void pressOk (MyAlertWindow& window)      { findButton (window, "    OK    ")->onClick(); }
inline void pressCancel (MyAlertWindow& window)  { findButton (window, "CANCEL")->onClick(); }

/** Posts steps to run on the window that will be modal by then; a window the
    steps leave open is cancelled, so no test hangs. */
inline void whenOpen (std::function<void (MyAlertWindow&)> steps)
{
    juce::MessageManager::callAsync ([steps = std::move (steps)]
    {
        auto* window = modalWindow();
        if (window == nullptr)
            return;
        steps (*window);
        if (window->isCurrentlyModal())
            window->exitModalState (0);
    });
}

/** Records the status texts while it lives. */
struct StatusTexts
{
    StatusTexts()  { setStatusTextSink ([this] (const juce::String& text) { texts.add (text); }); }
    ~StatusTexts() { setStatusTextSink (nullptr); }
    juce::StringArray texts;
};
}
