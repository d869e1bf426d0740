#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** One entry of a firmware container's index section: the unit it is made
    for and the items of the container it uses. */
struct ContainerEntry
{
    std::string unitName;   // the 16-byte field up to its first NUL
    std::vector<std::pair<juce::uint32, juce::uint32>> itemPairs;   // second 0xFFFFFFFF for none
};

/** The 4 bytes appended to an entry before its digest is finished. */
extern const juce::uint8 containerCheckValue[4];

constexpr int containerHeaderBytes = 72;
constexpr int containerSectionHeaderBytes = 16;
constexpr int containerEntryFixedBytes = 92;   // an entry without item pairs

/** Larger inputs are refused before they are read. */
constexpr juce::int64 maxContainerBytes = 1024LL * 1024 * 1024;

/** Checks a firmware container of the Mordatrone line ("firmware" and
    "system" files) and returns its entries whose digest holds, in file
    order. Fails for a stream of unknown length, shorter than 100 bytes or
    beyond maxContainerBytes, a wrong length or byte sum, section offsets or
    counts that point outside their section, an entry whose size does not
    match its item count, or when no entry's digest holds; whyNot (when
    given) then says what was wrong. The stream is released on return. */
std::optional<std::vector<ContainerEntry>> readFirmwareContainer (std::shared_ptr<juce::InputStream> stream,
                                                                  juce::String* whyNot = nullptr);
