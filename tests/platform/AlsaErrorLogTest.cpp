#include "platform/AlsaErrorLog.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

TEST (AlsaErrorLog, AlsaErrorsGoToTheLogInsteadOfTheTerminal)
{
    juce::StringArray lines;
    AlsaErrorLog::routeTo ([&lines] (const juce::String& line) { lines.add (line); });

    // An unknown sequencer name makes ALSA complain, as a missing /dev/snd/seq does.
    snd_seq_t* sequencer = nullptr;
    ASSERT_LT (snd_seq_open (&sequencer, "orvek_no_such_sequencer", SND_SEQ_OPEN_DUPLEX, 0), 0);
    AlsaErrorLog::routeTo (nullptr);

    ASSERT_FALSE (lines.isEmpty());
    EXPECT_TRUE (lines[0].startsWith ("ALSA lib ")) << lines[0];
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("orvek_no_such_sequencer")) << lines.joinIntoString ("\n");

    // Dropped, not printed, once no log is set.
    lines.clear();
    ASSERT_LT (snd_seq_open (&sequencer, "orvek_no_such_sequencer", SND_SEQ_OPEN_DUPLEX, 0), 0);
    EXPECT_TRUE (lines.isEmpty());
}
