/*
 * Sorts reply codes into fixed groups by how many argument bytes must match the pending request.
 */
#include "link/protocol/SysExCodes.h"

int replyArgumentBytesCompared (int replyCode) noexcept
{
    switch (replyCode)
    {
        case 1: case 11: case 21: case 25: case 27: case 29: case 31: case 41: case 51: case 53:
            return 0;
        case 3: case 37: case 39:
            return 1;
        case 5: case 7: case 9: case 13: case 15: case 17: case 19: case 23: case 33: case 35:
            return 2;
        // Code 43 and every even code land here.
        default:
            return -1;
    }
}
