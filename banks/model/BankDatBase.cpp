#include "banks/model/BankDatBase.h"

BankDatBase::~BankDatBase() = default;

void BankDatBase::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void BankDatBase::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void BankDatBase::notifyListeners()
{
    const auto info = getBankInfo();
    listeners.call ([&info] (Listener& listener) { listener.bankDatChanged (info.type, info.index, info.path); });
}

void BankDatBase::setPatchColour (std::set<int>, int) {}
int BankDatBase::setPatchName (int, juce::String)                     { return 0; }
int BankDatBase::setPatchDesigner (int, juce::String)                 { return 0; }
int BankDatBase::setPatchCategory (int, std::string)                  { return 0; }
juce::String BankDatBase::getPatchName (int)                          { return {}; }
std::string BankDatBase::getPatchCategory (int)                       { return {}; }
uint16_t BankDatBase::getPatchColour (int)                            { return 0; }
juce::String BankDatBase::getPatchDesigner (int)                      { return {}; }
int BankDatBase::getMordaPatchData (int, void*)                       { return 0; }
int BankDatBase::getTarqaPatchData (int, void*)                       { return 0; }
int BankDatBase::setMordaPatchData (int, const void*, int)            { return 0; }
int BankDatBase::setTarqaPatchData (int, const void*, int)            { return 0; }
void BankDatBase::insertPatches (int, juce::SparseSet<int>)           {}
void BankDatBase::swapPatches (int, juce::SparseSet<int>)             {}
int BankDatBase::setTarqaMultiData (int, const void*, int)            { return 0; }
int BankDatBase::setMordaMultiData (int, const void*, int)            { return 0; }
int BankDatBase::getTarqaMultiData (int, void*)                       { return 0; }
int BankDatBase::getMordaMultiData (int, void*)                       { return 0; }
int BankDatBase::getMultiPatch (int, MultiPatchRecord*)               { return 0; }
int BankDatBase::setMultiPatch (int, const MultiPatchRecord*)         { return 0; }
bool BankDatBase::isFactory()                                         { return false; }
int BankDatBase::save()                                               { return 0; }
