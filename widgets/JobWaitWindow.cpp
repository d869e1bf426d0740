#include "widgets/JobWaitWindow.h"

namespace
{
// Passed as the cancel time-out: "wait until the job has ended" instead of
// killing the thread when the window goes while the job still runs.
constexpr int waitForJobToEnd = -1;
}

JobWaitWindow::JobWaitWindow (const juce::String& title, bool hasProgressBar)
    : ThreadWithProgressWindow (title, hasProgressBar, false, waitForJobToEnd, {}, nullptr)
{
    setProgress (-1.0);
}

JobWaitWindow::~JobWaitWindow()
{
    // Before job is destroyed: the thread may still be running it.
    jassert (juce::Thread::getCurrentThread() != this);
    waitForThreadToExit (waitForJobToEnd);
}

void JobWaitWindow::run()
{
    if (job)
        job();
}

void JobWaitWindow::threadComplete (bool) {}
