#include "platform/gfx/late_pictures.h"

#include <algorithm>

namespace qv::plat::gfx {

size_t latePicturesToGive(const std::vector<bool>& done, size_t among, size_t left)
{
    among = std::min(among, done.size());
    size_t count = 0;
    for (size_t i = 0; i < among; ++i)
        if (done[i])
            count = i + 1;
    if (done.size() > left)
        count = std::max(count, std::min(among, done.size() - left));
    return count;
}

size_t LatePictures::take(uint64_t& ticket)
{
    std::lock_guard hold(lock_);
    size_t slot = 0;
    while (std::any_of(pending_.begin(), pending_.end(), [&](const Entry& e) { return e.slot == slot; }))
        ++slot;
    ticket = nextTicket_++;
    pending_.push_back({slot, ticket, false});
    return slot;
}

void LatePictures::done(uint64_t ticket)
{
    {
        std::lock_guard hold(lock_);
        for (Entry& e : pending_)
            if (e.ticket == ticket)
                e.done = true;
    }
    changed_.notify_all();
}

int LatePictures::give(size_t among, size_t left)
{
    std::unique_lock hold(lock_);
    std::vector<bool> done;
    for (const Entry& e : pending_)
        done.push_back(e.done);
    const size_t count = latePicturesToGive(done, among, left);
    if (count == 0)
        return -1;
    const uint64_t ticket = pending_[count - 1].ticket;
    changed_.wait(hold, [&] {
        return std::any_of(pending_.begin(), pending_.end(),
                           [&](const Entry& e) { return e.ticket == ticket && e.done; });
    });
    const int slot = int(pending_[count - 1].slot);
    pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(count));
    return slot;
}

size_t LatePictures::pending()
{
    std::lock_guard hold(lock_);
    return pending_.size();
}

void LatePictures::clear()
{
    std::lock_guard hold(lock_);
    pending_.clear();
}

} // namespace qv::plat::gfx
