#pragma once

#include <functional>

/** Where the bank slot manager runs the file work of an edit. The program
    runs each job under a modal wait window on the window's thread; tests run
    it at once or on a thread of their own.

    Every job handed over must be run exactly once (or dropped only while the
    runner itself goes away). A job never waits for the message thread. */
class EditJobRunner
{
public:
    virtual ~EditJobRunner() = default;

    /** Called on the message thread or a wait window's thread; may return
        before the job has run. */
    virtual void runJob (std::function<void()> job) = 0;
};
