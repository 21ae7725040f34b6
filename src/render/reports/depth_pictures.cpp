#include "render/reports/depth_pictures.h"

#include "base/format_text.h"
#include "render/reports/depth_status.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

DepthImage depthImage(const void* texels, size_t rowPitch, uint32_t width, uint32_t height)
{
    DepthImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height, 0xFF000000u);
    const auto* rows = static_cast<const uint8_t*>(texels);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            float d = 0.0f;
            std::memcpy(&d, rows + size_t(y) * rowPitch + size_t(x) * sizeof d, sizeof d);
            if (!(d > 0.0f))
                continue;
            const double z = kDepthNear / double(d);
            ++image.count;
            image.nearest = std::min(image.nearest, z);
            image.farthest = std::max(image.farthest, z);
            const double level = std::clamp(std::log10(std::max(1.0, z)) / 7.0, 0.0, 1.0);
            const auto g = uint32_t(255 - int(std::floor(level * 230.0)));
            image.pixels[size_t(y) * width + x] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    return image;
}

std::string depthDumpReport(const DepthImage& image, const std::string& path, bool written, uint32_t width,
                            uint32_t height, double metresPerUnit)
{
    const char* word = written ? "wrote" : "cannot write";
    if (image.count == 0)
        return strprintf("%s %s (%ux%u); no pixel holds a depth\n", word, path.c_str(), width, height);
    std::string text = strprintf("%s %s (%ux%u, the rectangle last drawn); %llu pixels hold a depth, view z "
                                 "%.3f..%.1f units",
                                 word, path.c_str(), width, height, static_cast<unsigned long long>(image.count),
                                 image.nearest, image.farthest);
    if (metresPerUnit > 0.0)
        text += strprintf(" (%.1f m..%.2f km)", image.nearest * metresPerUnit, image.farthest * metresPerUnit / 1000.0);
    return text +
           strprintf("; the buffer tells surfaces apart to %.3g units at the far end\n", depthStepAt(image.farthest));
}

std::string depthAtPointReport(float x, float y, uint32_t targetX, uint32_t targetY, float depth,
                               const DepthCamera& camera)
{
    if (!(depth > 0.0f))
        return strprintf("depth at %.1f,%.1f (target %u,%u): nothing drawn (0)\n", x, y, targetX, targetY);
    double z = kDepthNear / double(depth);
    bool projection = camera.focal > 0.0;
    double viewX = 0.0;
    double viewY = 0.0;
    if (!std::isfinite(z)) {
        z = 0.0;
        projection = false;
    } else if (projection) {
        viewX = (targetX + 0.5 - camera.centreX) * z / camera.focal;
        viewY = (targetY + 0.5 - camera.centreY) * z / camera.focal;
    }
    const double distance = std::sqrt(viewX * viewX + viewY * viewY + z * z);
    const double m = camera.metresPerUnit;
    std::string text = strprintf(
        "depth at %.1f,%.1f (target %u,%u): %.9g; view z %.3f units%s; %s %.3f units", x, y, targetX, targetY, depth, z,
        m > 0.0 ? "" : " (metres per unit not known)",
        projection ? "distance" : "the projection not known, so the distance along the view axis only:", distance);
    if (m > 0.0)
        text += strprintf(" = %.2f m", distance * m);
    if (camera.known > 0.5f) {
        double world[3];
        for (int i = 0; i < 3; ++i)
            world[i] = camera.position[i] + viewX * camera.axes[0][i] + viewY * camera.axes[1][i] +
                       z * camera.axes[2][i];
        text += strprintf("\n  world %.2f %.2f %.2f units", world[0], world[1], world[2]);
        if (m > 0.0)
            text += strprintf(", altitude %.2f m", -world[1] * m); // the world's y axis points down
    } else {
        text += "\n  (no world position: the frame's camera is not known)";
    }
    return text + strprintf("\n  the buffer tells surfaces apart to %.3g units here\n", depthStepAt(z));
}

} // namespace qv
