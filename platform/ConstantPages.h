#pragma once

#include <cstddef>

/** Hands back the memory pages that lie wholly inside a block of constant
    data compiled into the program (e.g. an embedded file once written out):
    the system maps them again from the program file when they are read
    next, so the content stays the same and only the resident size shrinks.
    Never for data that is written to. */
void releaseConstantPages (const void* data, std::size_t size);
