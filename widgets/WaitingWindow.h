#pragma once

#include "widgets/JobWaitWindow.h"

/** "Applying..." without a bar, running one job (see JobWaitWindow). */
class WaitingWindow : public JobWaitWindow
{
public:
    WaitingWindow();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaitingWindow)
};
