#pragma once

#include "platform/SerialPort.h"

#include <condition_variable>
#include <mutex>
#include <optional>

/** The serial port on a Linux tty (cdc-acm, or a pseudo-terminal in tests).
    The only file that speaks termios. */
class SerialPortTermios final : public SerialPort
{
public:
    static constexpr int baudRate = 256000;

    SerialPortTermios();
    ~SerialPortTermios() override;

    void setPortName (const std::string& name) override;
    std::string getPortName() const override;
    void clearPortName() override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    int read (void* buffer, int numBytes, int timeoutMs = 0) override;
    void interruptRead() override;
    int write (const void* buffer, int numBytes) override;
    PlatformError getLastError() const override;

    /** The line settings as the driver reports them, for checks and logs. */
    struct LineSettings
    {
        int baudRate = 0;   // 0 when the driver keeps no speed of its own (a pseudo-terminal's fallback)
        int dataBits = 0;
        bool parity = false;
        int stopBits = 0;
        bool hardwareFlowControl = false;
        bool softwareFlowControl = false;
        bool raw = false;   // no echo, no line editing, no character translation
    };

    /** Empty when the port is closed. */
    std::optional<LineSettings> readLineSettings() const;

    /** How long a write of numBytes may take before it gives up. */
    static int writeDeadlineMs (int numBytes);

private:
    class DeviceUse;

    bool isOpenLocked() const;
    void closeDevice();   // with openCloseLock held
    void setError (const PlatformError& error);
    void markVanished (const std::string& detail);
    void wakeReader();
    void drainWake();

    mutable std::mutex lock;                 // guards the fields below
    mutable std::condition_variable stateChanged;
    int fd = -1;
    std::string portName;
    mutable int usersOfDevice = 0;          // reads and writes inside the device right now
    bool vanished = false;
    bool interruptPending = false;
    PlatformError lastError;

    std::mutex openCloseLock;                // one open or close at a time
    std::mutex writeLock;                    // one whole write at a time
    int wakeFd = -1;                         // eventfd that ends a reader's wait
};
