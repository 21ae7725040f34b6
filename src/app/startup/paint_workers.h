#pragma once
// The threads that make paints and livery reads, one a paint: each publishes its paint's
// state last; the threads of published paints are joined as new ones start, and every one
// still running when the owner goes.

#include "app/startup/livery_maps.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

class PaintWorkers {
public:
    PaintWorkers() = default;
    ~PaintWorkers();
    PaintWorkers(const PaintWorkers&) = delete;
    PaintWorkers& operator=(const PaintWorkers&) = delete;

    // Runs make on a thread of its own and stores 1 in the paint's state when it returns
    // true, else -1. A thread that cannot start leaves the paint not made (-1) with what
    // as the start of its message.
    void start(const std::shared_ptr<ModelPaint>& paint, std::function<bool()> make, const std::string& what);

private:
    std::vector<std::pair<std::thread, std::shared_ptr<ModelPaint>>> threads_;
};

} // namespace qv
