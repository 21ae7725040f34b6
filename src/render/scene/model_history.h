#pragma once
// The state each placed model had in the last committed frame, for the resolve to give a
// model its previous state: the frame's models are recorded as pending while the frame is
// resolved, and the next frame's composition commits them as the history.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

struct ModelHistory {
    // What the resolve keeps of a placed model; the history treats it as an opaque value.
    struct Entry {
        uint8_t kind = 0; // the identity's top byte
        uint8_t flag = 0;
        std::array<double, 3> position{};
        std::array<uint32_t, 9> values{};
        float extra = 0.0f;
        std::vector<uint32_t> pose;
    };
    // A bucket is the identity's FNV-1a 64-bit hash over its eight bytes, lowest first.
    struct IdentityHash {
        size_t operator()(uint64_t identity) const;
    };

    // The frame's models, in the order the resolve placed them; they become the history at
    // the next commit.
    void record(std::vector<std::pair<uint64_t, Entry>> models);
    // Drops what was recorded; the history stays as the last commit made it.
    void discard();
    // Once a frame, before anything of it is composed: the pending models become the
    // history (an identity recorded twice keeps its first entry), and the identities that
    // were not recorded again are counted as dropped. Nothing when nothing is pending.
    void commit();
    // The model's state in the last committed frame, or null.
    const Entry* find(uint64_t identity) const;

    std::unordered_map<uint64_t, Entry, IdentityHash> history;
    std::vector<std::pair<uint64_t, Entry>> pendingList;
    bool pending = false;
    uint64_t commits = 0;
    uint64_t dropped = 0;
};

} // namespace qv
