#pragma once

// The frame's console draw batches listed one line each, with their routing and the world
// they belong to, from a first batch on, a count of them at most.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ConsoleBatch;
struct ConsoleVertex;

struct BatchListing {
    const std::vector<ConsoleBatch>* batches = nullptr;
    const std::vector<ConsoleVertex>* vertices = nullptr;
    // One character a batch: p picture, s the world's own target, o the picture's while the
    // world is in its own, b both, . not drawn; a batch past its end prints "?".
    std::string routes;
    uint32_t worldEnd = 0; // the order after which the world ends
    int32_t world[4] = {}; // the world's rectangle, x0, y0, x1, y1
    bool depth = false;    // modern.depth
};

// The header line, then batches first to first + count - 1 that exist.
std::string batchListing(const BatchListing& frame, unsigned first, unsigned count);

} // namespace qv
