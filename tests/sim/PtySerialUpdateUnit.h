#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A Mordatrone in update mode behind a pseudo-terminal: the program opens
    getDevicePath() as its serial port, the unit reads the other end on its own
    thread. Both ends are raw. It checks every request (magic, version, length,
    checksum with the 16-bit count, block numbering, the begin announcement),
    keeps the container bytes it was sent, answers status from a script and
    hands out log items, and can be told to misbehave. */
class PtySerialUpdateUnit
{
public:
    using Bytes = std::vector<std::uint8_t>;

    enum class Fault { none, silence, badMagic, badChecksum, truncatedPayload, garbage, closePort, wrongCommand, wrongIndex };

    struct Status { int percent = 100; int item = 1; int count = 1; bool withItems = true; };

    struct Request { int command = 0; int index = 0; std::size_t length = 0; };

    explicit PtySerialUpdateUnit (std::string unitName = "MRD27");
    ~PtySerialUpdateUnit();

    bool isOpen() const noexcept   { return masterFd >= 0; }
    std::string getDevicePath() const   { return devicePath; }

    /** Misbehave on the nth request (from 1) with this command. */
    void injectFault (int command, Fault fault, int occurrence = 1);

    /** The answers to status requests, in order; the last one repeats. */
    void setStatusScript (std::vector<Status> script);
    void setItems (std::vector<Bytes> items);

    /** Paces the line to this many bits per second (ten bits a byte); 0 is unpaced. */
    void setLineRate (int bitsPerSecond)   { lineRate = bitsPerSecond; }

    /** Closes the unit's end, as a unit unplugged. */
    void closePort();

    // What it saw; read once the program is done with the port.
    Bytes image() const;
    std::vector<Request> requests() const;
    std::vector<std::string> violations() const;
    int announcedBlocks() const;

private:
    void run();
    void handle (int command, int index, const Bytes& payload);
    void reply (int command, int index, const Bytes& payload);
    static Bytes packet (int command, int index, const Bytes& payload, std::uint8_t firstMagicByte = 0xAB,
                         std::uint16_t checksumFlip = 0, std::size_t payloadCut = 0);
    void send (const Bytes& bytes);
    void pace (std::size_t numBytes);

    std::string name;
    mutable std::mutex lock;
    Bytes received;
    Bytes flash;
    std::vector<Request> log;
    std::vector<std::string> problems;
    int blocksAnnounced = -1;
    int nextBlock = 0;
    bool ended = false;
    std::vector<Status> statusScript { Status() };
    std::size_t statusServed = 0;
    std::vector<Bytes> items;

    struct PlannedFault { int command; Fault fault; int occurrence; };
    std::vector<PlannedFault> faults;
    int seen[8] {};

    int masterFd = -1;
    int slaveFd = -1;
    std::string devicePath;
    std::atomic<bool> quit { false };
    std::atomic<int> lineRate { 0 };
    double lineFreeUs = 0.0;
    std::thread thread;
};
