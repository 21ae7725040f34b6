#pragma once

// The smaller named parts of a frame's CPU time (the HUD's shapes, say): scoped timers add
// milliseconds under a name, once a frame the frame's times are folded into sums, and the
// report tells each part's mean a frame since it was last read, clearing the sums.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class NamedTimes {
public:
    struct Entry {
        const char* name = nullptr; // a constant text that outlives the list
        double frameMs = 0.0;
        double summedMs = 0.0; // since the last read
    };

    // Adds to the entry of that name (the same pointer, else the same text); a new name is
    // appended in the order names first come.
    void add(const char* name, double ms);
    // Once a frame: each frame time goes into its sum; counts a frame when there is an entry.
    void fold();
    // "cpu, what those parts are made of, ..." with each part's mean a frame, ending in a
    // line feed; empty, changing nothing, with no entry or no frame folded since the last
    // read. Reading clears the sums and the frame count.
    std::string report(const std::string& prefix);
    // Forgets every name.
    void clear();

    const std::vector<Entry>& entries() const { return entries_; }
    uint64_t framesFolded() const { return frames_; }

private:
    std::vector<Entry> entries_;
    uint64_t frames_ = 0;
};

} // namespace qv
