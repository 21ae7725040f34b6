#pragma once

// Where each resolve of a world's depth went: the console rectangle the world covered, the
// plane that took it and how console pixels land on that plane's pixels. The depth probe
// and the depth dump of `renderer info` read them, newest first.

#include "render/pass_prep/view_rows.h"
#include "render/reports/depth_pictures.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct DisplayMap;

struct ResolveRecord {
    int32_t rect[4] = {};  // x0, y0, x1, y1 in console video memory, x1 and y1 exclusive
    uint32_t plane = 0;    // 0 the main plane, 1 and 2 the wide picture's planes
    int32_t picture = -1;  // the picture slot whose plane it went into; -1 the backend's own
    double origin[2] = {}; // console x, y at plane pixel 0
    double scale[2] = {1.0, 1.0};
    DepthCamera camera; // what the resolve knew of the view
};

class ResolveRecords {
public:
    static constexpr size_t kKept = 8;

    // The resolve's record, the oldest let go once eight are kept; `area` is the last
    // resolve's rectangle in plane pixels.
    void note(const ResolveRecord& record, const std::array<float, 4>& area);
    // The newest record whose rectangle holds the rectangle, or none.
    const ResolveRecord* resolveRecordFor(const int32_t rect[4]) const;
    // The newest record holding console pixel (x, y) of video memory, else for a pixel in the
    // margins of a wide picture on display (`shown`, its rectangle) the one that holds the
    // display; px and py the pixel it is read at. None when no record holds it.
    const ResolveRecord* atPixel(float x, float y, const int32_t shown[4], int64_t& px, int64_t& py) const;

    // The kept records let go, their planes remade (the count of resolves stays).
    void forget() { count_ = 0; }

    bool any() const { return count_ > 0; }
    uint64_t resolves() const { return resolves_; }
    const ResolveRecord& last() const { return ring_[(next_ + kKept - 1) % kKept]; }
    const std::array<float, 4>& lastArea() const { return lastArea_; }

private:
    std::array<ResolveRecord, kKept> ring_{};
    size_t next_ = 0;
    size_t count_ = 0;
    uint64_t resolves_ = 0;
    std::array<float, 4> lastArea_{};
};

// The record of a resolve over `rect` (console pixels) through the frame's map into the
// plane of picture slot `picture` (-1 the backend's own), with the view rows it drew with;
// the focal length is kept only when the camera had a lens, and `placed` tells whether the
// camera's position was known.
ResolveRecord depthResolveRecord(const DisplayMap& map, const int32_t rect[4], int32_t picture, const ViewRows& rows,
                                 bool lens, double metresPerUnit, bool placed);

// The plane pixel of console pixel (x, y) through the record: floor((x + 0.5 - origin) × scale)
// on each axis, in double precision.
void planePixel(const ResolveRecord& record, int64_t x, int64_t y, int64_t& planeX, int64_t& planeY);

} // namespace qv
