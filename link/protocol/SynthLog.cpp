#include "link/protocol/SynthLog.h"

#include <juce_events/juce_events.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
// Deleted with JUCE's shutdown, before the leak detectors are checked.
class SynthLogFile : public juce::DeletedAtShutdown
{
public:
    ~SynthLogFile() override { clearSingletonInstance(); }

    void write (const juce::File& file, const juce::String& line)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // The folder may be created or renamed while the program runs.
        if (logger == nullptr || logger->getLogFile() != file)
            logger = std::make_unique<juce::FileLogger> (file, "welcome");

        logger->logMessage (line);
    }

    JUCE_DECLARE_SINGLETON (SynthLogFile, true)

private:
    std::mutex lock;
    std::unique_ptr<juce::FileLogger> logger;
};

JUCE_IMPLEMENT_SINGLETON (SynthLogFile)
}

juce::File getSynthLogFolder()
{
    // Worked out once: finding the application-data folder reads the
    // desktop's folder settings, too much for every line the receiving
    // threads log. Whether the folder exists is still asked for every line.
    static const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                   .getChildFile ("ORVEK_Manager")
                                   .getChildFile ("debug");
    return folder;
}

void SynthLog (const char* format, ...)
{
    const auto folder = getSynthLogFolder();
    if (! folder.isDirectory())
        return;

    char line[2048];
    va_list args;
    va_start (args, format);
    std::vsnprintf (line, sizeof (line), format, args);
    va_end (args);

    // A line cut at the buffer's end may end inside a character.
    const auto length = static_cast<int> (std::strlen (line));
    juce::String text = juce::CharPointer_UTF8::isValidString (line, length)
                            ? juce::String::fromUTF8 (line, length)
                            : juce::String (juce::CharPointer_ASCII ("(line not valid UTF-8)"));
    text = text.removeCharacters ("\n");

    if (auto* file = SynthLogFile::getInstance())
        file->write (folder.getChildFile ("synth.log"), text);
}
