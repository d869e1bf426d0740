#pragma once

#include <juce_core/juce_core.h>

/** Reads a file from outside (a bank, backup, settings or firmware file) that
    must be a regular file. It is opened without blocking and checked on the
    opened descriptor, so a FIFO, device, socket or folder under the file's
    name is refused at once: a FIFO's open would otherwise wait for a writer,
    and its reads for data, for ever. Otherwise it reads like
    juce::FileInputStream. */
class RegularFileInputStream : public juce::InputStream
{
public:
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    const juce::File& getFile() const noexcept    { return file; }

    /** True when nothing was opened: the name is missing, unreadable or not
        a regular file. */
    bool failedToOpen() const noexcept            { return handle < 0; }

    /** True when something other than a regular file has the name. */
    bool isNotRegularFile() const noexcept        { return notRegularFile; }

    juce::int64 getTotalLength() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    bool isExhausted() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    juce::File file;
    int handle = -1;
    bool notRegularFile = false;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
