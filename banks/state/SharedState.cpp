#include "banks/state/SharedState.h"

// Starts false, so the program serves the Tarqatrone line until LinePolicy::select switches it.
std::atomic<bool> g_isMordaLine { false };
