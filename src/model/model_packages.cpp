#include "model/model_packages.h"

#include "platform/log.h"

#include <algorithm>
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
        logLine("models", "the package %s did not load: %s", name.c_str(), error.c_str());
        setState(-1);
        return;
    }
    if (!package.problems.empty())
        logLine("models", "the package %s: %s%s", name.c_str(), package.problems.front().c_str(),
                package.problems.size() > 1
                    ? (" (" + std::to_string(package.problems.size()) + " problems in all)").c_str()
                    : "");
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
    std::map<uint64_t, std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        asked_.clear();
        queue_.clear();
        threads.swap(threads_);
    }
    for (auto& [id, thread] : threads)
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

bool ModelPackages::startLoader(std::string& failure)
{
    // An ended loader has let go of the mutex for good, so it is joined here at once.
    for (uint64_t id : ended_) {
        const auto found = threads_.find(id);
        if (found != threads_.end()) {
            found->second.join();
            threads_.erase(found);
        }
    }
    ended_.clear();
    if (workers_ >= kMostPackageWorkers)
        return true;
    const uint64_t id = nextThread_++;
    try {
        threads_.emplace(id, std::thread([this, id] { workerLoop(id); }));
    } catch (const std::system_error& e) {
        failure = e.what();
        return false;
    }
    ++workers_;
    return true;
}

void ModelPackages::strand(const Entry& entry, const std::string& failure)
{
    logLine("models", "a package loader cannot start: %s", failure.c_str());
    bool expected = false;
    if (entry->started.compare_exchange_strong(expected, true)) {
        entry->error = "no loading thread can start: " + failure;
        entry->setState(-1);
    }
}

ModelPackages::Entry ModelPackages::request(const std::string& name)
{
    Entry entry;
    std::string failure;
    bool stranded = false;
    {
        std::lock_guard lock(mutex_);
        bool made = false;
        entry = entryOf(name, made);
        if (entry->started.load())
            return entry;
        // Asked for now: ahead of whatever was fetched ahead.
        const auto ahead = std::find(queue_.begin(), queue_.end(), entry);
        if (ahead != queue_.end())
            queue_.erase(ahead);
        if (std::find(asked_.begin(), asked_.end(), entry) == asked_.end())
            asked_.push_back(entry);
        if (!startLoader(failure) && workers_ == 0) {
            // With no loader running the entry would wait in the queue for ever.
            asked_.erase(std::find(asked_.begin(), asked_.end(), entry));
            stranded = true;
        }
    }
    if (stranded)
        strand(entry, failure);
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
        if (!startLoader(failure) && workers_ == 0) {
            queue_.pop_back();
            stranded = true;
        }
    }
    if (stranded)
        strand(entry, failure);
    return entry;
}

uint64_t ModelPackages::fetchedAhead() const
{
    std::lock_guard lock(mutex_);
    return fetchedAhead_;
}

std::vector<ModelPackages::Entry> ModelPackages::ready() const
{
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    for (const auto& [name, entry] : packages_)
        if (entry->state.load() > 0)
            entries.push_back(entry);
    return entries;
}

void ModelPackages::workerLoop(uint64_t id)
{
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || (asked_.empty() && queue_.empty())) {
                --workers_;
                ended_.push_back(id);
                return;
            }
            std::deque<Entry>& from = asked_.empty() ? queue_ : asked_;
            entry = std::move(from.front());
            from.pop_front();
        }
        bool expected = false;
        if (entry->started.compare_exchange_strong(expected, true))
            entry->load(services_);
    }
}

} // namespace qv
