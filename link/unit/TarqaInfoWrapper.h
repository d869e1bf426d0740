#pragma once

#include "link/unit/TarqaInfo.h"

/** Base of a component that receives the unit's bank names: it joins the
    program's TarqaInfo list when built and leaves it when destroyed. The
    receiving operations stay for the derived class to give.

    Message thread only. */
class TarqaInfoWrapper : public TarqaInfo::Listener
{
public:
    TarqaInfoWrapper();
    ~TarqaInfoWrapper() override;

    TarqaInfoWrapper (const TarqaInfoWrapper&) = delete;
    TarqaInfoWrapper& operator= (const TarqaInfoWrapper&) = delete;
};
