/*
 * Keeps the program-wide listener list, created on first use and destroyed by deleteInstance, and
 * routes each bank-list reply by its delivery mode.
 */
#include "link/unit/TarqaInfo.h"

#include <memory>

namespace
{
std::unique_ptr<TarqaInfo> instance;
}

TarqaInfo* TarqaInfo::getInstance()
{
    // After deleteInstance, the next call creates a fresh, empty list.
    if (instance == nullptr)
        instance = std::make_unique<TarqaInfo>();

    return instance.get();
}

void TarqaInfo::deleteInstance()
{
    instance = nullptr;
}

void TarqaInfo::broadcastBankList (const juce::StringArray& bankNames, int deliveryMode)
{
    // Only modes 0 and 1 have receivers; other modes are dropped.
    if (deliveryMode == 0)
        listeners.call ([&] (Listener& l) { l.bankListReceived (bankNames); });
    else if (deliveryMode == 1)
        listeners.call ([&] (Listener& l) { l.favouriteBankListReceived (bankNames); });
}
