/*
 * Keeps one process-wide LinkHooks under a mutex. getLinkHooks returns a copy, so callers run
 * hooks outside the lock.
 */
#include "LinkHooks.h"

#include <mutex>

namespace
{
std::mutex hooksLock;
LinkHooks installedHooks;
}

void setLinkHooks (LinkHooks hooks)
{
    const std::lock_guard<std::mutex> guard (hooksLock);
    installedHooks = std::move (hooks);
}

LinkHooks getLinkHooks()
{
    const std::lock_guard<std::mutex> guard (hooksLock);
    return installedHooks;
}
