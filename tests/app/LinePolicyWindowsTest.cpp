/*
 * Checks, for each of the two lines, that the line policy agrees with the rest of the program.
 * Every picture it names must exist among the embedded resources, and its bank endings and line
 * tag must match the bank-file tables. Its location kinds must form a block of four, in file,
 * unit, multi-file, multi-unit order, that does not overlap the other line's block.
 */
#include "banks/files/UserFolders.h"
#include "banks/model/ConstantTables.h"
#include "banks/state/LinePolicy.h"
#include "browser/LocationRecord.h"
#include "resources/Embedded.h"

#include <gtest/gtest.h>

// The windows take picture names, file endings, the saved line and location
// kinds from the line policy; these must name what the rest of the program
// has for that line.
namespace
{
using Line = LinePolicy::Line;

class LinePolicyWindows : public ::testing::TestWithParam<Line>
{
protected:
    // Each instance reads the policy of its own parameter; morda picks the Mordatrone entries in
    // the table lookups below.
    const LinePolicy& line = LinePolicy::of (GetParam());
    const bool morda = GetParam() == Line::mordatrone;
};

TEST_P (LinePolicyWindows, NamesPicturesThatExist)
{
    for (const char* prefix : { "window_", "cover_", "connect_line_", "indicator_", "source_highlight_", "updater_" })
    {
        // Asked directly: Embedded::picture stops a debug build on a missing picture.
        const auto resource = prefix + line.pictureName() + "_png";
        int size = 0;
        EXPECT_NE (OrvekPictures::getNamedResource (resource.toRawUTF8(), size), nullptr) << resource;
    }
}

TEST_P (LinePolicyWindows, AgreesWithTheBankFilesAndTheSavedLine)
{
    // The policy's endings come without the dot, which getBankFileExtension includes.
    EXPECT_EQ ("." + line.singleBankExtension(),
               getBankFileExtension (morda ? BankFileKind::mordaSingle : BankFileKind::tarqaSingle));
    EXPECT_EQ ("." + line.multiBankExtension(),
               getBankFileExtension (morda ? BankFileKind::mordaMulti : BankFileKind::tarqaMulti));
    EXPECT_EQ (line.lineTag(), juce::String (morda ? g_mordaLineTag : g_tarqaLineTag));
}

TEST_P (LinePolicyWindows, LocationKindsAreTheLinesOwnInTheirOrder)
{
    const int first = line.firstLocationKind();
    const int other = LinePolicy::of (morda ? Line::tarqatrone : Line::mordatrone).firstLocationKind();

    EXPECT_TRUE (LocationRecord::isFileKind (first) && ! LocationRecord::isMultiKind (first));
    EXPECT_TRUE (LocationRecord::isUnitKind (first + 1) && ! LocationRecord::isMultiKind (first + 1));
    EXPECT_TRUE (LocationRecord::isFileKind (first + 2) && LocationRecord::isMultiKind (first + 2));
    EXPECT_TRUE (LocationRecord::isUnitKind (first + 3) && LocationRecord::isMultiKind (first + 3));
    // With blocks of four, starts at least 4 apart share no kind: starts 10 and 12 would both hold
    // 12 and 13, while starts 10 and 14 share none.
    EXPECT_GE (std::abs (first - other), 4) << "the lines' kinds overlap";
}

INSTANTIATE_TEST_SUITE_P (BothLines, LinePolicyWindows, ::testing::Values (Line::tarqatrone, Line::mordatrone),
                          [] (const ::testing::TestParamInfo<Line>& info)
                          { return info.param == Line::mordatrone ? "Mordatrone" : "Tarqatrone"; });
} // namespace
