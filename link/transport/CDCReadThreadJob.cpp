/*
 * Runs the serial receive loop on a pool thread: each pass reads at most readBytes, waiting up to
 * readWaitMs, and feeds what arrived to a CdcFrameCutter, whose complete frames go to
 * receiver.frameReceived. Failed reads are checked for a vanished device. The connection counter,
 * shared with the link by reference, is sampled around every read, so the partial frame and the
 * one-time gone report reset whenever the link closes or reopens the port.
 */
#include "link/transport/CDCReadThreadJob.h"

#include <vector>

CDCReadThreadJob::CDCReadThreadJob (std::shared_ptr<SerialPort> portToRead, const std::atomic<uint32_t>& connectionCount, Receiver r)
    : juce::ThreadPoolJob ("CDC"), port (std::move (portToRead)), connection (connectionCount), receiver (std::move (r))
{
}

juce::ThreadPoolJob::JobStatus CDCReadThreadJob::runJob()
{
    std::vector<uint8_t> buffer ((std::size_t) readBytes);
    CdcFrameCutter cutter;
    uint32_t cutterConnection = connection.load();
    bool goneReported = false;

    const CdcFrameCutter::FrameHandler deliver = [this] (const uint8_t* frame, std::size_t length)
    {
        if (receiver.frameReceived)
            receiver.frameReceived (frame, length);
    };

    const auto followConnection = [&] (uint32_t now)
    {
        // Half a frame from an earlier connection must not prefix the next one.
        if (now != cutterConnection)
        {
            cutter.clear();
            cutterConnection = now;
            goneReported = false;
        }
    };

    while (! shouldExit())
    {
        // A closed port drops any partial frame, so bytes arriving after a reopen never join it.
        if (! port->isOpen())
            cutter.clear();

        const auto before = connection.load();

        // Waits for data, or for the port to open, at most readWaitMs.
        const int got = port->read (buffer.data(), readBytes, readWaitMs);

        if (shouldExit())
            break;

        const auto after = connection.load();
        followConnection (after);

        if (got > 0)
        {
            cutter.append (buffer.data(), (std::size_t) got, deliver);
            continue;
        }

        // A failure counts only when no reconnect happened during the read and the port is still
        // open; otherwise it belongs to a closed or older connection.
        if (got < 0 && ! goneReported && before == after && port->isOpen())
        {
            const auto error = port->getLastError();

            if (error.code == PlatformErrorCode::deviceGone)
            {
                goneReported = true;
                cutter.clear();

                if (receiver.deviceGone)
                    receiver.deviceGone (error, after);
            }
        }
    }

    return jobHasFinished;
}
