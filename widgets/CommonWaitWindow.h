#pragma once

#include "widgets/JobWaitWindow.h"

/** "Waiting..." with an endless bar, running one job (see JobWaitWindow). */
class CommonWaitWindow : public JobWaitWindow
{
public:
    CommonWaitWindow();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonWaitWindow)
};
