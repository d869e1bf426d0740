#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Input as the display server hands it to a window: through the peer of the
// window that shows the component, at the component's place on the screen.
// The framework then finds the component under the pointer itself, so a
// component that is covered, blocked by a modal window or not on the screen
// does not get the event.
namespace peerinput
{
/** The middle of target, in the coordinates of the window that shows it. */
inline juce::Point<float> centreInWindow (juce::Component& target)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    return peer->getComponent().getLocalPoint (nullptr, target.getScreenBounds().getCentre().toFloat());
}

/** The pointer at the middle of target, with these buttons held. */
inline void pointerAt (juce::Component& target, juce::ModifierKeys buttons)
{
    const auto position = centreInWindow (target);
    target.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}

/** The pointer moves onto target with no button held. */
inline void moveOnto (juce::Component& target)
{
    pointerAt (target, {});
}

/** A left click on target: the pointer moves there, the button goes down and up. */
inline void click (juce::Component& target)
{
    moveOnto (target);
    pointerAt (target, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    pointerAt (target, {});
}

/** A key pressed in the window that shows target: the framework hands it to
    the window's focused component, else to the window. */
inline void pressKey (juce::Component& target, const juce::KeyPress& key)
{
    target.getPeer()->handleKeyPress (key);
}
}
