#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/** While it lives, the calling thread opens files as a user without special
    rights does: root's power to open a file whatever its mode is taken out of
    the thread's effective capabilities, and put back at the end. The tests
    run as root in CI, and a device node of mode 0000 keeps out only users
    without that power. Capabilities belong to one thread, so the rest of the
    process keeps its rights; for a normal user this changes nothing. */
class FileModesObeyed
{
public:
    FileModesObeyed()
    {
        if (syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct lowered[2] = { saved[0], saved[1] };
        lowered[0].effective &= ~(CAP_TO_MASK (CAP_DAC_OVERRIDE) | CAP_TO_MASK (CAP_DAC_READ_SEARCH));
        changed = syscall (SYS_capset, &header, lowered) == 0;
    }

    ~FileModesObeyed()
    {
        if (changed)
            syscall (SYS_capset, &header, saved);
    }

    FileModesObeyed (const FileModesObeyed&) = delete;
    FileModesObeyed& operator= (const FileModesObeyed&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool changed = false;
};
