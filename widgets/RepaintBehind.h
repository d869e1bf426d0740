#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* When a window goes (one of ours, or another program's such as the desktop
   file chooser), the display tells the windows it uncovers to repaint. On
   X11 the framework reads its events only when more arrive on the display
   connection: a notice that came in during one of its own round trips (as
   when it deletes a window) waits unread until the next input, and the
   uncovered area keeps the old picture. The program asks for that repaint
   itself: RepaintBehindClosedWindows for every window of its own, and where
   it knows another program's window has gone. Message thread only. */

/** Repaints, in every window of the program, what it shows in this area of the screen. */
void repaintBehind (juce::Rectangle<int> screenArea);

/** Repaints every window of the program: after another program's window, whose place is not known, has gone. */
void repaintAllWindows();
