#pragma once

#include <array>
#include <cstdint>

/** All the state the two burn protocols keep between calls, in one place, so a
    test (or a new update run) can put it back to where a fresh program starts.

    The protocols use it from one thread at a time: the message thread for the
    unit check before an update, the update worker's thread otherwise. The
    limits at the end are ours: they keep a silent or misbehaving unit from
    holding the worker for ever; tests shorten them. */
struct BurnContext
{
    // USB burn
    std::uint32_t sequenceCounter = 1;
    bool subBoardGD32 = false;
    bool keybedGD32 = false;
    bool noModelReported = false;
    bool subBoardSkipped = false;
    bool keybedSkipped = false;
    std::array<bool, 8> packageHasGroup {};   // only groups 1, 2, 4 and 5 are set
    int resendAllowance = 5;
    int currentPartIndex = 0;
    int partCount = 0;

    // Our bounds on the USB device
    int usbWriteTimeoutMs = 5000;
    int usbReadTimeoutMs = 30000;             // a flash erase may take long
    int usbCheckReadTimeoutMs = 2000;         // the unit check before an update runs on the message thread
    int usbPauseMs = 50;                      // the short waits between packets of the package frame

    // Serial burn
    int serialHeaderTimeoutMs = 5000;
    int serialPayloadBaseMs = 2000;           // plus the line time of the payload, twice over
    int serialPollIntervalMs = 200;
    int serialStalledPollLimitMs = 300000;    // status polling ends when nothing moved this long
    int serialTotalPollLimitMs = 3600000;     // and in any case after this long
    int serialItemReaskLimit = 5;
    int serialMaxItems = 256;
    std::int64_t serialMaxItemBytes = 16 * 1024 * 1024;   // all items together

    /** Back to the values a fresh program starts with. */
    void reset() { *this = BurnContext(); }
};

/** The one context of the running program. */
BurnContext& burnContext();
