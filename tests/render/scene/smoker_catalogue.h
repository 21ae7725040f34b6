#pragma once

// A body of the title's world that smokes, for the tests of the frame's trails: a catalogue
// of its one entry, and a capture whose kept frame holds the title's world block with the
// body four units ahead of the camera and one linked triangle of the world.

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/one_entry_catalogue.h"
#include "render/scene/smoke_trails.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A catalogue of one smoking body: entry "smoker" (key 0x90) whose package lends no model
// and has one smoke emitter (with a flame when given one) and one exhaust jet at its origin;
// every trail it feeds holds a puff of size 2 laid a second ago that lives two seconds at
// each of its offsets from the emitter (one, at the emitter, unless given more).
class SmokerCatalogue final : public OneEntryCatalogue {
public:
    SmokerCatalogue() : OneEntryCatalogue("smoker", 0x90, "pack/smoker") {}

    void poseModel(const ModelPoseAsk&, std::vector<float>& values, ModelPoseAnswer& out) override
    {
        values.clear();
        out = ModelPoseAnswer{};
        ModelEmitter& emitter = out.emitters.emplace_back();
        emitter.smoke = true;
        emitter.strength = 1.0f;
        std::copy_n(direction.data(), 3, emitter.direction);
        emitter.glowSize = flameLength;
        emitter.glowRadius = flameRadius;
        std::copy_n(flameColour.data(), 3, emitter.glow);
        PlacedExhaust& jet = out.jets.emplace_back();
        jet.axis = {0, 0, 1};
    }
    // The emitter's direction and its flame (none while its length is 0), in model units.
    std::array<float, 3> direction{0, 0, -1};
    float flameLength = 0.0f;
    float flameRadius = 0.0f;
    std::array<float, 3> flameColour{};
    // Where the trail's puffs lie from its emitter, in world units.
    std::vector<std::array<double, 3>> puffOffsets{{0, 0, 0}};

    void advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<SmokeTrail>& live) override
    {
        live.clear();
        for (const TrailAsk& ask : asks) {
            SmokeTrail& trail = live.emplace_back();
            trail.key = ask.key;
            for (const auto& offset : puffOffsets) {
                SmokePuff& puff = trail.emitter.puffs.emplace_back();
                for (int k = 0; k < 3; ++k)
                    puff.start[k] = ask.position[k] + offset[k];
                puff.birth = seconds - 1.0;
                puff.life = 2.0f;
                puff.size = 2.0f;
            }
        }
    }
};

struct SmokingBodyFrame {
    SmokingBodyFrame()
    {
        // The kept frame: one transform through the camera at (0, 0, 2) looking down -z, and the
        // title's world with the body four units ahead of it; no title object.
        CaptureFrame& kept = capture->frames[1];
        CaptureTransform& t = kept.transforms.emplace_back();
        for (int i = 0; i < 9; ++i) {
            t.rotation[i] = int16_t(turnedCamera[i] * 4096);
            t.titleRotation[i] = turnedCamera[i];
        }
        t.titlePosition[2] = 2.0f;
        t.state = 1;
        t.h = 120;
        t.ofx = 160 << 16;
        t.ofy = 120 << 16;
        t.hasTitleRotation = t.hasTitlePosition = t.titleUsable = 1;
        kept.hasWorld = true;
        kept.world.present = true;
        StoreBody& body = kept.world.bodies.emplace_back();
        body.number = 0;
        body.key = 0x90;
        body.position[2] = -2.0;
        const int16_t points[3][3] = {{-50, -50, -300}, {50, -50, -300}, {0, 50, -300}};
        CaptureLink& link = capture->lastLinks.emplace_back();
        link.linked = 1;
        link.count = 3;
        for (uint32_t i = 0; i < 3; ++i) {
            CaptureVertex& record = kept.vertices.emplace_back();
            record.x = points[i][0], record.y = points[i][1], record.z = points[i][2];
            record.sz = 300;
            link.chosen[i] = i;
        }
        DrawCmd& triangle = gpu.publishedDraws.emplace_back();
        triangle.kind = DrawCmd::triangle;
        triangle.vertexCount = 3;
        triangle.sequence = 1;
        triangle.areaX2 = 319, triangle.areaY2 = 239;
        input.frame = 1;
        input.gpu = &gpu;
        input.capture = capture.get();
    }

    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    Gpu gpu;
    FrameInput input;
};

} // namespace qv::test
