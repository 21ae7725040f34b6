#pragma once
// Which picture a chain shows of those handed to the device and not shown yet: the newest
// whose work is done, or, when more would stay pending than the chain's frame latency lets
// stand, the oldest of those past it once it is done. The older ones go unshown.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qv::plat::gfx {

// Of the pending pictures (oldest first, `done` telling whose work is), how many of the
// oldest go, the last of them shown: the newest done among the first `among`, and at least
// as many of those as leave no more than `left` pending. 0: none goes and none is shown.
size_t latePicturesToGive(const std::vector<bool>& done, size_t among, size_t left);

// The pending pictures of a chain whose pictures are copied into slots of its own, each done
// when the device's work before it is, as the executor says on a thread of its own.
class LatePictures {
public:
    // A slot no pending picture holds, pending from now on; its ticket names it to done().
    size_t take(uint64_t& ticket);
    // The picture of the ticket is done (on any thread); a ticket of a picture dropped meanwhile is let be.
    void done(uint64_t ticket);
    // The slot to show, as latePicturesToGive chooses among the `among` oldest, waiting for
    // the work of the one that has to be; -1 when none is to be shown.
    int give(size_t among, size_t left);
    size_t pending();
    // Drops every pending picture.
    void clear();

private:
    struct Entry {
        size_t slot;
        uint64_t ticket;
        bool done;
    };
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Entry> pending_; // oldest first
    uint64_t nextTicket_ = 1;
};

} // namespace qv::plat::gfx
