#pragma once

// Entries the backend's frame code notes while a frame is drawn, held pending until the
// next drawn frame commits them, each under the FNV-1a key of its eight words.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

struct FrameEntries {
    using Entry = std::array<uint32_t, 8>;

    static uint64_t keyOf(const Entry& entry);
    // Moves the pending entries into the map by their keys; nothing when none are pending.
    void commit();

    std::vector<Entry> pending;
    std::unordered_map<uint64_t, Entry> committed;
    uint64_t newKeys = 0; // commits of a key the map did not hold
    uint64_t commits = 0;
};

// The records the frame builder queues for the pictures it builds, each under the marker of
// the frame it built; the frame opened for a picture of its own labels the newest.
struct PictureRecords {
    struct Record {
        uint64_t marker = 0;
        uint64_t picture = 0; // the picture's frame id; 0 until labelled
    };

    // Gives the newest record the picture id when the frame drawn is the frame last built
    // and the record was queued for it.
    void label(uint64_t picture);

    std::vector<Record> records; // oldest first
    uint64_t built = 0;          // the marker of the frame last built
    uint64_t drawn = 0;          // the marker of the frame being drawn
};

} // namespace qv
