// The reference for the start-up and idle benchmarks: a bare JUCE application
// that shows one window of the program's size (a filled background and a line
// of text), prints "painted <ms>" (the monotonic millisecond counter) after its
// first paint and quits. Arguments: the global scale in percent (default 100);
// --stay keeps it open after the paint, for the idle benchmark.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
class BareContent : public juce::Component
{
public:
    explicit BareContent (bool stayOpen) : stay (stayOpen) { setSize (1440, 900); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        g.setFont (20.0f);
        g.drawText ("Hello World!", getLocalBounds(), juce::Justification::centred);
    }

    void paintOverChildren (juce::Graphics&) override
    {
        if (reported)
            return;

        reported = true;
        std::printf ("painted %.3f\n", juce::Time::getMillisecondCounterHiRes());
        std::fflush (stdout);

        if (! stay)
            juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
    }

private:
    const bool stay;
    bool reported = false;
};

class BareWindowApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "bare"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = juce::StringArray::fromTokens (commandLine, false);
        const auto stay = arguments.contains ("--stay");
        auto percent = 0;

        for (const auto& argument : arguments)
            if (argument.containsOnly ("0123456789"))
                percent = argument.getIntValue();

        if (percent > 0)
            juce::Desktop::getInstance().setGlobalScaleFactor ((float) percent / 100.0f);

        window = std::make_unique<juce::DocumentWindow> ("bare", juce::Colours::black, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (false);
        window->setContentOwned (new BareContent (stay), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
}

START_JUCE_APPLICATION (BareWindowApp)
