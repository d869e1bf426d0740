#pragma once

#include "widgets/CommonWaitWindow.h"
#include "banks/manager/EditJobRunner.h"

#include <memory>

/** Runs the bank slot manager's edit jobs under a modal "Waiting..." window,
    on the window's thread. Each job gets a new window, which replaces (and
    releases) the previous one. */
class WaitWindowJobRunner : public EditJobRunner
{
public:
    /** On the message thread the job starts under a new window and this
        returns at once; on any other thread (a wait window's already) the job
        runs there and then. */
    void runJob (std::function<void()> job) override;

private:
    std::shared_ptr<CommonWaitWindow> waitWindow;
};
