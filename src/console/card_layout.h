#pragma once

// The card's layout as the card service's parts share it: ports' channel numbers, block
// size and the directory's block states.

#include <cstdint>

namespace qv::card {

// Channels are port * 16 + slot; numbers past this name no port.
constexpr uint32_t channelLimit = 0x20;
constexpr uint32_t blockBytes = 8192;

// A directory entry's state byte.
constexpr uint32_t stateFree = 0xA0;
constexpr uint32_t stateFirst = 0x51;
constexpr uint32_t stateMiddle = 0x52;
constexpr uint32_t stateLast = 0x53;

} // namespace qv::card
