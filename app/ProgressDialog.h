#pragma once

#include "app/TransInfo.h"
#include "link/dispatch/TransferCounter.h"
#include "link/dispatch/TransferProgressSink.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The transfer progress window "Transferring:": patches done, a bar, the
    seconds left and Cancel, driven by the request dispatcher while patches
    travel. One instance (getInstance) lives until the main editor deletes it.

    The window is owned here and deleted only from close() or the destructor,
    never from inside its own event handling, so nothing is left pointing at
    freed objects. Closing it by its title bar counts as Cancel: the dispatcher
    then ends the sequence as it does for the button.

    Message thread only, except addMultis. */
class ProgressDialog : public TransferProgressSink,
                       private juce::ComponentListener
{
public:
    using Clock = std::function<juce::int64()>;

    /** @param clock  wall-clock milliseconds; the system clock when empty */
    explicit ProgressDialog (Clock clock = {});
    ~ProgressDialog() override;

    static ProgressDialog* getInstance();
    static void deleteInstance();

    int getState() const override;
    void show (int queuedTransfers) override;
    void update (int remainingTransfers, int pendingBurns, int queuedRequests) override;
    void close (int newState) override;
    void showRecoverText() override;
    void addMultis (int count) override;

    /** The window while one is open, else nullptr. */
    juce::DialogWindow* getWindow() const noexcept                  { return window.get(); }
    TransInfo* getTransInfo() const noexcept                        { return transInfo; }
    const TransferCounter& getCounter() const noexcept              { return counter; }

    static constexpr int windowWidth = 280, windowHeight = 195;

private:
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void releaseWindow();
    juce::int64 now() const;

    Clock clock;
    TransferCounter counter;
    std::unique_ptr<juce::DialogWindow> window;
    TransInfo* transInfo = nullptr;   // owned by window
    int state = running;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressDialog)
};
