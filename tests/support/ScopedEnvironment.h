/*
 * Changes one environment variable for the lifetime of the object. The constructor saves any old
 * value, then sets or unsets the variable. The destructor restores the saved value, or unsets the
 * variable if there was none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/** Sets (or, with nullptr, unsets) an environment variable for one test. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};
