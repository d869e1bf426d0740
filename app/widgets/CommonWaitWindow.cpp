/*
 * Gives the wait window the title "Waiting..." and passes true to JobWaitWindow.
 */
#include "app/widgets/CommonWaitWindow.h"

CommonWaitWindow::CommonWaitWindow()
    : JobWaitWindow ("Waiting...", true)
{
}
