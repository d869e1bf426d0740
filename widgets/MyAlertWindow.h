#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Puts the caret at the end of an editor's text, with nothing selected, when
    the editor loses the keyboard focus. */
class MyTextListener : public juce::TextEditor::Listener
{
public:
    void textEditorFocusLost (juce::TextEditor& editor) override;
};

/** The base of every window where the user types a name for a patch, a multi,
    its parts or a designer: an alert window with name editors, an "    OK    "
    and a "CANCEL" button, a longest allowed name and the one rule of what a
    name may hold. A name that breaks the rule is reported on the status line
    and the window stays open. Derived windows add their editors and say which
    texts to check. Message thread only. */
class MyAlertWindow : public juce::AlertWindow,
                      public juce::KeyListener
{
public:
    MyAlertWindow (const juce::String& title, const juce::String& message, int maxLength);
    ~MyAlertWindow() override;

    /** Fills names with the texts to check. */
    virtual void collectNames() = 0;

    /** Collects the names and checks each in turn (illegal characters, then
        length, then emptiness); the first failure is posted on the status line
        and gives false. */
    virtual bool validateNames();

    /** Adds a name editor that takes at most maxLength characters and holds at
        most maxLength bytes of UTF-8, and does not select its text on focus. */
    juce::TextEditor* addNameEditor (const juce::String& editorName, const juce::String& initialText,
                                     const juce::String& label);

    /** Lets Return in any child (editor, button, toggle) confirm the window. */
    void addEnterKeyListener();

    // juce::KeyListener
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::AlertWindow::keyPressed;

    /** True when every byte of the name's UTF-8 form is ASCII and it holds
        none of \ / : * ? " < > | ~. Emptiness and length are checked apart. */
    static bool isLegalName (const juce::String& name);

    /** The names that the last check collected. */
    const std::vector<juce::String>& getNames() const noexcept   { return names; }

    /** Where the rename windows are shown: the main editor in the program, set
        when it is built and cleared when it goes. Without one a window shows
        on its own on the desktop. */
    static void setDialogParent (juce::Component* parent);
    static juce::Component* getDialogParent();

    static const char* const illegalCharactersText;
    static const char* const tooLongText;
    static const char* const emptyText;

protected:
    std::vector<juce::String> names;
    int maxLength;
    MyTextListener textListener;

private:
    void confirm();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAlertWindow)
};
