#pragma once

#include "support/MessagePump.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// Lets a test's helper thread act once another thread has stopped to wait
// (in a lock, a condition, a join, a poll): the moment a slow job or a late
// byte must arrive to test that the waiting side really waits for it.
namespace threadstate
{
/** The calling thread's kernel id. */
inline pid_t currentId()
{
    return ::gettid();
}

/** True while the thread sleeps in the kernel (state S), waiting for something. */
inline bool isBlocked (pid_t thread)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
    std::string line;
    if (! std::getline (stat, line))
        return false;

    // "tid (name) S ...": the name may hold spaces and parentheses.
    const auto nameEnd = line.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

/** Waits, without the message loop, until the thread is blocked and stays so
    on several looks in a row (a brief wait for a busy lock is not the wait
    meant); returns false if it never did within the failure guard. */
inline bool waitUntilBlocked (pid_t thread, int timeoutMs = 20000)
{
    int looksBlocked = 0;
    return pollUntil ([thread, &looksBlocked]
    {
        looksBlocked = isBlocked (thread) ? looksBlocked + 1 : 0;
        return looksBlocked >= 10;
    }, timeoutMs);
}
}
