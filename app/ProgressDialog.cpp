#include "app/ProgressDialog.h"
#include "widgets/MyAlertLoolAndFeel.h"
#include "widgets/RepaintBehind.h"

namespace
{
std::unique_ptr<ProgressDialog> instance;

// The result the window's modal state ends with when the program closes it.
constexpr int closedByProgram = 1234;
}

ProgressDialog::ProgressDialog (Clock c)
    : clock (std::move (c))
{
}

ProgressDialog::~ProgressDialog()
{
    releaseWindow();
}

ProgressDialog* ProgressDialog::getInstance()
{
    if (instance == nullptr)
        instance = std::make_unique<ProgressDialog>();

    return instance.get();
}

void ProgressDialog::deleteInstance()
{
    instance = nullptr;
}

juce::int64 ProgressDialog::now() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

int ProgressDialog::getState() const
{
    if (state != running)
        return state;

    return window != nullptr ? windowShown : noWindow;
}

void ProgressDialog::show (int queuedTransfers)
{
    releaseWindow();
    counter.start (queuedTransfers, now());

    auto content = std::make_unique<TransInfo> (1.3f, counter.fraction, [this] { state = cancelPressed; });
    content->setSize (280, 156);
    transInfo = content.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Transferring:";
    options.dialogBackgroundColour = juce::Colour (0xff212126);
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // Owned here rather than deleted by the modal manager, so that the window
    // can never outlive the counts its bar reads.
    window.reset (options.create());

    // Dressed and placed before it shows: the shared alert look, while the
    // editor keeps one (it deletes this window first).
    window->setLookAndFeel (g_alertLook);

    window->setName ("progress");
    window->centreWithSize (windowWidth, windowHeight);
    window->addComponentListener (this);
    window->enterModalState (true, nullptr, false);

    // Painted as it shows, not at the next repaint turn: that may wait behind
    // a long paint of the main window, and until then it shows black.
    if (auto* peer = window->getPeer())
        peer->performAnyPendingRepaintsNow();

    window->toFront (true);
}

void ProgressDialog::update (int remainingTransfers, int pendingBurns, int queuedRequests)
{
    const auto step = counter.update (remainingTransfers, now());

    if (window != nullptr && window->isVisible() && transInfo != nullptr)
    {
        transInfo->setCounting (counter.getTotal() != 0);
        transInfo->setProgressText (counter.getTotal(), counter.getDone(), pendingBurns, queuedRequests,
                                    step.millisPerTransfer);
    }

    if (step.remaining + pendingBurns + queuedRequests == 0 && window != nullptr)
        close (running);
}

void ProgressDialog::close (int newState)
{
    releaseWindow();
    state = newState;
    counter.clearMultis();
}

void ProgressDialog::showRecoverText()
{
    if (transInfo != nullptr)
        transInfo->setProgressText (counter.getTotal(), counter.getTotal(), 0, 0, 0);
}

void ProgressDialog::addMultis (int count)
{
    counter.addMultis (count);
}

void ProgressDialog::releaseWindow()
{
    transInfo = nullptr;

    if (window == nullptr)
        return;

    window->removeComponentListener (this);
    window->exitModalState (closedByProgram);
    const auto area = window->getScreenBounds();
    window = nullptr;
    repaintBehind (area);
}

void ProgressDialog::componentVisibilityChanged (juce::Component& component)
{
    // The title bar's close button only hides the window; the dispatcher's
    // next step sees Cancel, ends the sequence properly and closes it here.
    if (&component == window.get() && ! component.isVisible())
        state = cancelPressed;
}

void ProgressDialog::componentBeingDeleted (juce::Component& component)
{
    if (&component != window.get())
        return;

    // Deleted from outside: forget it without deleting it again.
    component.removeComponentListener (this);
    window.release();
    transInfo = nullptr;
    state = cancelPressed;
    repaintBehind (component.getScreenBounds());
}
