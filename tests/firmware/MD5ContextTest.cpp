/*
 * Checks MD5Context against the standard MD5 test strings, feeding each one in two update calls
 * split at several points, so that any carry across the 64-byte block and the padding edges is
 * exercised. A final check shows that once getDigest has been called, later updates do not change
 * the digest it returns.
 */
#include "firmware/MD5Context.h"

#include <gtest/gtest.h>

namespace
{
    juce::String hexOf (const MD5Context::Digest& digest)
    {
        // Lowercase hex with no separators, matching the form of the expected strings.
        return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
    }
}

TEST (MD5Context, MatchesTheStandardVectorsInAnyPieces)
{
    const struct { const char* text; const char* digest; } vectors[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };

    for (const auto& v : vectors)
    {
        const auto length = std::strlen (v.text);

        // Whole, and split across the 55/56/63/64-byte padding edges.
        for (size_t split : { (size_t) 0, (size_t) 1, (size_t) 55, (size_t) 56, (size_t) 63, (size_t) 64 })
        {
            // Splits past a string's end are clamped, so short strings are fed whole and then
            // followed by an empty update.
            const auto first = juce::jmin (split, length);
            MD5Context md5;
            md5.update (v.text, first);
            md5.update (v.text + first, length - first);
            EXPECT_EQ (hexOf (md5.getDigest()), v.digest) << v.text << " split " << split;
        }
    }

    MD5Context md5;
    md5.update ("abc", 3);
    const auto once = md5.getDigest();
    md5.update ("more", 4);
    // The later update with "more" leaves the digest as it was when it was first taken.
    EXPECT_EQ (md5.getDigest(), once);
}
