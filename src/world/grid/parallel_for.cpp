#include "world/grid/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

namespace {

constexpr size_t kMostWorkers = 16;

// The started threads, joined when the set goes whatever way it goes, so that a thread that
// cannot be started never leaves the others running (a joinable thread's destruction would
// end the program).
class JoinedThreads {
public:
    ~JoinedThreads()
    {
        for (std::thread& thread : threads_)
            thread.join();
    }
    template <typename Body>
    void start(Body&& body)
    {
        threads_.reserve(kMostWorkers);
        threads_.emplace_back(std::forward<Body>(body));
    }

private:
    std::vector<std::thread> threads_;
};

} // namespace

unsigned hardwareThreads()
{
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void parallelFor(size_t count, const std::function<void(size_t)>& job, unsigned threads)
{
    if (count == 0)
        return;
    const size_t workers = std::max<size_t>(1, std::min({count, kMostWorkers, size_t(threads)}));
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next.store(count);
            }
        }
    };
    {
        JoinedThreads running;
        for (size_t t = 0; t < workers; ++t)
            running.start(work);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qv
