/*
 * Holds g_isMordaLine, which is atomic and false until something sets it.
 */
#include "SharedState.h"

std::atomic<bool> g_isMordaLine { false };
