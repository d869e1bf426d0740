#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** A left-button mouse event on component at position, as the framework
    hands it to mouseDown, mouseDrag or mouseUp; downAt is where the button
    went down (position when not given). */
inline juce::MouseEvent leftMouseEvent (juce::Component& component, juce::Point<float> position,
                                        std::optional<juce::Point<float>> downAt = {}, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, downAt.value_or (position), now, 1, dragged };
}
