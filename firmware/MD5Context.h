#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** An MD5 digest (RFC 1321) fed in any number of pieces. The bytes are kept
    until the digest is asked for and then hashed by JUCE's MD5; the digest
    is worked out once, and later updates are ignored. Meant for small
    inputs such as a container entry. */
class MD5Context
{
public:
    using Digest = std::array<juce::uint8, 16>;

    void update (const void* data, size_t length);

    /** Finishes on the first call; later calls return the same bytes. */
    const Digest& getDigest();

private:
    juce::MemoryOutputStream pending;
    Digest digest {};
    bool finished = false;
};
