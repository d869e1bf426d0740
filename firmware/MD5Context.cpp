/*
 * Buffers every update in memory and hashes the whole buffer with JUCE's MD5 on the first
 * getDigest; pending is then emptied and later updates are dropped.
 */
#include "MD5Context.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

void MD5Context::update (const void* data, size_t length)
{
    if (! finished && length > 0)
        pending.write (data, length);
}

const MD5Context::Digest& MD5Context::getDigest()
{
    if (! finished)
    {
        const juce::MD5 md5 (pending.getData(), pending.getDataSize());
        const auto raw = md5.getRawChecksumData();
        std::memcpy (digest.data(), raw.getData(), digest.size());
        pending.reset();
        finished = true;
    }

    return digest;
}
