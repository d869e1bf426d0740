/*
 * Routes the ALSA library's error messages to a replaceable callback. routeTo swaps the callback
 * under a mutex and installs the handler with ALSA only once. The handler formats ALSA's message,
 * appends the error's text when there is one, and calls a copy of the callback outside the lock.
 */
#include "AlsaErrorLog.h"

#include "Utf8Text.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
    std::mutex logLock;
    std::function<void (const juce::String&)> errorLog;

    void handleAlsaError (const char* file, int line, const char* function, int error, const char* format, ...)
    {
        // vsnprintf truncates longer messages to 1023 bytes and always terminates them.
        char message[1024] {};
        va_list arguments;
        va_start (arguments, format);
        std::vsnprintf (message, sizeof (message), format, arguments);
        va_end (arguments);

        const auto textOf = [] (const char* bytes) { return bytes != nullptr ? Utf8Text::decode (bytes, std::strlen (bytes)) : juce::String(); };
        auto text = "ALSA lib " + textOf (file) + ":" + juce::String (line) + ":(" + textOf (function) + ") " + textOf (message);

        if (error != 0)
            text << ": " << textOf (snd_strerror (error));

        // Calling a copy outside the lock keeps a callback that itself calls routeTo from
        // deadlocking.
        std::function<void (const juce::String&)> log;
        {
            const std::lock_guard<std::mutex> guard (logLock);
            log = errorLog;
        }

        if (log)
            log (text);
    }
}

namespace AlsaErrorLog
{
void routeTo (std::function<void (const juce::String& line)> log)
{
    {
        const std::lock_guard<std::mutex> guard (logLock);
        errorLog = std::move (log);
    }

    static std::once_flag installed;
    // Later calls only replace the callback; the handler stays installed, and an empty callback
    // silences it.
    std::call_once (installed, [] { snd_lib_error_set_handler (handleAlsaError); });
}
}
