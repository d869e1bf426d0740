/*
 * Gives JobWaitWindow the title Waiting... and passes true as its second argument.
 */
#include "widgets/CommonWaitWindow.h"

CommonWaitWindow::CommonWaitWindow()
    : JobWaitWindow ("Waiting...", true)
{
}
