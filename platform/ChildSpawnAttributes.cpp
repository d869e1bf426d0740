/*
 * Builds posix_spawn attributes that clear the child's signal mask and reset every signal to its
 * default action, plus any extra flags; the destructor releases them.
 */
#include "ChildSpawnAttributes.h"

#include <csignal>

ChildSpawnAttributes::ChildSpawnAttributes (short extraFlags)
{
    posix_spawnattr_init (&attributes);
    sigset_t noSignals, defaultSignals;
    sigemptyset (&noSignals);
    sigfillset (&defaultSignals);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setsigdefault (&attributes, &defaultSignals);
    posix_spawnattr_setflags (&attributes, (short) (POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags));
}

ChildSpawnAttributes::~ChildSpawnAttributes()
{
    posix_spawnattr_destroy (&attributes);
}
