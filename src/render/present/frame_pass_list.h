#pragma once
// The passes a frame ran, in the order they ran: each with the draws it recorded and the
// draws refused while it ran, read from the backend's own running tallies as each pass opens
// and closes, so that the list says what the frame did and nothing it meant to do. A pass
// opened inside another counts its draws as its own, not the outer one's; a pass counted by
// a tally of its own (the ground's city and forest) is carved out of the pass it ran inside.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class FramePassList {
public:
    // The backend's running tallies at one moment.
    struct Tally {
        uint64_t draws = 0;
        uint64_t refused = 0;
    };
    struct Pass {
        std::string name;
        uint64_t draws = 0;
        uint64_t refused = 0;
        uint32_t runs = 1; // the times it opened this frame, next to itself
    };

    // A new frame: the list emptied.
    void begin();
    // Opens a pass; one of the same name that closed just before goes on.
    void open(const char* name, const Tally& now);
    // Closes the innermost open pass; nothing when none is open.
    void close(const Tally& now);
    // A pass that ran inside the last one closed, counted by its own tally: its draws (and
    // refusals) go from that pass to this one, never more than that pass holds. With `apart`
    // the draws are not the tally's (indirect draws) and nothing is taken from it.
    void carve(const char* name, uint64_t draws, uint64_t refused, bool apart = false);

    const std::vector<Pass>& passes() const { return passes_; }
    bool anyOpen() const { return !open_.empty(); }
    // "passes: sky 2 draws, ground 17 draws, ..., output 1 draw; none refused", or, with
    // refusals, "...; 3 refused (ground 2, models 1)"; "passes: none this frame" when empty.
    std::string line() const;

private:
    struct Open {
        size_t index = 0;
        Tally at;
        Tally inner; // what the passes inside it took
    };
    std::vector<Pass> passes_;
    std::vector<Open> open_;
    size_t lastClosed_ = SIZE_MAX;
};

} // namespace qv
