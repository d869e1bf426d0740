/*
 * Defines the shared look pointer, which is null until an instance is assigned.
 */
#include "widgets/MyAlertLoolAndFeel.h"

MyAlertLoolAndFeel* g_alertLook = nullptr;
