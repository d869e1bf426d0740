/*
 * Checks how bank names are broadcast through the TarqaInfo singleton. In these tests, building a
 * Pane adds it to the singleton's list and destroying one takes it out. broadcastBankList calls
 * the last registered wrapper first. Its second argument picks the handler: 0 for
 * bankListReceived, 1 for favouriteBankListReceived. Each Pane logs its name and the names into a
 * shared Calls record, and its onReceive hook lets a test destroy panes from inside a broadcast.
 */
#include "link/unit/TarqaInfoWrapper.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace
{
struct Calls
{
    // One line per call, in call order, so a test can check both which panes were reached and in
    // what order.
    juce::StringArray log;
};

class Pane final : public TarqaInfoWrapper
{
public:
    Pane (juce::String paneName, Calls& c) : name (std::move (paneName)), calls (c) {}

    void bankListReceived (juce::StringArray names) override
    {
        calls.log.add (name + " banks " + names.joinIntoString (","));
        names.clear();   // its own copy: the next pane still gets every name
        if (auto callback = onReceive)   // a copy: it may delete this pane
            callback();
    }

    void favouriteBankListReceived (juce::StringArray names) override
    {
        calls.log.add (name + " favourites " + names.joinIntoString (","));
    }

    void sourceReset() override {}

    juce::String name;
    Calls& calls;
    std::function<void()> onReceive;
};

class BankNameBroadcast : public ::testing::Test
{
protected:
    // Deleting the singleton gives each test an empty wrapper list.
    void TearDown() override { TarqaInfo::deleteInstance(); }

    Calls calls;
    const juce::StringArray names { "A", "B" };
};
}

TEST_F (BankNameBroadcast, ReachesTheLastRegisteredFirstInTheModesSlot)
{
    TarqaInfo::getInstance()->broadcastBankList (names, 0);   // nobody listens yet: nothing happens
    EXPECT_TRUE (calls.log.isEmpty());

    Pane left ("left", calls), right ("right", calls);
    TarqaInfo::getInstance()->broadcastBankList (names, 0);
    TarqaInfo::getInstance()->broadcastBankList (names, 1);

    EXPECT_EQ (calls.log, juce::StringArray ({ "right banks A,B", "left banks A,B",
                                               "right favourites A,B", "left favourites A,B" }));
}

TEST_F (BankNameBroadcast, ADestroyedWrapperLeavesTheList)
{
    auto left = std::make_unique<Pane> ("left", calls);
    Pane right ("right", calls);
    ASSERT_EQ (TarqaInfo::getInstance()->size(), 2);

    left.reset();
    EXPECT_EQ (TarqaInfo::getInstance()->size(), 1);
    EXPECT_TRUE (TarqaInfo::getInstance()->contains (&right));

    // One that is no longer in the list changes nothing when it goes.
    auto loner = std::make_unique<Pane> ("loner", calls);
    // Removed by hand first, so its destructor finds nothing to take out and the size stays 1.
    TarqaInfo::getInstance()->remove (loner.get());
    loner.reset();
    EXPECT_EQ (TarqaInfo::getInstance()->size(), 1);

    TarqaInfo::getInstance()->broadcastBankList (names, 0);
    EXPECT_EQ (calls.log, juce::StringArray ({ "right banks A,B" }));
}

TEST_F (BankNameBroadcast, PanesDestroyedDuringTheBroadcastAreNeitherSkippedNorRepeated)
{
    auto first = std::make_unique<Pane> ("first", calls);
    auto second = std::make_unique<Pane> ("second", calls);
    auto third = std::make_unique<Pane> ("third", calls);

    // The third, called first, closes itself and the second.
    third->onReceive = [&] { second.reset(); third.reset(); };
    TarqaInfo::getInstance()->broadcastBankList (names, 0);

    // Third is reached first and destroys second and itself. Second is never called, nothing is
    // called twice, and first is left as the only entry.
    EXPECT_EQ (calls.log, juce::StringArray ({ "third banks A,B", "first banks A,B" }));
    EXPECT_EQ (TarqaInfo::getInstance()->size(), 1);
}
