/*
 * Gives every bank its listener bookkeeping, do-nothing defaults for each slot operation and the
 * line-dispatched data accessors. A subclass that edits a field reports whether it wrote through
 * editResult, which notifies listeners only on success. The getLine and setLine wrappers ask the
 * line policy which of two member-function pointers to use and call it on this object. Because
 * those pointers name virtual functions, the call reaches the subclass override, so callers never
 * choose between the Tarqa and Morda functions themselves.
 */
#include "banks/model/BankDatBase.h"

BankDatBase::~BankDatBase() = default;

void BankDatBase::addListener (Listener* listener)
{
    // A null listener is ignored on both add and remove; a listener already in the list is not
    // added a second time.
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
    // The BankInfo is read once, before any listener runs, so every listener of one notice gets
    // the same type, index and path.
    const auto info = getBankInfo();
    listeners.call ([&info] (Listener& listener) { listener.bankDatChanged (info.type, info.index, info.path); });
}

// For example, editResult(false) returns -1 and sends no notice; editResult(true) notifies every
// listener first and then returns 0.
int BankDatBase::editResult (bool written)
{
    if (! written)
        return -1;

    notifyListeners();
    return 0;
}

// The base versions change nothing and report 0, an empty text or colour 0, so a bank kind
// overrides only the fields it actually holds; a data getter's 0 reads as an empty slot.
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

namespace
{
using GetData = int (BankDatBase::*) (int, void*);
using SetData = int (BankDatBase::*) (int, const void*, int);

// {Tarqatrone's, Mordatrone's}, as the line policy indexes them.
constexpr GetData getPatchData[2] { &BankDatBase::getTarqaPatchData, &BankDatBase::getMordaPatchData };
constexpr SetData setPatchData[2] { &BankDatBase::setTarqaPatchData, &BankDatBase::setMordaPatchData };
constexpr GetData getMultiData[2] { &BankDatBase::getTarqaMultiData, &BankDatBase::getMordaMultiData };
constexpr SetData setMultiData[2] { &BankDatBase::setTarqaMultiData, &BankDatBase::setMordaMultiData };
}

// line.pick chooses entry 0 or 1 of the two-entry table, and this->* then calls that virtual
// member, so the override of the actual bank type runs.
int BankDatBase::getLinePatchData (int slot, void* out, const LinePolicy& line)
{
    return (this->*line.pick (getPatchData)) (slot, out);
}

int BankDatBase::setLinePatchData (int slot, const void* data, int length, const LinePolicy& line)
{
    return (this->*line.pick (setPatchData)) (slot, data, length);
}

int BankDatBase::getLineMultiData (int slot, void* out, const LinePolicy& line)
{
    return (this->*line.pick (getMultiData)) (slot, out);
}

int BankDatBase::setLineMultiData (int slot, const void* data, int length, const LinePolicy& line)
{
    return (this->*line.pick (setMultiData)) (slot, data, length);
}
