#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

struct StageFrame;
class SceneryReader;

// Gives a stage folder's frame by its name, waiting for its reading; null with the reason
// when the folder cannot be read.
class StageFolderSource {
public:
    virtual ~StageFolderSource() = default;
    virtual std::shared_ptr<const StageFrame> stageOf(const std::string& folder, std::string& reason) = 0;
};

// The one registry through which stage folders are read: a folder is read at most once at
// a time, on a reader thread of its own, and its frame is shared by every asker for as long
// as one of them holds it. A failed folder is forgotten once its reason was taken.
class StageFolders : public StageFolderSource {
public:
    // One folder's reading, shared by the registry, the askers and the reader thread.
    struct Reading {
        std::mutex lock;
        std::condition_variable signal;
        bool done = false;
        std::shared_ptr<const StageFrame> frame;
        std::string reason;
    };

    // Scenery packages are read through `models` when one is given; it must outlive every reading.
    explicit StageFolders(const SceneryReader* models = nullptr) : models_(models) {}
    // Waits for the readings under way: a reader uses the scenery packages and the log, so it
    // must not outlive the registry that started it.
    ~StageFolders() override;
    StageFolders(const StageFolders&) = delete;
    StageFolders& operator=(const StageFolders&) = delete;

    // Guards both maps; held only for lookups and updates, never while reading or waiting.
    std::mutex& lock() { return lock_; }
    // The folder's finished frame while someone holds it; a dead entry is dropped. Lock held.
    std::shared_ptr<const StageFrame> find(const std::string& folder);
    // The folder's reading, started on a reader thread when none is under way. Lock held.
    std::shared_ptr<Reading> start(const std::string& folder);
    // Takes a done reading's result: the folder's live frame (this one, or one registered
    // meanwhile), or null with the reason; null with no reason when another asker took the
    // frame and every holder has let it go since.
    std::shared_ptr<const StageFrame> takeResult(const std::string& folder, const std::shared_ptr<Reading>& reading,
                                                 std::string* reason);
    // The folder's frame, waiting for its reading; null with the reason when it failed.
    std::shared_ptr<const StageFrame> readStageFrameFile(const std::string& folder, std::string* reason);
    std::shared_ptr<const StageFrame> stageOf(const std::string& folder, std::string& reason) override
    {
        return readStageFrameFile(folder, &reason);
    }
    // The same without waiting: while the folder is being read, null and `pending` set.
    std::shared_ptr<const StageFrame> requestAsync(const std::string& folder, std::string* reason, bool& pending);

private:
    const SceneryReader* models_;
    std::mutex lock_;
    std::map<std::string, std::weak_ptr<const StageFrame>> finished_;
    std::map<std::string, std::shared_ptr<Reading>> readings_;
    // Every reader thread started, with its reading; those done are joined as new ones start.
    std::vector<std::pair<std::thread, std::shared_ptr<Reading>>> readers_;
};

// The floating-point control of the calling thread (rounding, denormals), and setting it.
uint32_t floatControl();
void setFloatControl(uint32_t control);

// The reader thread's body: takes the starter's floating-point control first, reads the
// folder into a new frame, fingerprints its sky, and publishes the frame or the reason.
void readStageFolder(std::shared_ptr<StageFolders::Reading> reading, const std::string& folder, uint32_t control,
                     const SceneryReader* models);

} // namespace qv
