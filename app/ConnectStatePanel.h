#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The connect panel: a strip naming the instrument line over a picture of
    the connected model (or the word CONNECT). A click on the strip opens the
    list of lines; a click on the picture connects: on the Mordatrone line by
    looking for the unit, on the Tarqatrone line through the MIDI device
    dialog. Message thread. */
class ConnectStatePanel : public juce::Component,
                          public juce::SettableTooltipClient,
                          public juce::ComboBox::Listener
{
public:
    static constexpr int tarqaLineId = 1;
    static constexpr int mordaLineId = 2;

    ConnectStatePanel();
    ~ConnectStatePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The line list shows the current line, without telling anyone. */
    void syncLineSelector();

    void setLargePictures (bool large)                { largePictures = large; }
    bool hasLargePictures() const noexcept           { return largePictures; }
    juce::ComboBox& getLineSelector() noexcept       { return lineSelector; }

    /** What a click on the picture does; the program's connect step unless replaced. */
    std::function<void()> connectClicked;

    /** The line the program runs, as the list chose it: the main editor
        switches to it. Called after the line was switched (LinePolicy::select). */
    std::function<void()> lineChanged;

private:
    bool largePictures = true;
    juce::ComboBox lineSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectStatePanel)
};
