#include "WaitingWindow.h"

namespace
{
// Passed as the cancel time-out: "wait until the job has ended" instead of
// killing the thread when the window goes while the job still runs.
constexpr int waitForJobToEnd = -1;
}

WaitingWindow::WaitingWindow()
    : ThreadWithProgressWindow ("Applying...", false, false, waitForJobToEnd, {}, nullptr)
{
    setProgress (-1.0);
}

WaitingWindow::~WaitingWindow()
{
    // Before job is destroyed: the thread may still be running it.
    jassert (juce::Thread::getCurrentThread() != this);
    waitForThreadToExit (waitForJobToEnd);
}

void WaitingWindow::run()
{
    if (job)
        job();
}

void WaitingWindow::threadComplete (bool) {}
