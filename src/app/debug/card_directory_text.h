#pragma once

// The directory of a memory-card image as the card itself holds it: each save's first
// block with its name, size, chain and checksum, read off the image's directory frames.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Appends the listing of the image's blocks 1 to 15, or "  not formatted" when it does not
// begin with the card's "MC" mark. Any bytes are taken: what lies past the image's end
// reads as zero.
void cardDirectoryText(const std::vector<uint8_t>& image, std::string& out);

// A name read off a card with every control character shown as '?', so that it cannot
// break a reply's lines.
std::string printableCardName(const std::string& name);

} // namespace qv
