#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

/** Bytes that should be UTF-8 but come from outside: file contents, the unit,
    names the system lists. JUCE reads UTF-8 leniently and keeps malformed
    bytes (a lone lead byte, an overlong form such as C0 80) in its strings,
    where a later copy sizes its buffer by the decoded characters but copies
    the raw bytes and overruns it. Such bytes must never reach a juce::String
    unchecked. */
namespace Utf8Text
{
    /** True when length bytes are well-formed UTF-8 with no zero byte: no
        overlong form, no surrogate, nothing above U+10FFFF, nothing cut off. */
    bool isWellFormed (const char* bytes, std::size_t length);

    /** The text up to the first zero byte; every byte that does not belong to a
        well-formed sequence becomes U+FFFD, one byte at a time. */
    juce::String decode (const char* bytes, std::size_t length);
}
