#pragma once
#include "render/movie/movie_codec.h"
#include "render/movie/movie_picture.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

struct MoviePack;

// Decodes the wanted film's frames on a thread of its own, up to six ahead of the frame
// the display wants, and keeps at most eight decoded pictures for it to take.
class MovieDecoder {
public:
    static constexpr size_t kMostPictures = 8;
    static constexpr uint32_t kDecodeAhead = 6;

    explicit MovieDecoder(std::unique_ptr<MovieCodec> codec = makeDav1dCodec());
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Starts the thread over these packs once; later calls do nothing.
    void start(const std::vector<MoviePack>* packList);
    bool started() const { return thread_.joinable(); }

    void want(int pack, int frame);
    std::shared_ptr<const MoviePicture> picture(int pack, int frame);
    // Stops asking for any film and lets the pictures go; the next want wakes the thread.
    void rest();

    struct Counts {
        uint64_t decoded = 0;
        uint64_t seeks = 0;
        uint64_t errors = 0;
        uint64_t skipped = 0;
        double msPerFrame = 0.0;
        std::string lastError;
    };
    Counts counts();
    // The frames held now, front to back; for the report and tests.
    std::vector<uint32_t> heldFrames();
    // Returns once the thread has nothing left to do and waits to be asked again.
    void waitUntilIdle();

private:
    void run();
    [[nodiscard]] bool ensureDecoder(std::string* error);
    [[nodiscard]] bool openPack(int pack, std::string* error);
    std::shared_ptr<const MoviePicture> decodeNext();
    std::shared_ptr<const MoviePicture> fail(const std::string& message);
    // Whether the thread has enough pictures for the wanted frame; under the lock.
    bool satisfied() const;
    void waitForWork(std::unique_lock<std::mutex>& hold);
    void closeFile();

    const std::vector<MoviePack>* packs_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable waiting_;
    bool stop_ = false;
    bool waits_ = false;
    int32_t wantedPack_ = -1;
    uint32_t wantedFrame_ = 0;
    std::deque<std::shared_ptr<const MoviePicture>> pictures_;
    uint64_t decoded_ = 0;
    uint64_t seeks_ = 0;
    uint64_t errors_ = 0;
    uint64_t skipped_ = 0;
    double msPerFrame_ = 0.0;
    std::string lastError_;
    std::pair<int32_t, uint32_t> seekedFor_{-1, 0}; // the pack and frame of the latest seek
    // The thread's own.
    std::unique_ptr<MovieCodec> codec_;
    int32_t openPack_ = -1;
    uint32_t nextFrame_ = 0;
    std::FILE* file_ = nullptr;
};

} // namespace qv
