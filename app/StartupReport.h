#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** For the start-up benchmark only: when the environment variable
    ORVEK_REPORT_STARTUP is set, the program prints "painted <ms>" (the
    monotonic millisecond counter, comparable across processes) once its main
    window has been painted with both panes' banks, and then quits. The
    variable is read once; without it nothing here does anything. */
class StartupReport
{
public:
    static bool isRequested();

    /** Called after each paint of the main window. */
    static void windowPainted (bool panesShowBanks);
};
