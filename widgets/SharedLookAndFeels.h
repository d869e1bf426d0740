#pragma once

/** Creates g_fileBrowserLook, g_comboPopupLook (pop-up background 0xff545759)
    and g_alertLook, in that order. The main editor calls it when it starts. */
void createSharedLookAndFeels();

/** Deletes the three in the order they were made. Every component that uses
    one must be gone, or have switched look-and-feel, before this runs. */
void deleteSharedLookAndFeels();
