#pragma once

/** Hands the heap's free pages back to the system. A unit transfer passes
    tens of megabytes through buffers on several threads, and the allocator
    keeps what they freed for reuse: after a transfer the program held two to
    three times a backup's size that nothing used. Called once the request
    queue has been idle a while, never between a transfer's requests, and
    once the window's picture copies have gone. */
void releaseFreedMemory();
