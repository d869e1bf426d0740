#pragma once

#include <juce_core/juce_core.h>

/** The program's list of receivers of the unit's bank names. The request
    dispatcher broadcasts every bank-list reply to it; the browser panes
    receive through TarqaInfoWrapper, which joins and leaves the list with
    the pane.

    Message thread only. */
class TarqaInfo
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The unit's bank names, for a bank selector (delivery mode 0). */
        virtual void bankListReceived (juce::StringArray bankNames) = 0;

        /** The same names, for rebuilding the favourites list (delivery mode 1). */
        virtual void favouriteBankListReceived (juce::StringArray bankNames) = 0;

        /** The bank source went away; no broadcast sends it yet. */
        virtual void sourceReset() = 0;
    };

    /** The list, created empty on first use. */
    static TarqaInfo* getInstance();

    /** Deletes the list; the main editor does so at the end. */
    static void deleteInstance();

    /** Adds at the end; a listener already in the list stays where it is. */
    void add (Listener* listener)                  { listeners.add (listener); }

    /** Removes the listener if it is there; a broadcast under way neither
        skips nor repeats the others. */
    void remove (Listener* listener)               { listeners.remove (listener); }

    bool contains (Listener* listener) const       { return listeners.contains (listener); }
    int size() const noexcept                      { return listeners.size(); }

    /** Hands each listener its own copy of the names, from the last added to
        the first: mode 0 to bankListReceived, mode 1 to favouriteBankListReceived
        (any other mode reaches no one). */
    void broadcastBankList (const juce::StringArray& bankNames, int deliveryMode);

private:
    juce::ListenerList<Listener> listeners;
};
