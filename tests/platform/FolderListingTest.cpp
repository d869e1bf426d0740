/*
 * Tests FolderListing, which lists a folder's entries as juce does but keeps only names that are
 * well-formed UTF-8 and reports the others as full paths in bytes. The first test creates files
 * with hand-made byte names and checks both nameFromBytes and list. The second builds a tree with
 * hidden entries, a folder with a malformed name and a symlink back to the root, then checks each
 * combination of flags and recursion.
 */
#include "platform/FolderListing.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
class FolderListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("listing");
        ASSERT_TRUE (folder.createDirectory());
    }

    // Cleanup goes through hostile::removeTree, from the same helpers that create the byte-named
    // files.
    void TearDown() override { EXPECT_TRUE (hostile::removeTree (folder)); }

    /** Relative paths, sorted and joined for readable failures. */
    juce::String namesOf (const FolderListing::Result& result) const
    {
        juce::StringArray names;

        for (const auto& entry : result.entries)
            names.add (entry.getRelativePathFrom (folder));

        // Sorted so the comparison does not depend on the order list returns.
        names.sort (true);
        return names.joinIntoString ("|");
    }

    juce::File folder;
};

struct NameCase
{
    const char* what;
    std::string bytes;
    bool listed;
};
}

TEST_F (FolderListingTest, OnlyWellFormedNamesBecomeFiles)
{
    // Each name is written as raw bytes; listed says whether nameFromBytes and list should accept
    // it, and the tilde names must stay literal.
    const std::vector<NameCase> cases {
        { "overlong NUL", hostile::overlongUtf8FileName(), false },
        { "overlong slash", "\xc0\xaf" "etc.tarqa", false },
        { "lone lead byte", "bank \xc3.tarqa", false },
        { "lone continuation byte", "\x80 bank.tarqa", false },
        { "cut-off sequence", "bank \xe2\x82", false },
        { "surrogate", "bank \xed\xa0\x80.tarqa", false },
        { "above U+10FFFF", "bank \xf4\x90\x80\x80.tarqa", false },
        { "Latin-1 byte", "caf\xe9.tarqa", false },
        { "plain", "plain.tarqa", true },
        { "accents and a symbol", "Caf\xc3\xa9 \xe2\x9c\x93.tarqa", true },
        { "four-byte character", "\xf0\x9f\x8e\xb9 keys.tarqa", true },
        { "leading tilde", "~root.tarqa", true },
        { "tilde alone", "~", true },
    };

    juce::StringArray expected;

    for (const auto& c : cases)
    {
        ASSERT_TRUE (hostile::createFileNamed (folder, c.bytes)) << c.what;
        // Expected names are built with fromUTF8 from the same bytes the file was created with.
        if (c.listed)
            expected.add (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()));

        EXPECT_EQ (FolderListing::nameFromBytes (c.bytes.data(), c.bytes.size()).isNotEmpty(), c.listed) << c.what;
    }

    expected.sort (true);
    const auto result = FolderListing::list (folder, juce::File::findFiles, false);
    EXPECT_EQ (namesOf (result), expected.joinIntoString ("|"));
    // Each refused name is reported once: 13 cases with 5 listed leaves 8 unreadable paths.
    EXPECT_EQ (result.unreadablePaths.size(), cases.size() - (std::size_t) expected.size());

    // A name that starts with a tilde is a file in the folder, not a home folder.
    for (const auto& entry : result.entries)
        EXPECT_EQ (entry.getParentDirectory(), folder) << entry.getFullPathName();

    // rfind from position 0 is a prefix test: each path starts with the folder's full path and
    // '/'.
    for (const auto& path : result.unreadablePaths)
        EXPECT_EQ (path.rfind (folder.getFullPathName().toStdString() + "/", 0), 0u) << "full paths, as bytes";

    // Dot entries and a name holding a slash are never accepted as single names.
    for (const auto* special : { ".", "..", "a/b" })
        EXPECT_TRUE (FolderListing::nameFromBytes (special, std::strlen (special)).isEmpty()) << special;
}

TEST_F (FolderListingTest, ListsLikeJuceWithoutDescendingIntoUnreadableOrLoopingFolders)
{
    for (auto name : { "a.tarqa", ".hidden.tarqa", "Sub/b.tarqa", "Sub/Inner/c.tarqa", ".dot/d.tarqa" })
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("x")) << name;
    }

    // A folder whose name is not text, holding a bank, and a link back up the tree.
    const auto badFolder = folder.getFullPathName().toStdString() + "/\xc0\x80 folder";
    // The malformed folder is made with mkdir on the raw bytes.
    ASSERT_EQ (::mkdir (badFolder.c_str(), 0755), 0);
    ASSERT_TRUE (hostile::createFileAtPath (badFolder + "/inside.tarqa"));
    // The link points at the root: recursion must not follow it, though it is still listed as a
    // folder.
    ASSERT_EQ (::symlink (folder.getFullPathName().toRawUTF8(),
                          folder.getChildFile ("Sub/Inner/loop").getFullPathName().toRawUTF8()), 0);

    const auto visible = juce::File::findFiles | juce::File::ignoreHiddenFiles;
    // Without recursion only a.tarqa: hidden files are skipped and folders are not files.
    EXPECT_EQ (namesOf (FolderListing::list (folder, visible, false)), "a.tarqa");
    EXPECT_EQ (namesOf (FolderListing::list (folder, visible, true)),
               "a.tarqa|Sub/b.tarqa|Sub/Inner/c.tarqa");
    EXPECT_EQ (namesOf (FolderListing::list (folder, juce::File::findFiles, true)),
               ".dot/d.tarqa|.hidden.tarqa|a.tarqa|Sub/b.tarqa|Sub/Inner/c.tarqa");
    // Hidden .dot and the malformed folder are absent; loop is listed as a folder but nothing
    // beneath it.
    EXPECT_EQ (namesOf (FolderListing::list (folder, juce::File::findDirectories | juce::File::ignoreHiddenFiles, true)),
               "Sub|Sub/Inner|Sub/Inner/loop");

    const auto recursive = FolderListing::list (folder, visible, true);
    ASSERT_EQ (recursive.unreadablePaths.size(), 1u);
    // The malformed folder is reported and not descended into, since inside.tarqa is missing from
    // every listing.
    EXPECT_EQ (recursive.unreadablePaths[0], badFolder);

    // A missing folder, or a file given as the folder, yields no entries.
    EXPECT_TRUE (FolderListing::list (folder.getChildFile ("gone"), visible, true).entries.isEmpty());
    EXPECT_TRUE (FolderListing::list (folder.getChildFile ("a.tarqa"), visible, true).entries.isEmpty());
}
