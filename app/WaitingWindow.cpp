/*
 * Gives the wait window the title "Applying..." and passes false to JobWaitWindow.
 */
#include "WaitingWindow.h"

WaitingWindow::WaitingWindow()
    : JobWaitWindow ("Applying...", false)
{
}
