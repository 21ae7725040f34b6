#pragma once
// The draws and dispatches a device was given, each with a snapshot of the whole state
// bound when it was made, kept for tests and for a later executor. The list is bounded:
// past its limit the oldest records go, and are counted.

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace qv::plat::gfx {

enum class WorkKind : uint8_t {
    Draw,
    DrawIndexed,
    DrawInstanced,
    DrawIndexedInstanced,
    DrawInstancedIndirect,
    DrawIndexedInstancedIndirect,
    Dispatch,
    DispatchIndirect,
};

// The numbers of one draw or dispatch, as it was asked for.
struct WorkArgs {
    WorkKind kind = WorkKind::Draw;
    uint32_t vertexCount = 0; // vertices, or indices of an indexed draw
    uint32_t instanceCount = 1;
    uint32_t startVertex = 0; // first vertex, or first index of an indexed draw
    int32_t baseVertex = 0;
    uint32_t startInstance = 0;
    uint32_t groups[3] = {};
    uint64_t argumentOffset = 0; // into the argument buffer of an indirect call

    bool indirect() const
    {
        return kind == WorkKind::DrawInstancedIndirect || kind == WorkKind::DrawIndexedInstancedIndirect ||
               kind == WorkKind::DispatchIndirect;
    }
    bool dispatch() const { return kind == WorkKind::Dispatch || kind == WorkKind::DispatchIndirect; }
};

template <class Snapshot>
struct WorkRecord {
    WorkArgs args;
    Snapshot state;
};

template <class Snapshot>
class Recorder {
public:
    explicit Recorder(size_t limit = 65536) : limit_(limit) {}

    void record(const WorkArgs& args, Snapshot state)
    {
        std::lock_guard hold(lock_);
        if (records_.size() >= limit_) {
            records_.pop_front();
            ++dropped_;
        }
        records_.push_back({args, std::move(state)});
        ++total_;
    }
    // Hands over the records kept so far and forgets them.
    std::vector<WorkRecord<Snapshot>> take()
    {
        std::lock_guard hold(lock_);
        std::vector<WorkRecord<Snapshot>> out(std::make_move_iterator(records_.begin()),
                                              std::make_move_iterator(records_.end()));
        records_.clear();
        return out;
    }
    // Forgets the records a test picks, counting them as dropped.
    template <class Pick>
    void forgetIf(Pick pick)
    {
        std::lock_guard hold(lock_);
        const size_t before = records_.size();
        std::erase_if(records_, [&](const WorkRecord<Snapshot>& r) { return pick(r); });
        dropped_ += before - records_.size();
    }
    void setLimit(size_t limit)
    {
        std::lock_guard hold(lock_);
        limit_ = limit;
        while (records_.size() > limit_) {
            records_.pop_front();
            ++dropped_;
        }
    }
    size_t limit() const
    {
        std::lock_guard hold(lock_);
        return limit_;
    }
    size_t size() const
    {
        std::lock_guard hold(lock_);
        return records_.size();
    }
    uint64_t total() const
    {
        std::lock_guard hold(lock_);
        return total_;
    }
    uint64_t dropped() const
    {
        std::lock_guard hold(lock_);
        return dropped_;
    }

private:
    mutable std::mutex lock_;
    size_t limit_;
    std::deque<WorkRecord<Snapshot>> records_;
    uint64_t total_ = 0;
    uint64_t dropped_ = 0;
};

} // namespace qv::plat::gfx
