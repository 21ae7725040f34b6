#include "model/model_packages.h"

#include "platform/log.h"

#include <system_error>

namespace qv {

namespace {

constexpr int32_t kMostPackageWorkers = 2;

} // namespace

void ModelPackages::Package::load(const PackageServices& services)
{
    ModelPackage package;
    std::string reason;
    if (!readModelPackage(name, package, &reason, true, services)) {
        error = reason.empty() ? "cannot read it" : reason;
        setState(-1);
        return;
    }
    description = std::move(package.description);
    hasDescription = true;
    asset = std::move(package.asset);
    problems = std::move(package.problems);
    archivePath = std::move(package.archivePath);
    shadowedFolder = std::move(package.shadowedFolder);
    setState(1);
}

void ModelPackages::Package::setState(int32_t value)
{
    state.exchange(value);
    settled_.set();
}

int32_t ModelPackages::Package::wait(std::chrono::nanoseconds timeout)
{
    settled_.wait(timeout.count());
    return state.load();
}

ModelPackages::~ModelPackages()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        threads.swap(threads_);
    }
    for (std::thread& thread : threads)
        thread.join();
}

ModelPackages::Entry ModelPackages::entryOf(const std::string& name, bool& made)
{
    Entry& entry = packages_[name];
    made = !entry;
    if (made) {
        entry = std::make_shared<Package>();
        entry->name = name;
    }
    return entry;
}

ModelPackages::Entry ModelPackages::request(const std::string& name)
{
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        bool made = false;
        entry = entryOf(name, made);
    }
    bool expected = false;
    if (!entry->started.compare_exchange_strong(expected, true))
        return entry;
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        try {
            threads_.emplace_back([entry, this] { entry->load(services_); });
        } catch (const std::system_error& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        // A package whose thread cannot start fails at once, so no asker waits for it.
        entry->error = "its loading thread cannot start: " + failure;
        entry->setState(-1);
        logLine("models", "package %s: %s", name.c_str(), entry->error.c_str());
    }
    return entry;
}

ModelPackages::Entry ModelPackages::enqueue(const std::string& name)
{
    Entry entry;
    std::string failure;
    bool stranded = false;
    {
        std::lock_guard lock(mutex_);
        bool made = false;
        entry = entryOf(name, made);
        if (!made)
            return entry;
        queue_.push_back(entry);
        ++fetchedAhead_;
        if (workers_ >= kMostPackageWorkers)
            return entry;
        try {
            threads_.emplace_back([this] { workerLoop(); });
            ++workers_;
        } catch (const std::system_error& e) {
            failure = e.what();
            // With no worker running the entry would wait in the queue for ever.
            stranded = workers_ == 0;
            if (stranded)
                queue_.pop_back();
        }
    }
    if (failure.empty())
        return entry;
    logLine("models", "a package worker cannot start: %s", failure.c_str());
    bool expected = false;
    if (stranded && entry->started.compare_exchange_strong(expected, true)) {
        entry->error = "no worker thread can start: " + failure;
        entry->setState(-1);
    }
    return entry;
}

uint64_t ModelPackages::fetchedAhead() const
{
    std::lock_guard lock(mutex_);
    return fetchedAhead_;
}

void ModelPackages::workerLoop()
{
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || queue_.empty()) {
                --workers_;
                return;
            }
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        bool expected = false;
        if (entry->started.compare_exchange_strong(expected, true))
            entry->load(services_);
    }
}

} // namespace qv
