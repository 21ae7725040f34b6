#include "render/present/frame_pass_list.h"

#include <algorithm>

namespace qv {

void FramePassList::begin()
{
    passes_.clear();
    open_.clear();
    lastClosed_ = SIZE_MAX;
}

void FramePassList::open(const char* name, const Tally& now)
{
    Open entry;
    entry.at = now;
    // A pass run again straight after itself goes on as one entry.
    if (!passes_.empty() && lastClosed_ + 1 == passes_.size() && passes_.back().name == name) {
        entry.index = lastClosed_;
        ++passes_.back().runs;
    } else {
        entry.index = passes_.size();
        passes_.push_back(Pass{name, 0, 0, 1});
    }
    open_.push_back(entry);
    lastClosed_ = SIZE_MAX;
}

void FramePassList::close(const Tally& now)
{
    if (open_.empty())
        return;
    const Open done = open_.back();
    open_.pop_back();
    const uint64_t draws = now.draws >= done.at.draws ? now.draws - done.at.draws : 0;
    const uint64_t refused = now.refused >= done.at.refused ? now.refused - done.at.refused : 0;
    Pass& pass = passes_[done.index];
    pass.draws += draws - std::min(draws, done.inner.draws);
    pass.refused += refused - std::min(refused, done.inner.refused);
    if (!open_.empty()) {
        open_.back().inner.draws += draws;
        open_.back().inner.refused += refused;
    }
    lastClosed_ = done.index;
}

void FramePassList::carve(const char* name, uint64_t draws, uint64_t refused, bool apart)
{
    if (lastClosed_ >= passes_.size())
        return;
    Pass& outer = passes_[lastClosed_];
    if (!apart) {
        draws = std::min(draws, outer.draws);
        refused = std::min(refused, outer.refused);
        outer.draws -= draws;
        outer.refused -= refused;
    }
    // The carved pass stands after the one it ran in; the next open does not continue it.
    const size_t kept = lastClosed_;
    passes_.push_back(Pass{name, draws, refused, 1});
    lastClosed_ = kept;
}

namespace {

std::string draws(uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " draw" : " draws");
}

} // namespace

std::string FramePassList::line() const
{
    if (passes_.empty())
        return "passes: none this frame";
    std::string text = "passes:";
    std::string refusedIn;
    uint64_t refused = 0;
    for (size_t i = 0; i < passes_.size(); ++i) {
        const Pass& pass = passes_[i];
        text += (i == 0 ? " " : ", ") + pass.name + " " + draws(pass.draws);
        if (pass.runs > 1)
            text += " in " + std::to_string(pass.runs) + " runs";
        if (pass.refused != 0) {
            refused += pass.refused;
            refusedIn += (refusedIn.empty() ? "" : ", ") + pass.name + " " + std::to_string(pass.refused);
        }
    }
    text += refused == 0 ? "; none refused" : "; " + std::to_string(refused) + " refused (" + refusedIn + ")";
    return text;
}

} // namespace qv
