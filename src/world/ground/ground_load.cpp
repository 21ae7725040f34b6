#include "world/ground/ground_load.h"

#include <exception>
#include <memory>

namespace qv {

void answerGroundLoad(GroundLoadAnswer& answer, bool quick)
{
    if (!answer.given.exchange(true))
        answer.promise.set_value(quick);
}

GroundLoadTask groundLoadStart(const GroundLoadParams& params, const std::atomic<bool>* cancel, GroundLoadFunction load)
{
    auto answer = std::make_shared<GroundLoadAnswer>();
    std::future<bool> early = answer->promise.get_future();
    GroundLoadTask task;
    task.build = std::async(std::launch::async, [params, cancel, load = std::move(load), answer] {
        GroundBuild build;
        try {
            build = load(params, cancel, *answer);
        } catch (const std::exception& e) {
            build = GroundBuild();
            build.error = std::string("the ground load failed: ") + e.what();
        } catch (...) {
            build = GroundBuild();
            build.error = "the ground load failed";
        }
        // A load that never answered has built: the frame waiting for the answer goes on.
        answerGroundLoad(*answer, false);
        return build;
    });
    task.quick = early.get();
    if (task.quick)
        task.build.wait();
    return task;
}

} // namespace qv
