#pragma once

// The registry of model packages: each package is read once, off the asking thread, and
// every asker gets the same entry at once; an entry says whether its package is still
// loading, ready or failed. Packages load on a thread of their own (request) or on one of
// at most two queue workers (enqueue). The registry joins every thread it started before
// it goes.

#include "model/model_package.h"
#include "platform/events.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class ModelPackages {
public:
    struct Package {
        std::string name;
        std::atomic<int32_t> state{0}; // 0 loading or not started, 1 ready, -1 failed
        std::atomic<bool> started{false};
        // Written by the loading thread before `state` leaves 0; read after it has.
        std::string error;
        std::shared_ptr<ModelAsset> asset;
        AircraftDescription description;
        bool hasDescription = false;
        std::vector<std::string> problems;
        std::string archivePath;
        std::string shadowedFolder;

        // Reads the package, on a loading thread.
        void load(const PackageServices& services);
        // Publishes a state to every waiter.
        void setState(int32_t value);
        // The state once it has left 0, or 0 when `timeout` passed first on the installed
        // clock.
        int32_t wait(std::chrono::nanoseconds timeout);

    private:
        plat::Event settled_{plat::Event::Reset::manual};
    };
    using Entry = std::shared_ptr<Package>;

    explicit ModelPackages(PackageServices services) : services_(std::move(services)) {}
    ~ModelPackages();
    ModelPackages(const ModelPackages&) = delete;
    ModelPackages& operator=(const ModelPackages&) = delete;

    // The entry of that name, its loading started on a thread of its own when new.
    Entry request(const std::string& name);
    // The entry of that name; a new one is queued for the workers.
    Entry enqueue(const std::string& name);
    // Packages queued by enqueue since the start.
    uint64_t fetchedAhead() const;

private:
    Entry entryOf(const std::string& name, bool& made);
    void workerLoop();

    PackageServices services_;
    mutable std::mutex mutex_; // guards everything below; never held while a package is read
    std::map<std::string, Entry> packages_;
    std::deque<Entry> queue_;
    int32_t workers_ = 0;
    uint64_t fetchedAhead_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace qv
