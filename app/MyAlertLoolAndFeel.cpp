/*
 * Defines the shared g_alertLook pointer, which stays null until something assigns it.
 */
#include "MyAlertLoolAndFeel.h"

MyAlertLoolAndFeel* g_alertLook = nullptr;
