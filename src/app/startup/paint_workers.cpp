#include "app/startup/paint_workers.h"

#include <system_error>

namespace qv {

PaintWorkers::~PaintWorkers()
{
    for (auto& [thread, paint] : threads_)
        thread.join();
}

void PaintWorkers::start(const std::shared_ptr<ModelPaint>& paint, std::function<bool()> make, const std::string& what)
{
    for (auto at = threads_.begin(); at != threads_.end();) {
        if (at->second->state.load() != 0) {
            at->first.join();
            at = threads_.erase(at);
        } else {
            ++at;
        }
    }
    try {
        threads_.emplace_back(std::thread([paint, make = std::move(make)] { paint->state.store(make() ? 1 : -1); }),
                              paint);
    } catch (const std::system_error& error) {
        // A paint whose thread cannot start is not made, rather than being made for ever.
        paint->message = what + " could not start: " + error.what();
        paint->state.store(-1);
    }
}

} // namespace qv
