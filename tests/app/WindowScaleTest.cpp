/*
 * Checks WindowScale's size rules. fitSelectorId picks a size list entry for a display, forStartup
 * turns a saved percent and the fitted entry into a choice, forSelectorIndex applies a list entry,
 * and afterDrag takes a dragged width. Each choice holds the applied scale, the percent shown,
 * whether large pictures are used, the selector id and, from forStartup, whether the fit was used.
 * Selector ids are list positions from 1 (60 %) to 10 (150 %), and 0 means no entry.
 */
#include "app/WindowScale.h"

#include <gtest/gtest.h>

namespace
{
struct FitCase { int width, height, id; };
class FitToDisplay : public ::testing::TestWithParam<FitCase> {};

// saved is the stored percent, or -1 for none; the other fields are the expected parts of the
// choice.
struct StartCase { int saved; int fittedId; float scale; int percent; bool large; int selectorId; bool fitted; };
class StartupScale : public ::testing::TestWithParam<StartCase> {};

struct PickCase { int index; float scale; int percent; bool large; };
class SizeListChoice : public ::testing::TestWithParam<PickCase> {};
}

TEST_P (FitToDisplay, PicksTheSizeListEntry)
{
    EXPECT_EQ (WindowScale::fitSelectorId (GetParam().width, GetParam().height), GetParam().id);
}

// The ids follow the list: 3 is 80 %, 4 is 90 %, 5 is 100 % and 10 is 150 %.
INSTANTIATE_TEST_SUITE_P (WorkedValues, FitToDisplay, ::testing::Values (
    FitCase { 1280, 680, 4 },     // 0.7556 + 0.2 gives 90 %
    FitCase { 1366, 728, 3 },     // 0.8089 gives 80 %
    FitCase { 3840, 2160, 10 },   // a large display: 150 %
    FitCase { 640, 400, 3 },      // below 60 %: 0.6 + 0.2
    FitCase { 1440, 900, 5 }),
    [] (const auto& info) { return std::to_string (info.param.width) + "x" + std::to_string (info.param.height); });

TEST_P (StartupScale, FollowsTheSavedFactor)
{
    const auto& c = GetParam();
    const auto choice = WindowScale::forStartup (c.saved, c.fittedId);
    EXPECT_FLOAT_EQ (choice.scale, c.scale);
    EXPECT_EQ (choice.percent, c.percent);
    EXPECT_EQ (choice.largePictures, c.large);
    EXPECT_EQ (choice.selectorId, c.selectorId);
    EXPECT_EQ (choice.fitted, c.fitted);
}

// In these cases a saved value below 60 (including -1) or from 500 up falls back to the fitted
// entry and marks it fitted. A value from 60 to 499 is used as the percent, held to 150 at most.
INSTANTIATE_TEST_SUITE_P (SavedValues, StartupScale, ::testing::Values (
    StartCase { -1, 4, 0.9f, 90, true, 4, true },
    StartCase { 500, 2, 0.7f, 70, true, 2, true },      // a fit keeps the large pictures even at 70 %
    StartCase { 59, 10, 1.5f, 150, true, 10, true },
    StartCase { 60, 4, 0.6f, 60, false, 1, false },
    StartCase { 70, 4, 0.7f, 70, false, 2, false },
    StartCase { 80, 4, 0.801f, 80, false, 3, false },   // 80 % is applied a hair above
    StartCase { 90, 4, 0.9f, 90, true, 4, false },
    StartCase { 125, 4, 1.25f, 125, true, 0, false },   // no list entry for a free size
    StartCase { 133, 4, 1.33f, 133, true, 0, false },
    StartCase { 150, 4, 1.5f, 150, true, 10, false },
    StartCase { 155, 4, 1.5f, 150, true, 10, false },   // above 150 would leave the screen
    StartCase { 499, 4, 1.5f, 150, true, 10, false }),
    [] (const auto& info) { return info.param.saved < 0 ? std::string ("unset") : "saved" + std::to_string (info.param.saved); });

TEST_P (SizeListChoice, AppliesTheEntry)
{
    const auto& c = GetParam();
    const auto choice = WindowScale::forSelectorIndex (c.index);
    EXPECT_FLOAT_EQ (choice.scale, c.scale);
    EXPECT_EQ (choice.percent, c.percent);
    EXPECT_EQ (choice.largePictures, c.large);
    // The selector id is always the list index plus one.
    EXPECT_EQ (choice.selectorId, c.index + 1);
}

INSTANTIATE_TEST_SUITE_P (Entries, SizeListChoice, ::testing::Values (
    PickCase { 0, 0.6f, 60, false },
    PickCase { 1, 0.7f, 70, false },    // never 69
    PickCase { 2, 0.81f, 80, false },   // 80 % chosen in the list is applied as 0.81
    PickCase { 3, 0.9f, 90, true },
    PickCase { 7, 1.3f, 130, true },
    PickCase { 8, 1.4f, 140, true },
    PickCase { 9, 1.5f, 150, true }),
    [] (const auto& info) { return "percent" + std::to_string (info.param.percent); });

TEST (WindowScale, SizeTextsRunFrom60To150InTens)
{
    EXPECT_EQ (WindowScale::sizeTexts(), juce::StringArray ({ "60%", "70%", "80%", "90%", "100%", "110%",
                                                              "120%", "130%", "140%", "150%" }));
}

// The width is measured against 1440 at scale 1: 2448 / 1440 = 1.7 and 720 / 1440 = 0.5 are
// applied as dragged, while the percent is held to 60..150 and the id is 0 because no entry
// matches.
TEST (WindowScale, ADragAppliesItsFactorButKeepsThePercentInRange)
{
    const auto wide = WindowScale::afterDrag (1.0, 2448);
    EXPECT_FLOAT_EQ (wide.scale, 1.7f);
    EXPECT_EQ (wide.percent, 150);
    EXPECT_TRUE (wide.largePictures);
    EXPECT_EQ (wide.selectorId, 0);

    const auto narrow = WindowScale::afterDrag (1.0, 720);
    EXPECT_FLOAT_EQ (narrow.scale, 0.5f);
    EXPECT_EQ (narrow.percent, 60);
    EXPECT_FALSE (narrow.largePictures);

    const auto fromScaled = WindowScale::afterDrag (1.25, 1008);   // 1.25 * 1008 / 1440 = 0.875
    // 0.875 rounds to 88 %, and being above 0.8 it keeps the large pictures.
    EXPECT_EQ (fromScaled.percent, 88);
    EXPECT_TRUE (fromScaled.largePictures);
    EXPECT_FALSE (WindowScale::afterDrag (1.0, 1152).largePictures);   // exactly 0.8: the small set
}
