#pragma once

#include <spawn.h>

/** The attributes a program of ours is started with (posix_spawn): every
    signal as the system sets it, not as this program left them, plus the
    flags given (POSIX_SPAWN_SETSID for a session of its own). */
class ChildSpawnAttributes
{
public:
    explicit ChildSpawnAttributes (short extraFlags = 0);
    ~ChildSpawnAttributes();

    const posix_spawnattr_t* get() const noexcept    { return &attributes; }

    ChildSpawnAttributes (const ChildSpawnAttributes&) = delete;
    ChildSpawnAttributes& operator= (const ChildSpawnAttributes&) = delete;

private:
    posix_spawnattr_t attributes;
};
