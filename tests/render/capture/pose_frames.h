#pragma once
// Kept frames drawn from a known camera: scenery of fixed world points, seen through
// transforms with the identity rotation, so a record's camera-relative point is its
// world point less the camera's position, and its screen position that point projected.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/capture/capture_records.h"

namespace qv::test {

struct PoseScene {
    // Pseudo-random world points, whole units, 200 to 2200 ahead on z.
    static std::vector<std::array<int32_t, 3>> points(uint32_t count, uint32_t seed = 7)
    {
        std::vector<std::array<int32_t, 3>> out;
        uint32_t state = seed;
        const auto next = [&](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return int32_t((state >> 8) % range);
        };
        for (uint32_t i = 0; i < count; ++i)
            out.push_back({next(2000) - 1000, next(1200) - 600, 200 + next(2000)});
        return out;
    }

    // Where the GTE puts a camera-relative coordinate through H 200, held at its clamp.
    static int16_t screen(int32_t along, int32_t z, int32_t offset)
    {
        if (z <= 0)
            return 0;
        const double at = std::nearbyint(200.0 * along / z + offset);
        return int16_t(std::clamp(at, -1024.0, 1024.0));
    }

    // The frame seen from camera position c: `transforms` transforms of one pass share the
    // points in turn; each record's SZ3 is its camera-relative depth.
    static CaptureFrame frame(const std::vector<std::array<int32_t, 3>>& world, std::array<int32_t, 3> c,
                              uint32_t transforms = 3)
    {
        CaptureFrame f;
        for (uint32_t k = 0; k < transforms; ++k) {
            CaptureTransform t;
            t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
            t.ofx = 160 << 16;
            t.ofy = 120 << 16;
            t.h = 200;
            t.rotationPc = 0x80010100;
            t.translationPc = 0x80010120;
            f.transforms.push_back(t);
        }
        // Each transform carries part of the camera's offset in its translation and the
        // rest in its object points.
        for (uint32_t i = 0; i < world.size(); ++i) {
            const uint32_t k = i % transforms;
            CaptureVertex v;
            v.transform = k;
            v.x = int16_t(world[i][0] - 100 * int32_t(k));
            v.y = int16_t(world[i][1]);
            v.z = int16_t(world[i][2] - 1000);
            const int32_t z = world[i][2] - c[2];
            v.sz = uint16_t(z > 0 ? z : 0);
            v.sx = screen(world[i][0] - c[0], z, 160);
            v.sy = screen(world[i][1] - c[1], z, 120);
            f.vertices.push_back(v);
        }
        for (uint32_t k = 0; k < transforms; ++k) {
            int32_t* tr = f.transforms[k].translation;
            tr[0] = 100 * int32_t(k) - c[0];
            tr[1] = -c[1];
            tr[2] = 1000 - c[2];
        }
        return f;
    }
};

} // namespace qv::test
