#pragma once

// The depth dump's picture and answer, and the answer of the depth at one pixel: what the
// reversed depth read back from a plane says of distance, position and the step it tells apart.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A picture of the depth: near things white, things 10^7 units away dark grey, no depth black.
struct DepthImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows from the top
    uint64_t count = 0;           // texels that hold a depth
    double nearest = 1e300;       // the least view z
    double farthest = 0.0;        // the greatest view z
};

// Makes the picture from 32-bit float depth texels read at the row pitch in bytes.
DepthImage depthImage(const void* texels, size_t rowPitch, uint32_t width, uint32_t height);

// "wrote PATH (WxH, ...)" or "cannot write ..." with what the picture holds.
std::string depthDumpReport(const DepthImage& image, const std::string& path, bool written, uint32_t width,
                            uint32_t height, double metresPerUnit);

// What the resolve that held a pixel's depth knew of its camera and projection.
struct DepthCamera {
    double focal = 0.0; // in target pixels; 0 when the projection is not known
    double centreX = 0.0;
    double centreY = 0.0;
    double metresPerUnit = 0.0;
    float known = 0.0f; // above 0.5 when the camera is known
    double position[3] = {};
    double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // the camera's three axes in the world
};

// "depth at X,Y (target TX,TY): ..." with its line feed.
std::string depthAtPointReport(float x, float y, uint32_t targetX, uint32_t targetY, float depth,
                               const DepthCamera& camera);

} // namespace qv
