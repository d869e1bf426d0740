#pragma once

class FavFile;

/** What a browser pane needs from its owner, the main window. */
class PatchBrowser_callback
{
public:
    virtual ~PatchBrowser_callback() = default;

    /** The instrument's favourites list that the panes show and edit; it
        outlives the panes. */
    virtual FavFile* getFavourites() = 0;
};
