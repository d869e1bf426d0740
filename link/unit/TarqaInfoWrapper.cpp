/*
 * Ties list membership to the object's lifetime: it joins when built and leaves when destroyed.
 */
#include "link/unit/TarqaInfoWrapper.h"

TarqaInfoWrapper::TarqaInfoWrapper()
{
    TarqaInfo::getInstance()->add (this);
}

TarqaInfoWrapper::~TarqaInfoWrapper()
{
    TarqaInfo::getInstance()->remove (this);
}
