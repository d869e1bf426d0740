// Firmware burn throughput through the program's own burn protocols.
//
// Serial: a synthetic container streamed to the simulated update-mode unit
// behind a pseudo-terminal, once unpaced and once with the unit's side paced
// to a line rate; elapsed time is set against the wire-time lower bound (all
// bytes of both directions, ten bits each, one after the other, since every
// request waits for its reply).
// USB: a synthetic package part burned into the in-process simulated unit,
// for the protocol's own cost per packet.

#include "firmware/BurnContext.h"
#include "firmware/SerialBurnProtocol.h"
#include "firmware/UsbBurnEngine.h"
#include "platform/CUsbIF.h"
#include "sim/PtySerialUpdateUnit.h"
#include "sim/SimulatedUsbUpdateUnit.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> syntheticBytes (std::size_t size)
{
    std::mt19937 random (2024);
    std::vector<std::uint8_t> bytes (size);
    for (auto& b : bytes)
        b = (std::uint8_t) random();
    return bytes;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** Bytes both ways for one transfer with one status poll and no log items. */
double wireBytes (std::size_t containerBytes, int blockSize)
{
    const auto blocks = (double) ((containerBytes + (std::size_t) blockSize - 1) / (std::size_t) blockSize);
    const double requests = 17 + 12 + (double) containerBytes + 12 * blocks + 12 + 12 + 12 + 15;   // hello, begin, data, end, status, item count, bye
    const double replies = 12 + 16 + 12 * blocks + 12 + 14 + 12 + 15;
    return requests + replies;
}

bool serialRun (std::size_t size, int rate, int blockSize)
{
    PtySerialUpdateUnit unit ("MRD27");
    unit.setLineRate (rate);

    auto& port = updaterSerialPort();
    port.setPortName (unit.getDevicePath());

    if (! port.open())
    {
        std::fprintf (stderr, "cannot open %s\n", unit.getDevicePath().c_str());
        return false;
    }

    const auto container = syntheticBytes (size);
    juce::MemoryInputStream in (container.data(), container.size(), false);
    juce::MemoryOutputStream items;
    bool nameMismatch = false, systemMismatch = false;

    const auto started = Clock::now();
    const bool ok = serialTransfer (in, { "MRD27", "MordaTrone" }, items, {}, nameMismatch, systemMismatch, blockSize, true);
    const auto elapsed = secondsSince (started);
    port.close();

    const bool intact = ok && unit.image() == container;
    const auto megabytes = (double) size / (1024.0 * 1024.0);
    const auto boundRate = rate > 0 ? rate : 256000;
    const auto lowerBound = wireBytes (size, blockSize) * 10.0 / boundRate;

    std::printf ("serial  %-9s %7.2f MiB in blocks of %7d: %8.3f s, %8.2f MiB/s, %6.3f x the wire time at %d bit/s%s\n",
                 rate > 0 ? "paced" : "unpaced", megabytes, blockSize, elapsed, megabytes / elapsed,
                 elapsed / lowerBound, boundRate, intact ? "" : "  FAILED");
    return intact;
}

bool usbRun (std::size_t size)
{
    SimulatedUsbUpdateUnit unit;
    CUsbIF::getInstance().setDeviceFactory ([&unit] { return unit.makeDevice(); });
    burnContext().usbPauseMs = 0;

    const auto part = syntheticBytes (size);
    const auto started = Clock::now();
    int result = 1;

    {
        UsbBurnEngine engine;
        result = engine.burnParts ({ { "", 0x40020000, 0, part.data(), part.size() } }, 4, {});
    }

    const auto elapsed = secondsSince (started);
    CUsbIF::getInstance().setDeviceFactory ({});

    const bool intact = result == 0 && unit.flash[0x40020000] == part;
    std::printf ("usb     in-process %7.2f MiB in %zu packets: %8.3f s, %8.0f packets/s%s\n",
                 (double) size / (1024.0 * 1024.0), unit.log.size(), elapsed, (double) unit.log.size() / elapsed,
                 intact ? "" : "  FAILED");
    return intact;
}

void usage()
{
    std::printf ("orvek_burn_bench [--size BYTES] [--rate BITS_PER_SECOND] [--block BYTES]\n"
                 "  Streams a synthetic container of --size bytes (default 4194304) to the simulated\n"
                 "  update-mode unit behind a pseudo-terminal, unpaced and paced to --rate (default\n"
                 "  2000000), in blocks of --block bytes (default the largest, 1048564), and burns a\n"
                 "  part of the same size into the in-process USB unit.\n");
}
}

int main (int argc, char** argv)
{
    std::size_t size = 4 * 1024 * 1024;
    int rate = 2000000;
    int block = transferBlockSize;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;

        if (arg == "--size" && hasValue)        size = (std::size_t) std::stoull (argv[++i]);
        else if (arg == "--rate" && hasValue)   rate = std::stoi (argv[++i]);
        else if (arg == "--block" && hasValue)  block = std::stoi (argv[++i]);
        else { usage(); return arg == "--help" ? 0 : 2; }
    }

    bool ok = serialRun (size, 0, block);
    ok = serialRun (size, rate, block) && ok;
    ok = usbRun (size) && ok;
    return ok ? 0 : 1;
}
