#include "BankFileTestSupport.h"

#include "banks/files/FavFile.h"
#include "banks/files/GuardedXml.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/ZipHelpers.h"
#include "tests/support/HostileFiles.h"

using namespace banktest;

namespace
{
    using hostile::nestedXml;
    using hostile::quotedClosingTagXml;

    constexpr int hostileDepth = 30000;

    // Far beyond every shape below, so read() reports the whole depth.
    constexpr int unlimited = 1 << 20;

    /** Element levels of a parsed document (text elements are no level). */
    int elementDepth (const juce::XmlElement& element)
    {
        int deepest = 0;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, elementDepth (*child));

        return 1 + deepest;
    }

    /** The shapes that reach the parse of the favourites list and the
        settings file with too deep a nesting. */
    std::vector<juce::String> deepShapes()
    {
        return { nestedXml (hostileDepth), quotedClosingTagXml (hostileDepth) };
    }
}

TEST (HostileXml, GuardReadsTagsAsTheParserDoes)
{
    struct Case { juce::String text; int depth; bool safe; };
    const Case cases[] {
        { "<list><patch id=\"0x0001\"/></list>", 2, true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<list>\r\n  <patch id=\"a>b/\"/>\r\n</list>\r\n", 2, true },
        { "<list><!-- <a><b><c> --><![CDATA[<a><b>]]></list>", 1, true },
        { "<r>text<a><b>more</b></a></r>", 3, true },
        { "<r><a x=\"1\" y='2' z = \"3\"/></r>", 2, true },

        // Quotes count only in an opening tag's attribute values.
        { quotedClosingTagXml (3), 3, true },
        { "<r><a></a \"><b/>\"></r>", 2, true },
        { "<a x=\">\"><b/></a>", 2, true },
        { "<a x='<b><c>'><d/></a>", 2, true },
        { "<a \"<b><c>\"><d/></a>", 1, true },                // a quote where a name belongs ends the element
        { "<r><a \"x\"><b><c/></b></a></r>", 3, true },
        { "<a x=b><c/></a>", 1, true },                       // so does a value without quotes
        { "<r><b !><c/></b></r>", 2, true },
        { "<r><a / ><b/></a></r>", 2, true },
        { "< a><b/></a>", 2, true },

        // Entities: an unknown one whose name is markup is parsed as elements;
        // one in an attribute value runs to the next ';', past its quote.
        { "<r>&<a><a><a>;</r>", 4, true },
        { hostile::entityNestedXml (3), 4, true },
        { "<r a=\"&\"><b><c>;\"><d/></r>", 2, true },
        { "<r>&#x41;&#65;&lt;&amp;</r>", 1, true },

        // Comments, CDATA and processing instructions where the parser skips them.
        { "<r><?p <a><b>?><c/></r>", 2, true },
        { "<r> <?p?> <a/></r>", 2, true },
        { "<r><?p?></r>", 1, true },
        { "<r><![CDATA[ never closed <a><a>", 1, true },
        { "<r><!-- never closed <a><a>", 1, true },

        // No element at all.
        { "", 0, true },
        { "<?xml version=\"1.0\"", 0, true },
        { "</list><list>", 0, true },
        { "<![CDATA[<a>]]>", 0, true },

        // Texts the parser must never see.
        { "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", 0, false },
        { hostile::processingInstructionBeforeTextXml(), 1, false },   // it would loop for ever
        { "<r><a/><?p?>x</r>", 2, false },
        { "<r> <?p?>x</r>", 1, false },
        { "<r>&#x", 1, false },                                         // it would read past the end
        { "<r a=\"&#x", 1, false },
        { "<r>&#2097152;</r>", 1, false },                              // no Unicode character
        { "<r a=\"&#x110000;\"/>", 1, false },
        { "<r>&#xd800;</r>", 1, false },
        { hostile::ampersandRunXml (100000), 1, false },                // it would rescan the text 100,000 times
        { hostile::ampersandRunXml (10), 1, true },

        // Deep: only the guard may read these.
        { nestedXml (hostileDepth), hostileDepth, true },
        { quotedClosingTagXml (hostileDepth), hostileDepth, true },
        { hostile::entityNestedXml (hostileDepth), hostileDepth + 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 80).toStdString());
        const auto reading = GuardedXml::read (c.text, unlimited);
        EXPECT_EQ (reading.depth, c.depth);
        EXPECT_EQ (reading.isSafe, c.safe);

        // Limited, the reading stops one level beyond the limit.
        EXPECT_EQ (GuardedXml::read (c.text, 2).depth, juce::jmin (c.depth, 3));
        EXPECT_EQ (GuardedXml::nestingWithin (c.text, 2), c.safe && c.depth <= 2);

        // Where the parser may run, the document it builds nests as the guard said.
        if (c.safe && c.depth <= 64)
        {
            if (const auto document = juce::XmlDocument::parse (c.text))
            {
                EXPECT_EQ (elementDepth (*document), c.depth);
            }
        }
    }

    EXPECT_EQ (GuardedXml::parse (quotedClosingTagXml (hostileDepth), GuardedXml::listDepth), nullptr);
    EXPECT_NE (GuardedXml::parse ("<list><patch/></list>", GuardedXml::listDepth), nullptr);
}

TEST (HostileXml, GuardAgreesWithTheParserOnShapesMadeOfItsTrickyPieces)
{
    // Random documents from the pieces the parser treats specially; wherever it
    // builds a document, that document nests exactly as deep as the guard says.
    const char* const pieces[] {
        "<a>", "</a>", "<b/>", "<c x='1'>", "</c>", " y=\"", "\"", "'", "=", ">", "/>", "<", "</",
        "<!--", "<!-- c -->", "<![CDATA[", "]]>", "<?p?>", "&x;", "&<a><b>;", "&lt;", "&#65;", "t", " ",
        "\r\n", "!", ";", "<d z=\"&q\">", "</d>", "<e\"", "<a><a>",
    };

    juce::Random random (29);
    int compared = 0;

    for (int shape = 0; shape < 4000; ++shape)
    {
        juce::String text ("<r>");
        const auto count = 1 + random.nextInt (24);

        for (int i = 0; i < count; ++i)
            text << pieces[random.nextInt ((int) std::size (pieces))];

        if (random.nextBool())
            text << "</r>";

        const auto reading = GuardedXml::read (text, unlimited);

        if (! reading.isSafe)
            continue;

        if (const auto document = juce::XmlDocument::parse (text))
        {
            ASSERT_EQ (elementDepth (*document), reading.depth) << text;

            // ...and holds as many elements as it counted, which a limit cuts short.
            int children = 0;

            for (auto* child : document->getChildIterator())
                children += child->isTextElement() ? 0 : 1;

            ASSERT_EQ (children, reading.children) << text;

            if (children > 0)
            {
                ASSERT_EQ (GuardedXml::read (text, unlimited, children - 1).children, children) << text;
                ASSERT_EQ (GuardedXml::parse (text, unlimited, children - 1), nullptr) << text;
            }

            ++compared;
        }
    }

    // Enough of them parse for the comparison to mean something.
    EXPECT_GT (compared, 1000);
}

TEST (HostileXml, DeepFavouritesAreRefusedAsTextAndInsideEveryBackupForm)
{
    for (const auto& deep : deepShapes())
    {
        FavFile favourites;
        favourites.ids = { 7 };
        EXPECT_FALSE (favourites.loadFromXml ("<list>" + deep + "</list>"));
        EXPECT_FALSE (favourites.loadFromXml (deep));
        EXPECT_TRUE (favourites.ids.empty());
    }

    struct Form { const char* extension; bool morda; };

    for (const auto& form : { Form { "tarqabackup", false }, Form { "tarqaztrbackup", false },
                              Form { "Mordatronebackup", true } })
    {
        for (const auto& deep : deepShapes())
        {
            SCOPED_TRACE (form.extension);
            LineScope line (form.morda);
            TempFolder temp;
            juce::ZipFile::Builder builder;
            addZipTextEntry (builder, {}, BackupFormat::favouritesEntry, deep);
            addZipTextEntry (builder, {}, BackupFormat::timestampEntry, "2025-01-01T12:00:00.000+08:00");
            const auto file = temp.folder.getChildFile (juce::String ("deep.") + form.extension);
            const auto archive = archiveOf (builder);
            file.replaceWithData (archive.getData(), archive.getSize());

            auto image = std::make_unique<UnitBackupImage>();
            EXPECT_FALSE (image->load (file.getFullPathName()));
            EXPECT_TRUE (image->favourites.ids.empty());
        }
    }
}

TEST (HostileXml, HostileSettingsFileLeavesTheDefaults)
{
    resetSettings();
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    const juce::String config ("<Config lastSizeFactor=\"80\">");
    const juce::String texts[] {
        config + nestedXml (hostileDepth) + "</Config>",
        config + quotedClosingTagXml (hostileDepth) + "</Config>",
        config + "<x/></Config>",
        config + "<?x?>text</Config>",                       // would never return
        config + juce::String ("&").repeatedString ("&", 200000) + "</Config>",

        // The parser copies the value so far for each reference: seconds for these.
        "<Config lastSizeFactor=\"80\" last_ImportBankPath=\"" + juce::String::repeatedString ("&amp;", 174000) + "\"/>",
    };

    for (const auto& text : texts)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        loadSettings();
        EXPECT_EQ (getLastSizeFactor(), -1);
    }

    // The largest file read, and one byte more.
    const auto fileOf = [] (int bytes)
    {
        const juce::String start ("<Config lastSizeFactor=\"80\" last_ImportBankPath=\"/"), end ("\"/>");
        return start + juce::String::repeatedString ("x", bytes - start.length() - end.length()) + end;
    };

    for (int bytes : { 65536, 65537 })
    {
        ASSERT_TRUE (file.replaceWithText (fileOf (bytes)));
        ASSERT_EQ (file.getSize(), bytes);
        resetSettings();
        loadSettings();
        EXPECT_EQ (getLastSizeFactor(), bytes == 65536 ? 80 : -1) << bytes;
    }

    file.getParentDirectory().deleteRecursively();
    resetSettings();
}

TEST (HostileXml, DeepPatchListOfABankFileIsNeverParsed)
{
    // list.xml is an index for other tools: the bank's patches load whatever it holds.
    LineScope line (false);
    TempFolder temp;
    juce::ZipFile::Builder builder;
    const auto patch = tarqaPatch (3, "Kept");
    addZipEntry ({}, "03Kept.patch", (int) patch.size(), builder, patch.data());
    addZipTextEntry (builder, {}, "list.xml", nestedXml (hostileDepth));
    const auto file = temp / "deep.tarqa";
    const auto archive = archiveOf (builder);
    file.replaceWithData (archive.getData(), archive.getSize());

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (bank->load (file.getFullPathName()), 0);
    EXPECT_EQ (bank->getPatchName (3), "Kept");
}
