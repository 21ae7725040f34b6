#include "app/recordings/poses_log.h"

#include "platform/log.h"
#include "render/image/picture_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

namespace qv {

namespace {

constexpr int32_t mostPoses = 16;
constexpr uint64_t digestStart = 1469598103934665603ull;
constexpr uint64_t fnvPrime = 1099511628211ull;
constexpr uint32_t gridColumns = 16;
constexpr uint32_t gridRows = 10;

} // namespace

int32_t posesAsked(const std::string& text)
{
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(n, 0, mostPoses));
}

std::vector<double> scheduledPoseTimes(uint64_t vblank, int32_t n)
{
    std::vector<double> times;
    const double f = static_cast<double>(vblank);
    for (int32_t i = 2; i <= n; ++i)
        times.push_back(f - 1.0 + static_cast<double>(i) / (n + 1));
    if (n > 0)
        times.push_back(f);
    return times;
}

uint64_t pictureDigest(const std::vector<uint32_t>& pixels)
{
    uint64_t digest = digestStart;
    for (uint32_t pixel : pixels) {
        digest ^= pixel & 0xFFFFFFu;
        digest *= fnvPrime;
    }
    return digest;
}

std::string brightnessGrid(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    if (width < gridColumns || height < gridRows || pixels.size() < static_cast<size_t>(width) * height)
        return {};
    std::string grid;
    for (uint32_t r = 0; r < gridRows; ++r) {
        const uint64_t top = static_cast<uint64_t>(height) * r / gridRows;
        const uint64_t bottom = static_cast<uint64_t>(height) * (r + 1) / gridRows;
        for (uint32_t c = 0; c < gridColumns; ++c) {
            const uint64_t left = static_cast<uint64_t>(width) * c / gridColumns;
            const uint64_t right = static_cast<uint64_t>(width) * (c + 1) / gridColumns;
            uint64_t sum = 0;
            uint64_t count = 0;
            for (uint64_t y = top; y < bottom; ++y) {
                for (uint64_t x = left; x < right; ++x) {
                    const uint32_t p = pixels[y * width + x];
                    sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                    ++count;
                }
            }
            const uint64_t mean = count ? (sum + 3 * count / 2) / (3 * count) : 0;
            char cell[3];
            std::snprintf(cell, sizeof cell, "%02x", static_cast<unsigned>(mean));
            grid += cell;
        }
    }
    return grid;
}

bool poseDumpRange(const std::string& text, uint64_t& first, uint64_t& last)
{
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (std::sscanf(text.c_str(), "%llu:%llu", &a, &b) != 2)
        return false;
    first = a;
    last = b;
    return true;
}

std::string logFolder(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

PosesLog::~PosesLog()
{
    if (file_)
        std::fclose(file_);
}

void PosesLog::write(const std::string& path, const std::string& dumpRange, const PosePicture& picture, uint64_t vblank,
                     int32_t index, double worldTime)
{
    if (path.empty())
        return;
    const uint64_t digest = picture.ok ? pictureDigest(picture.pixels) : 0;
    uint64_t first = 0;
    uint64_t last = 0;
    if (picture.ok && poseDumpRange(dumpRange, first, last) && first <= vblank && vblank <= last) {
        char name[64];
        std::snprintf(name, sizeof name, "pose_f%06llu_%d.bmp", static_cast<unsigned long long>(vblank), index);
        std::string reason;
        if (!writePicture(logFolder(path) + name, picture.pixels, picture.width, picture.height, 24, reason))
            logLine("poses", "%s", reason.c_str());
    }
    std::lock_guard guard(lock_);
    if (path != openedPath_) {
        if (file_)
            std::fclose(file_);
        // A log that cannot be opened stays silent until another path is named.
        file_ = std::fopen(path.c_str(), "wb");
        openedPath_ = path;
    }
    if (!file_)
        return;
    const std::string grid = picture.ok && picture.width > 15 && picture.height > 9
                                 ? brightnessGrid(picture.pixels, picture.width, picture.height)
                                 : std::string();
    std::fprintf(file_, "%llu %d %.6f %016llx %ux%u %s\n", static_cast<unsigned long long>(vblank), index, worldTime,
                 static_cast<unsigned long long>(digest), picture.width, picture.height, grid.c_str());
    std::fflush(file_);
}

} // namespace qv
