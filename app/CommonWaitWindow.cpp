/*
 * Builds a JobWaitWindow titled "Waiting...", passing true as its second argument.
 */
#include "CommonWaitWindow.h"

CommonWaitWindow::CommonWaitWindow()
    : JobWaitWindow ("Waiting...", true)
{
}
