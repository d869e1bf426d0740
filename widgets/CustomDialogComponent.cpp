/*
 * Builds in-window dialogs and keeps them in openDialogs, which owns them, newest last.
 * showCustomDialog stacks a new dialog on the newest open one, or on the main window's content,
 * and remembers the focused component. It then hands focus to the dialog and its content.
 * closeCustomDialog takes a dialog out of openDialogs before deleting it, and the destructor gives
 * focus back to the remembered component if that still shows. Each dialog centres its content in a
 * panel on the 1440 x 900 area, with the title strip above the content when one is wanted.
 */
#include "widgets/CustomDialogComponent.h"

#include "resources/Embedded.h"

// Owns every open dialog, so deleting an entry from it deletes the dialog and its content.
juce::OwnedArray<CustomDialogComponent> openDialogs;

namespace
{
// Where the keyboard focus was before the newest dialog opened. Safe, because
// that component may be gone by the time a dialog closes.
juce::Component::SafePointer<juce::Component> rememberedFocus;

// Compared with the int justification to choose where the title goes.
constexpr int justificationLeftCentred = juce::Justification::centredLeft;
}

CustomDialogComponent::CustomDialogComponent (juce::Component* parentToStackOn, juce::Component* content, bool closeButtonWanted,
                                              const juce::String& dialogTitle, int justification, bool titleBarWanted)
    : dragParent (parentToStackOn),
      contentComponent (content),
      titleJustification (justification),
      title (dialogTitle),
      hasCloseButton (closeButtonWanted),
      hasTitleBar (titleBarWanted)
{
    setWantsKeyboardFocus (true);
    setBounds (0, 0, designWidth, designHeight);

    // Example: a 600 x 400 content with a title bar gives stripHeight 40 and panelArea (420, 230,
    // 600, 440), and the content sits at (420, 270).
    const auto stripHeight = hasTitleBar ? titleBarHeight : 0;
    const auto contentWidth = content != nullptr ? content->getWidth() : 0;
    const auto contentHeight = content != nullptr ? content->getHeight() : 0;
    panelArea = { (designWidth - contentWidth) / 2, (designHeight - stripHeight - contentHeight) / 2,
                  contentWidth, contentHeight + stripHeight };

    if (content != nullptr)
    {
        content->setBounds (panelArea.getX(), panelArea.getY() + stripHeight, contentWidth, contentHeight);
        content->setVisible (true);
        addAndMakeVisible (content);
    }

    // Each CR or LF becomes a space, so a multi-line title stays on one line.
    titleLabel = std::make_unique<CustomLabel> ("title", title.replaceCharacters ("\r\n", "  "));
    titleLabel->setFont (juce::Font (22.0f));
    titleLabel->setTextColour (juce::Colour (0xff909090));
    titleLabel->setJustification (juce::Justification (titleJustification));

    // Left-justified titles start 10 px into the panel; any other justification gets a 400 px box
    // centred on the panel.
    if (titleJustification == justificationLeftCentred)
        titleLabel->setBounds (panelArea.getX() + 10, panelArea.getY() + 10, 400, 20);
    else
        titleLabel->setBounds (panelArea.getX() + panelArea.getWidth() / 2 - 200, panelArea.getY() + 10, 400, 20);

    addAndMakeVisible (*titleLabel);

    if (hasCloseButton)
    {
        const auto picture = Embedded::picture ("dialog_close");
        closeButton = std::make_unique<juce::ImageButton> ("close");
        closeButton->setImages (false, true, true,
                                picture, 1.0f, juce::Colours::transparentBlack,
                                {}, 1.0f, juce::Colours::transparentBlack,
                                {}, 1.0f, juce::Colour (0xff2d9c64).withAlpha ((juce::uint8) 128));
        closeButton->setBounds (panelArea.getRight() - 30, panelArea.getY() + 10, 20, 20);
        closeButton->addListener (this);
        addAndMakeVisible (*closeButton);
    }
}

CustomDialogComponent::~CustomDialogComponent()
{
    // Focus goes back only to a component that still exists and shows.
    if (auto* focus = rememberedFocus.getComponent())
        if (focus->isShowing())
            focus->grabKeyboardFocus();

    closeButton = nullptr;
    titleLabel = nullptr;
    contentComponent = nullptr;
}

void CustomDialogComponent::paint (juce::Graphics& g)
{
    // Semi-opaque black over the whole design area darkens what lies behind the dialog.
    g.fillAll (juce::Colour (0xc0000000));

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (panelArea);

    g.setColour (juce::Colour (0xff151515));
    // Height 0 when there is no title bar, so no strip is drawn.
    g.fillRect (panelArea.withHeight (hasTitleBar ? titleBarHeight : 0));

    const auto x = panelArea.getX(), y = panelArea.getY();
    const auto w = panelArea.getWidth(), h = panelArea.getHeight();
    g.setColour (juce::Colour (0xff909090));
    // A one-pixel grey frame just outside the panel, one rectangle per side.
    g.fillRect (x - 1, y - 1, w + 2, 1);
    g.fillRect (x - 1, y + h, w + 2, 1);
    g.fillRect (x - 1, y - 1, 1, h + 2);
    g.fillRect (x + w, y - 1, 1, h + 2);
}

bool CustomDialogComponent::keyPressed (const juce::KeyPress&)
{
    // Nothing behind an open dialog may react to keys.
    return true;
}

void CustomDialogComponent::buttonClicked (juce::Button* button)
{
    // Only the close button has this dialog as its listener.
    if (button == closeButton.get())
        closeCustomDialog (this);
}

//==============================================================================
CustomDialogComponent* showCustomDialog (juce::Component* content, bool hasCloseButton, const juce::String& title,
                                         int titleJustification, bool hasTitleBar)
{
    // Owned from here, so the early return below deletes the content.
    std::unique_ptr<juce::Component> ownedContent (content);
    auto* mainWindow = WindowDragMouseListener::findMainWindow();

    if (mainWindow == nullptr)
        return nullptr;

    // Stacked over the newest dialog, else over the editor: the window's content.
    juce::Component* parent = openDialogs.getLast();

    if (parent == nullptr)
    {
        // A ResizableWindow gives its content component; any other window uses its first child.
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (mainWindow))
            parent = window->getContentComponent();
        else
            parent = mainWindow->getChildComponent (0);
    }

    // Overwritten on every open, so only the focus from before the newest dialog is kept.
    rememberedFocus = juce::Component::getCurrentlyFocusedComponent();

    auto* dialog = openDialogs.add (new CustomDialogComponent (parent, ownedContent.release(), hasCloseButton,
                                                               title, titleJustification, hasTitleBar));
    dialog->setVisible (true);

    if (parent != nullptr)
        parent->addAndMakeVisible (dialog);

    // The dialog takes focus first so keys stop at it, then its content takes it if there is one.
    dialog->grabKeyboardFocus();

    if (auto* dialogContent = dialog->getContentComponent())
        dialogContent->grabKeyboardFocus();

    return dialog;
}

void closeCustomDialog (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    // Desktop and modal state are cleared even for components that are not in openDialogs.
    if (dialog->isOnDesktop())
        dialog->removeFromDesktop();

    if (dialog->isCurrentlyModal (false))
        dialog->exitModalState (0);

    auto* customDialog = dynamic_cast<CustomDialogComponent*> (dialog);

    // Anything not in openDialogs is left alive after its desktop and modal state are cleared.
    if (customDialog == nullptr || ! openDialogs.contains (customDialog))
        return;

    // Out of the list before it goes, so nothing its destruction causes finds it there.
    openDialogs.removeObject (customDialog, false);
    delete customDialog;
}

void closeAllCustomDialogs()
{
    // Each call removes the last entry, so the loop ends; a null last entry stops it, and
    // clear(true) then deletes whatever remains.
    while (! openDialogs.isEmpty() && openDialogs.getLast() != nullptr)
        closeCustomDialog (openDialogs.getLast());

    openDialogs.clear (true);
}
