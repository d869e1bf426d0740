#include "CommonWaitWindow.h"

namespace
{
// Passed as the cancel time-out: "wait until the job has ended" instead of
// killing the thread when the window goes while the job still runs.
constexpr int waitForJobToEnd = -1;
}

CommonWaitWindow::CommonWaitWindow()
    : ThreadWithProgressWindow ("Waiting...", true, false, waitForJobToEnd, {}, nullptr)
{
    setProgress (-1.0);
}

CommonWaitWindow::~CommonWaitWindow()
{
    // Before job is destroyed: the thread may still be running it.
    jassert (juce::Thread::getCurrentThread() != this);
    waitForThreadToExit (waitForJobToEnd);
}

void CommonWaitWindow::run()
{
    if (job)
        job();
}

void CommonWaitWindow::threadComplete (bool) {}
