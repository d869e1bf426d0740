/*
 * Runs the application's lifecycle. initialise selects the saved line and decodes its background
 * first, then builds the main window, whose content is the main editor; shutdown and the
 * destructor drop that window. The window fixes its aspect ratio from the design size plus its
 * title bar, and keeps its resize limits in step with the global scale on every resize. It reports
 * each paint to the start-up benchmark and turns its close button into a quit request.
 */
#include "OrvekManagerApplication.h"
#include "TarqatroneManagerGui.h"
#include "StartupReport.h"

OrvekManagerApplication::~OrvekManagerApplication()
{
    mainWindow = nullptr;
}

const juce::String OrvekManagerApplication::getApplicationName()    { return "ORVEK Manager"; }
const juce::String OrvekManagerApplication::getApplicationVersion() { return "1.5.6"; }
bool OrvekManagerApplication::moreThanOneInstanceAllowed()          { return true; }

void OrvekManagerApplication::initialise (const juce::String&)
{
    mainWindow = nullptr;
    // Called before the window exists, so the window picture is already being decoded when the
    // editor is built.
    TarqatroneManagerGui::decodeBackgroundAhead();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void OrvekManagerApplication::shutdown()
{
    mainWindow = nullptr;
}

void OrvekManagerApplication::anotherInstanceStarted (const juce::String&) {}

void OrvekManagerApplication::systemRequestedQuit()
{
    // quit() ends the message loop, and shutdown() then releases the window.
    quit();
}

void OrvekManagerApplication::memoryWarningReceived() {}

bool OrvekManagerApplication::backButtonPressed()
{
    return false;
}

juce::Component* OrvekManagerApplication::getMainWindow()
{
    return mainWindow.get();
}

//==============================================================================
namespace
{
// These limits hold at global scale 1; limitsForScale divides them by the current factor.
constexpr int minWidth = 864, minHeight = 540, maxWidth = 16000, maxHeight = 10000;
}

OrvekManagerApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel()
                          .findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);
    setContentOwned (new TarqatroneManagerGui(), true);

    // Setting the buttons again puts them on the right and the editor first among the children.
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    setResizable (true, true);
    centreWithSize (TarqatroneManagerGui::designWidth, TarqatroneManagerGui::designHeight);
    setVisible (true);

    // Clamped to the window height minus 4. With a 1440 x 900 design and a 26-pixel title bar, the
    // ratio is 1440 / 926, about 1.555, so the content area keeps the design shape.
    const auto titleBarHeight = juce::jmin (getTitleBarHeight(), getHeight() - 4);
    const auto ratio = (double) TarqatroneManagerGui::designWidth
                       / (double) (TarqatroneManagerGui::designHeight + titleBarHeight);

    // A ratio of 0 turns the fixed aspect ratio off rather than setting a broken one.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (ratio > 0.0 ? ratio : 0.0);

    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    tooltips = std::make_unique<TooltipHost> (*this, 700);
}

OrvekManagerApplication::MainWindow::~MainWindow()
{
    tooltips = nullptr;
}

OrvekManagerApplication::MainWindow::Limits OrvekManagerApplication::MainWindow::limitsForScale (double globalScale)
{
    // At scale 2 the minimum 864 x 540 becomes 432 x 270. At scale 1.5 it becomes 576 x 360, each
    // value truncated toward zero.
    auto scaled = [globalScale] (int value) { return (int) ((double) value / globalScale); };
    return { scaled (minWidth), scaled (minHeight), scaled (maxWidth), scaled (maxHeight) };
}

void OrvekManagerApplication::MainWindow::resized()
{
    // The limits are in scaled units, so the limits in real pixels stay the same under any global
    // scale.
    const auto limits = limitsForScale (juce::Desktop::getInstance().getGlobalScaleFactor());

    // setResizeLimits re-applies the bounds, which lands here again once with the same limits.
    if (auto* constrainer = getConstrainer())
    {
        if (constrainer->getMinimumWidth() != limits.minWidth || constrainer->getMinimumHeight() != limits.minHeight
            || constrainer->getMaximumWidth() != limits.maxWidth || constrainer->getMaximumHeight() != limits.maxHeight)
            setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    }

    DocumentWindow::resized();
}

void OrvekManagerApplication::MainWindow::paintOverChildren (juce::Graphics&)
{
    if (! StartupReport::isRequested())
        return;

    auto* editor = dynamic_cast<TarqatroneManagerGui*> (getContentComponent());
    // Null or other content reports false, which never triggers the report.
    StartupReport::windowPainted (editor != nullptr && editor->panesShowBanks());
}

void OrvekManagerApplication::MainWindow::closeButtonPressed()
{
    // Goes through systemRequestedQuit, so the close button and a quit request from the system end
    // the program the same way.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
