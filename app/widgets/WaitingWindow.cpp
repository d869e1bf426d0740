/*
 * Gives the wait window the title "Applying..." and passes false to JobWaitWindow.
 */
#include "app/widgets/WaitingWindow.h"

WaitingWindow::WaitingWindow()
    : JobWaitWindow ("Applying...", false)
{
}
