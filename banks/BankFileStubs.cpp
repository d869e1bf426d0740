// Stand-ins for the bank file formats until their readers and writers land;
// every one reports failure and touches nothing. The real formats replace this file.
#include "MultiTarqaDat.h"
#include "TarqaDat.h"

int TarqaDat::load (juce::String)                                  { return -1; }
bool TarqaDat::saveToFile (juce::String)                           { return false; }
void TarqaDat::addZipEntries (juce::ZipFile::Builder&, juce::String) {}
int TarqaDat::readZipEntries (juce::ZipFile&, juce::String)        { return -1; }
int TarqaDat::writeMordaBank (juce::OutputStream&)                 { return -1; }
int TarqaDat::readMordaBank (juce::InputStream&)                   { return -1; }
std::vector<uint8_t> TarqaDat::getMordaRecord (int)                { return {}; }

int readMordaRecord (juce::InputStream&, MordaPatchSlot&, PatchExtension&) { return -1; }

int MultiTarqaDat::load (juce::String)                                  { return -1; }
bool MultiTarqaDat::saveToFile (juce::String)                           { return false; }
void MultiTarqaDat::addZipEntries (juce::ZipFile::Builder&, juce::String) {}
int MultiTarqaDat::readZipEntries (juce::ZipFile&, juce::String)        { return -1; }
int MultiTarqaDat::writeMordaBank (juce::OutputStream&)                 { return -1; }
int MultiTarqaDat::readMordaBank (juce::InputStream&)                   { return -1; }
