#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** Runs one job on its own thread while the window keeps the rest of the
    program from taking input. The owner holds it in a shared pointer, sets
    job and calls launchThread on the message thread.

    The job is never killed: whoever releases the window waits for the job to
    end, so a file it is writing is always finished. A job must therefore not
    wait for the message thread; it reports through asynchronous calls. */
class JobWaitWindow : public juce::ThreadWithProgressWindow
{
public:
    ~JobWaitWindow() override;

    /** Runs job on the window's thread. */
    void run() override;

    /** Nothing to do: the framework has hidden the window already. */
    void threadComplete (bool userPressedCancel) override;

    /** Set before launchThread. */
    std::function<void()> job;

protected:
    /** The window shows title, with an endless bar when hasProgressBar. */
    JobWaitWindow (const juce::String& title, bool hasProgressBar);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobWaitWindow)
};
