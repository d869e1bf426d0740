/*
 * Logs one line naming the hook and then asserts; jassertfalse does nothing in release builds, so
 * there only the log line remains.
 */
#include "banks/state/UnwiredHook.h"

void reportUnwiredHook (const char* hook, const juce::String& detail)
{
    juce::String line;
    line << hook << ": nothing is wired";

    if (detail.isNotEmpty())
        line << " (" << detail << ")";

    juce::Logger::writeToLog (line);
    jassertfalse;
}
