#pragma once

#include <juce_core/juce_core.h>

/** Takes the framework's logger while it lives and keeps every line written
    to it; gives the previous logger back when destroyed. Lines may come from
    any thread. */
class LogCapture final : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger())   { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override                                        { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        const juce::ScopedLock guard (lock);
        return captured;
    }

    /** True when a line contains text. */
    bool contains (const juce::String& text) const
    {
        for (const auto& line : lines())
            if (line.contains (text))
                return true;
        return false;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock guard (lock);
        captured.add (message);
    }

    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray captured;

    JUCE_DECLARE_NON_COPYABLE (LogCapture)
};
