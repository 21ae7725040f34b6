#include "render/movie/movie_decoder.h"

#include "formats/zip_reader.h"
#include "render/movie/movie_pack.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

// The longest run of frames without a key frame: before the first, between two, after the last.
uint32_t keyFrameGap(const MoviePack& pack)
{
    uint32_t gap = 0;
    uint32_t previous = 0;
    for (uint32_t key : pack.keyFrames) {
        if (key >= previous)
            gap = std::max(gap, key - previous);
        previous = key;
    }
    const uint32_t frames = pack.frameCount();
    if (frames >= previous)
        gap = std::max(gap, frames - previous);
    return gap;
}

} // namespace

MovieDecoder::MovieDecoder(std::unique_ptr<MovieCodec> codec) : codec_(std::move(codec)) {}

MovieDecoder::~MovieDecoder()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    waiting_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    codec_->close();
    closeFile();
    openPack_ = -1;
}

void MovieDecoder::start(const std::vector<MoviePack>* packList)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (thread_.joinable())
        return;
    packs_ = packList;
    thread_ = std::thread([this] { run(); });
}

void MovieDecoder::want(int pack, int frame)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (wantedPack_ == pack && wantedFrame_ == uint32_t(frame))
        return;
    wantedPack_ = pack;
    wantedFrame_ = uint32_t(frame);
    waits_ = false;
    seekedFor_ = {-1, 0};
    wake_.notify_all();
}

std::shared_ptr<const MoviePicture> MovieDecoder::picture(int pack, int frame)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& picture : pictures_)
        if (picture->pack == pack && picture->frame == uint32_t(frame))
            return picture;
    return nullptr;
}

void MovieDecoder::rest()
{
    std::lock_guard<std::mutex> hold(lock_);
    wantedPack_ = -1;
    seekedFor_ = {-1, 0};
    pictures_.clear();
}

MovieDecoder::Counts MovieDecoder::counts()
{
    std::lock_guard<std::mutex> hold(lock_);
    return Counts{decoded_, seeks_, errors_, skipped_, msPerFrame_, lastError_};
}

std::vector<uint32_t> MovieDecoder::heldFrames()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<uint32_t> frames;
    for (const auto& picture : pictures_)
        frames.push_back(picture->frame);
    return frames;
}

void MovieDecoder::waitUntilIdle()
{
    std::unique_lock<std::mutex> hold(lock_);
    waiting_.wait(hold, [this] { return waits_ || stop_; });
}

bool MovieDecoder::ensureDecoder(std::string* error)
{
    std::string reason;
    if (codec_->open(reason))
        return true;
    return setReason(error, reason);
}

void MovieDecoder::closeFile()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool MovieDecoder::openPack(int pack, std::string* error)
{
    closeFile();
    openPack_ = -1;
    if (!ensureDecoder(error))
        return false;
    file_ = std::fopen((*packs_)[size_t(pack)].path.c_str(), "rb");
    if (file_) {
        openPack_ = pack;
        return true;
    }
    codec_->close();
    closeFile();
    return setReason(error, (*packs_)[size_t(pack)].path + ": cannot open");
}

std::shared_ptr<const MoviePicture> MovieDecoder::fail(const std::string& message)
{
    std::lock_guard<std::mutex> hold(lock_);
    ++errors_;
    lastError_ = message;
    return nullptr;
}

std::shared_ptr<const MoviePicture> MovieDecoder::decodeNext()
{
    const MoviePack& pack = (*packs_)[size_t(openPack_)];
    const uint32_t n = nextFrame_;
    if (n >= pack.frameCount() || n >= pack.frameOffsets.size())
        return nullptr;
    std::vector<uint8_t> data;
    try {
        data.resize(pack.frameSizes[n]);
    } catch (const std::bad_alloc&) {
        data.clear();
    }
    if (data.size() != pack.frameSizes[n] ||
        !readFileRange(file_, int64_t(pack.frameOffsets[n]), data.data(), data.size()))
        return fail("frame " + std::to_string(n) + " cannot be read from " + pack.path);
    auto picture = std::make_shared<MoviePicture>();
    std::string reason;
    if (!codec_->decode(n, data, *picture, reason))
        return fail(reason);
    picture->pack = openPack_;
    picture->frame = n;
    return picture;
}

bool MovieDecoder::satisfied() const
{
    const MoviePack& pack = (*packs_)[size_t(wantedPack_)];
    const uint32_t frames = pack.frameCount();
    const uint32_t w = wantedFrame_;
    if (pictures_.empty())
        return w >= frames;
    const uint32_t front = pictures_.front()->frame;
    const uint32_t back = pictures_.back()->frame;
    if (front <= w + 1 && w <= back)
        return back >= w + kDecodeAhead || back + 1 >= frames;
    return false;
}

void MovieDecoder::waitForWork(std::unique_lock<std::mutex>& hold)
{
    waits_ = true;
    waiting_.notify_all();
    wake_.wait(hold);
}

void MovieDecoder::run()
{
    std::string error;
    if (!ensureDecoder(&error))
        fail(error);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        if (stop_)
            return;
        if (wantedPack_ < 0 || !packs_ || size_t(wantedPack_) >= packs_->size() ||
            (wantedPack_ == openPack_ && satisfied())) {
            waitForWork(hold);
            continue;
        }
        const MoviePack& pack = (*packs_)[size_t(wantedPack_)];
        const uint32_t w = wantedFrame_;
        bool seek = true;
        if (wantedPack_ == openPack_) {
            const bool held = !pictures_.empty() && pictures_.front()->frame <= w && w <= pictures_.back()->frame;
            const bool ahead = uint64_t(nextFrame_) <= uint64_t(w) + 1 && w <= uint64_t(nextFrame_) + keyFrameGap(pack);
            seek = !held && !ahead;
        }
        if (!seek && nextFrame_ >= pack.frameCount()) {
            // Decoding on would only run past the film's end: nothing to do until asked again.
            waitForWork(hold);
            continue;
        }
        if (seek && seekedFor_ == std::make_pair(wantedPack_, w)) {
            // This very ask was sought once and its frames would not decode: seeking again
            // would only fail again, so wait for the next ask.
            waitForWork(hold);
            continue;
        }
        if (seek) {
            pictures_.clear();
            ++seeks_;
            seekedFor_ = {wantedPack_, w};
        }
        const int32_t notedPack = wantedPack_;
        const uint32_t notedFrame = w;
        hold.unlock();

        if (notedPack != openPack_) {
            if (!openPack(notedPack, &error)) {
                hold.lock();
                ++errors_;
                lastError_ = error;
                wantedPack_ = -1;
                continue;
            }
        }
        if (seek) {
            codec_->flush();
            uint32_t start = 0;
            for (uint32_t key : pack.keyFrames) {
                if (key > notedFrame)
                    break;
                start = key;
            }
            nextFrame_ = start;
        }
        const uint32_t k = nextFrame_;
        const auto began = std::chrono::steady_clock::now();
        std::shared_ptr<const MoviePicture> picture = decodeNext();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        nextFrame_ = k + 1;

        hold.lock();
        ++decoded_;
        msPerFrame_ = msPerFrame_ == 0.0 ? ms : 0.9 * msPerFrame_ + 0.1 * ms;
        if (picture && wantedPack_ == notedPack) {
            if (k + 1 >= wantedFrame_) {
                pictures_.push_back(std::move(picture));
                while (!pictures_.empty() && pictures_.front()->frame + 1 < wantedFrame_)
                    pictures_.pop_front();
                while (pictures_.size() > kMostPictures)
                    pictures_.pop_front();
            } else {
                ++skipped_;
            }
        }
    }
}

} // namespace qv
