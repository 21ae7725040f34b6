#pragma once

// Scheduled poses: extra pictures of the world posed at evenly spaced world times in each
// vblank the display does not pace, and their log (one line per picture with a digest and
// a coarse brightness grid, and picture files within a range of vblanks), so that two runs
// can be compared picture by picture.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

// "debug.poses": the text's leading decimal number, held to 0..16.
int32_t posesAsked(const std::string& text);

// The world times of the n scheduled poses of vblank f; the vblank's own picture stands at
// f - 1 + 1/(n + 1) before them.
std::vector<double> scheduledPoseTimes(uint64_t vblank, int32_t n);

// A 64-bit digest of pixels 0x00RRGGBB, row by row.
uint64_t pictureDigest(const std::vector<uint32_t>& pixels);

// 16 x 10 cells of mean brightness, two hexadecimal digits each, bands from the top; empty
// for a picture narrower than 16 or lower than 10 pixels.
std::string brightnessGrid(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height);

// "FIRST:LAST" of "debug.poses_dump"; false when it is not two whole numbers.
bool poseDumpRange(const std::string& text, uint64_t& first, uint64_t& last);

// The folder of the log's path, its last separator included; empty without one.
std::string logFolder(const std::string& path);

struct PosePicture {
    bool ok = false; // read back
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The log file, opened once per path for the whole run; any thread may write it.
class PosesLog {
public:
    PosesLog() = default;
    PosesLog(const PosesLog&) = delete;
    PosesLog& operator=(const PosesLog&) = delete;
    ~PosesLog();

    // Writes the picture's line to the file at path (emptied when the path is new), and,
    // within the dump range, the picture beside the log.
    void write(const std::string& path, const std::string& dumpRange, const PosePicture& picture, uint64_t vblank,
               int32_t index, double worldTime);

private:
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    std::string openedPath_;
};

} // namespace qv
