#include "world/stage/stage_folders.h"

#include "platform/log.h"
#include "world/stage/stage_frame.h"

#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace qv {

#if defined(__SSE__) || defined(__x86_64__)
uint32_t floatControl()
{
    return _mm_getcsr();
}

void setFloatControl(uint32_t control)
{
    _mm_setcsr(control);
}
#else
uint32_t floatControl()
{
    return uint32_t(std::fegetround());
}

void setFloatControl(uint32_t control)
{
    std::fesetround(int(control));
}
#endif

void readStageFolder(std::shared_ptr<StageFolders::Reading> reading, const std::string& folder, uint32_t control,
                     const SceneryReader* models)
{
    setFloatControl(control);
    auto frame = std::make_shared<StageFrame>();
    std::string reason;
    const bool ok = StageFrame::readStageTxt(folder, *frame, &reason, models);
    if (ok && frame->hasSky)
        frame->sky.hash = SkyRecord::hashOf(frame->sky);
    // Said once a reading: the skipped lines change nothing else the frame tells.
    if (ok && frame->unknownLines > 0)
        logLine("stage", "%s/stage.txt: %s is no directive this build reads, so the line is skipped (%u such lines)",
                folder.c_str(), frame->firstUnknownLine.c_str(), frame->unknownLines);
    if (ok && models)
        for (const StageFrame::Scenery& entry : frame->scenery)
            if (!entry.why.empty())
                logLine("stage", "%s/stage.txt: the scenery %s is left out: %s", folder.c_str(), entry.name.c_str(),
                        entry.why.c_str());
    std::lock_guard<std::mutex> hold(reading->lock);
    if (ok)
        reading->frame = std::move(frame);
    else
        reading->reason = reason.empty() ? "stage reader returned no reason" : reason;
    reading->done = true;
    reading->signal.notify_all();
}

std::shared_ptr<const StageFrame> StageFolders::find(const std::string& folder)
{
    auto found = finished_.find(folder);
    if (found == finished_.end())
        return nullptr;
    auto frame = found->second.lock();
    if (!frame)
        finished_.erase(found);
    return frame;
}

std::shared_ptr<StageFolders::Reading> StageFolders::start(const std::string& folder)
{
    auto found = readings_.find(folder);
    if (found != readings_.end())
        return found->second;
    // A reader whose reading is done has only its last lines left to run.
    std::erase_if(readers_, [](std::pair<std::thread, std::shared_ptr<Reading>>& reader) {
        std::unique_lock<std::mutex> hold(reader.second->lock);
        if (!reader.second->done)
            return false;
        hold.unlock();
        reader.first.join();
        return true;
    });
    auto reading = std::make_shared<Reading>();
    readings_.emplace(folder, reading);
    readers_.emplace_back(std::thread(readStageFolder, reading, folder, floatControl(), models_), reading);
    return reading;
}

StageFolders::~StageFolders()
{
    for (auto& reader : readers_)
        reader.first.join();
}

std::shared_ptr<const StageFrame> StageFolders::takeResult(const std::string& folder,
                                                           const std::shared_ptr<Reading>& reading, std::string* reason)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = readings_.find(folder);
    if (found != readings_.end() && found->second == reading)
        readings_.erase(found);
    // The first taker moves the frame out, so the reader thread, which may still hold the
    // reading for a moment, never keeps a released frame alive.
    std::shared_ptr<const StageFrame> frame;
    std::string why;
    {
        std::lock_guard<std::mutex> holdReading(reading->lock);
        frame = std::move(reading->frame);
        why = reading->reason;
    }
    if (auto live = find(folder))
        return live;
    if (!frame) {
        if (reason)
            *reason = why;
        return nullptr;
    }
    finished_[folder] = frame;
    return frame;
}

std::shared_ptr<const StageFrame> StageFolders::readStageFrameFile(const std::string& folder, std::string* reason)
{
    for (;;) {
        std::shared_ptr<Reading> reading;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (auto frame = find(folder))
                return frame;
            reading = start(folder);
        }
        {
            std::unique_lock<std::mutex> hold(reading->lock);
            reading->signal.wait(hold, [&] { return reading->done; });
        }
        std::string why;
        auto frame = takeResult(folder, reading, &why);
        if (frame || !why.empty()) {
            if (!frame && reason)
                *reason = why;
            return frame;
        }
        // Another asker took this reading's frame and every holder let it go since: read again.
    }
}

std::shared_ptr<const StageFrame> StageFolders::requestAsync(const std::string& folder, std::string* reason,
                                                             bool& pending)
{
    pending = false;
    for (;;) {
        std::shared_ptr<Reading> reading;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (auto frame = find(folder))
                return frame;
            reading = start(folder);
        }
        {
            std::lock_guard<std::mutex> hold(reading->lock);
            if (!reading->done) {
                pending = true;
                if (reason)
                    *reason = folder + " is still being read";
                return nullptr;
            }
        }
        std::string why;
        auto frame = takeResult(folder, reading, &why);
        if (frame || !why.empty()) {
            if (!frame && reason)
                *reason = why;
            return frame;
        }
    }
}

} // namespace qv
