/*
 * Only sets the title passed to JobWaitWindow; everything else is inherited.
 */
#include "widgets/WaitingWindow.h"

WaitingWindow::WaitingWindow()
    : JobWaitWindow ("Applying...", false)
{
}
