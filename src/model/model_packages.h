#pragma once

// The registry of model packages: each package is read once, off the asking thread, and
// every asker gets the same entry at once; an entry says whether its package is still
// loading, ready or failed. Packages load on at most two loader threads fed from two
// queues: the packages asked for now (request) go before those fetched ahead (enqueue). A
// loader ends when the queue runs dry; the next loader started joins the ones that ended,
// and the registry joins the rest before it goes.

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

        // Reads the package on a loading thread, sets its state, asset, description or
        // reason, and wakes its waiters.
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

    // The entry of that name, queued before the packages fetched ahead when not started.
    Entry request(const std::string& name);
    // The entry of that name; a new one is queued for the workers.
    Entry enqueue(const std::string& name);
    // Packages queued by enqueue since the start.
    uint64_t fetchedAhead() const;
    // Every entry that has loaded, in name order.
    std::vector<Entry> ready() const;

private:
    Entry entryOf(const std::string& name, bool& made);
    // Starts a loader when fewer than two run, joining the loaders that have ended; under
    // the mutex. False with the reason when the thread cannot start.
    bool startLoader(std::string& failure);
    // Fails a package no loader will take.
    void strand(const Entry& entry, const std::string& failure);
    void workerLoop(uint64_t id);

    PackageServices services_;
    mutable std::mutex mutex_; // guards everything below; never held while a package is read
    std::map<std::string, Entry> packages_;
    std::deque<Entry> asked_; // taken first
    std::deque<Entry> queue_; // fetched ahead
    int32_t workers_ = 0;
    uint64_t fetchedAhead_ = 0;
    bool stopping_ = false;
    uint64_t nextThread_ = 0;
    std::map<uint64_t, std::thread> threads_;
    std::vector<uint64_t> ended_; // loaders that have returned and wait to be joined
};

} // namespace qv
