/*
 * The name-entry alert base. The constructor sends OK through confirm, which runs validateNames
 * and closes with result 1 only when every collected name passes. Name editors cap what is typed
 * by characters and, after each change, cut the text to a UTF-8 byte limit with limitUtf8Length.
 * Return in any child registered by addEnterKeyListener also goes through confirm. A process-wide
 * safe pointer holds the parent that rename windows use, and it reads null once that component is
 * deleted.
 */
#include "MyAlertWindow.h"

#include "banks/state/StatusText.h"
#include "banks/model/StringFunctions.h"

const char* const MyAlertWindow::illegalCharactersText =
    "The new name contains illegal characters. \\/:*?\"<>|~ and non-ASCII characters are not allowed.";
const char* const MyAlertWindow::tooLongText = "Name exceeds 16 characters.";
const char* const MyAlertWindow::emptyText = "The new name is empty.";

namespace
{
// Within one order the editors follow each other from the top down.
constexpr int nameEditorFocusOrder = 1;
// Buttons get a higher order than the editors, so the keyboard focus reaches the editors first.
constexpr int buttonFocusOrder = 2;

juce::Component::SafePointer<juce::Component>& dialogParent()
{
    // A function-local static is built on first use, and the SafePointer turns null by itself when
    // the parent is deleted.
    static juce::Component::SafePointer<juce::Component> parent;
    return parent;
}
}

void MyTextListener::textEditorFocusLost (juce::TextEditor& editor)
{
    editor.setCaretPosition (editor.getTotalNumChars());
}

MyAlertWindow::MyAlertWindow (const juce::String& title, const juce::String& message, int maximumLength)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon),
      maxLength (maximumLength)
{
    // OK is given return value 1 and CANCEL 0. CANCEL keeps the framework's click, which closes
    // the window with 0.
    addButton ("    OK    ", 1);
    addButton ("CANCEL", 0);

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // The framework's OK would close at once; this one checks the names first.
            if (button->getButtonText() == "    OK    ")
                button->onClick = [this] { confirm(); };

            // The framework puts its buttons first in the keyboard focus order, so a new window
            // would give its keys to OK; the name editors come before them.
            button->setExplicitFocusOrder (buttonFocusOrder);
        }
}

MyAlertWindow::~MyAlertWindow()
{
    // Undoes the registrations made by addEnterKeyListener, so no child keeps this window as a key
    // listener after it is gone.
    for (auto* child : getChildren())
        child->removeKeyListener (this);
}

void MyAlertWindow::setDialogParent (juce::Component* parent)
{
    dialogParent() = parent;
}

juce::Component* MyAlertWindow::getDialogParent()
{
    return dialogParent().getComponent();
}

bool MyAlertWindow::isLegalName (const juce::String& name)
{
    // Walks the raw UTF-8 bytes: any byte at 0x80 or above belongs to a non-ASCII character, so a
    // name holding "é" fails here.
    for (auto* byte = name.toRawUTF8(); *byte != 0; ++byte)
        if ((unsigned char) *byte >= 0x80)
            return false;

    return ! name.containsAnyOf ("\\/:*?\"<>|~");
}

bool MyAlertWindow::validateNames()
{
    collectNames();

    // An empty name passes the first two checks, so it always reaches the emptiness message.
    for (const auto& name : names)
    {
        if (! isLegalName (name))
        {
            postStatusText (illegalCharactersText);
            return false;
        }
        // By this point the name is all ASCII, so length() in characters equals its byte count.
        // With maxLength 16, a 17-letter name fails here.
        if (name.length() > maxLength)
        {
            postStatusText (tooLongText);
            return false;
        }
        if (name.isEmpty())
        {
            postStatusText (emptyText);
            return false;
        }
    }
    return true;
}

juce::TextEditor* MyAlertWindow::addNameEditor (const juce::String& editorName, const juce::String& initialText,
                                               const juce::String& label)
{
    addTextEditor (editorName, initialText, label);
    auto* editor = getTextEditor (editorName);
    if (editor == nullptr)
        return nullptr;

    editor->addListener (&textListener);
    editor->setInputRestrictions (maxLength);
    editor->setSelectAllWhenFocused (false);
    editor->setExplicitFocusOrder (nameEditorFocusOrder);

    // A pasted text may fit the character limit and still be too wide in bytes.
    juce::Component::SafePointer<juce::TextEditor> safeEditor (editor);
    // The lambda captures a SafePointer and a copy of the limit, not this, so it does nothing once
    // the editor is deleted. setText with false sends no change message, so the cut does not call
    // the lambda again.
    editor->onTextChange = [safeEditor, limit = maxLength]
    {
        if (safeEditor == nullptr)
            return;
        const auto text = safeEditor->getText();
        const auto cut = limitUtf8Length (text, limit);
        if (cut != text)
            safeEditor->setText (cut, false);
    };
    return editor;
}

void MyAlertWindow::addEnterKeyListener()
{
    for (auto* child : getChildren())
    {
        // Removing the listener first keeps a child from being registered twice when this is
        // called again after more children are added.
        child->removeKeyListener (this);
        child->addKeyListener (this);
    }
}

bool MyAlertWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys return false, so they still reach the child they were meant for.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    confirm();
    return true;
}

void MyAlertWindow::confirm()
{
    if (validateNames())
        exitModalState (1);
}
