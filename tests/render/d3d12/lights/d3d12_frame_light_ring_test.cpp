#include "render/d3d12/lights/d3d12_frame_light_ring.h"

#include <gtest/gtest.h>

#include <bit>

namespace qv {
namespace {

uint32_t word(float value)
{
    return std::bit_cast<uint32_t>(value);
}

struct FakeContext : RtxdiContext {
    uint32_t width, height;
    uint32_t* frameIndex;
    RtxdiResampling parameters;
    FakeContext(uint32_t w, uint32_t h, uint32_t* index) : width(w), height(h), frameIndex(index) {}
    RtxdiReservoirLayout reservoirLayout() const override { return {width * 16, width * height}; }
    void setFrameIndex(uint32_t index) override
    {
        *frameIndex = index;
        parameters.uniformRandomNumber = index * 7 + 1;
    }
    RtxdiResampling resampling() const override { return parameters; }
    void setResampling(const RtxdiResampling& p) override { parameters = p; }
    RtxdiRuntime runtime() const override { return {8191, 0, *frameIndex}; }
};

struct FakeDevice : FrameLightDevice {
    bool refuseReservoirs = false, refuseOffsets = false, refuseWrite = false, noRoom = false, refuseStage = false;
    bool offsets = false;
    uint64_t reservoirs = 0;
    int reservoirsMade = 0, reservoirsDropped = 0;
    std::vector<float> writtenOffsets, stagedMap, stagedRows;
    bool makeReservoirs(uint64_t bytes, std::string& reason) override
    {
        if (refuseReservoirs) {
            reason = "no memory";
            return false;
        }
        reservoirs = bytes;
        ++reservoirsMade;
        return true;
    }
    void dropReservoirs() override
    {
        reservoirs = 0;
        ++reservoirsDropped;
    }
    bool offsetsExist() const override { return offsets; }
    bool makeOffsets(std::string& reason) override
    {
        if (refuseOffsets)
            reason = "no memory";
        return !refuseOffsets;
    }
    bool writeOffsets(const std::vector<float>& entries) override
    {
        writtenOffsets = entries;
        offsets = !refuseWrite;
        return !refuseWrite;
    }
    bool reservoirView(uint32_t& index) override
    {
        index = 77;
        return !noRoom;
    }
    bool stageLights(const std::vector<float>& map, const std::vector<float>& rows) override
    {
        stagedMap = map;
        stagedRows = rows;
        return !refuseStage;
    }
};

struct RingRig {
    uint32_t frameIndex = 0;
    int contexts = 0;
    RtxdiLibrary library{[this](uint32_t offsets, uint32_t w, uint32_t h) -> std::unique_ptr<RtxdiContext> {
                             EXPECT_EQ(offsets, 8192u);
                             ++contexts;
                             return std::make_unique<FakeContext>(w, h, &frameIndex);
                         },
                         [](uint32_t count) {
                             std::vector<int8_t> pattern(size_t(count) * 2, 0);
                             pattern[0] = -128;
                             pattern[1] = 127;
                             return pattern;
                         }};
    FakeDevice device;
    FrameLightRing ring;
    ModelFrame block;
    FrameLightFrame frame;
    std::vector<FrameLightEntry> lights;
    std::vector<float> rows;

    RingRig()
    {
        frame.raysOn = true;
        frame.lightEachPixel = true;
        frame.lampProgram = true;
        frame.gridExists = true;
        frame.asked = LampShadowMode::Rtxdi;
        frame.width = 4;
        frame.height = 2;
    }
    // Lights at x = 0, 1, 2... with a reach; their rows carry their number.
    void light(std::vector<double> xs)
    {
        lights.clear();
        rows.clear();
        for (double x : xs) {
            lights.push_back({{x, 0, 0}, 5.0f, -1});
            rows.insert(rows.end(), 28, float(x));
        }
        frame.lights = lights;
        frame.lightRows = rows;
    }
    void fill() { ring.fill(frame, library, device, block); }
};

TEST(FrameLightRingTest, AFrameWithNoLightsStagesOneUnsetEntryAndOneDarkLight)
{
    RingRig r;
    r.fill();
    EXPECT_EQ(r.ring.inForce(), LampShadowMode::Rtxdi);
    EXPECT_TRUE(r.ring.lightsStaged());
    EXPECT_TRUE(r.ring.reason().empty());
    EXPECT_EQ(r.device.stagedMap, std::vector<float>(4, kLampMapUnset));
    EXPECT_EQ(r.device.stagedRows, std::vector<float>(28, 0.0f));
    EXPECT_EQ(r.device.reservoirs, 8u * 48u) << "two arrays of 24-byte reservoirs";
    ASSERT_EQ(r.device.writtenOffsets.size(), 8192u * 4u);
    EXPECT_EQ(r.device.writtenOffsets[0], -1.0f) << "-128 / 127 held to -1";
    EXPECT_EQ(r.device.writtenOffsets[1], 1.0f);

    const ModelFrame& b = r.block;
    EXPECT_EQ(word(b.mfRtxdi0[0]), 64u);
    EXPECT_EQ(word(b.mfRtxdi0[1]), 8u);
    EXPECT_EQ(word(b.mfRtxdi0[2]), 0u) << "no frame held yet";
    EXPECT_EQ(word(b.mfRtxdi0[3]), 0u);
    EXPECT_EQ(word(b.mfRtxdi1[0]), 8191u);
    EXPECT_EQ(word(b.mfRtxdi1[2]), 0u) << "the first frame index";
    EXPECT_EQ(word(b.mfRtxdi1[3]), 1u) << "the one dark light";
    EXPECT_EQ(b.mfRtxdi2[0], 0.1f);
    EXPECT_EQ(b.mfRtxdi2[1], 0.5f);
    EXPECT_EQ(word(b.mfRtxdi2[2]), 3u);
    EXPECT_EQ(word(b.mfRtxdi2[3]), 20u);
    EXPECT_EQ(word(b.mfRtxdi3[0]), 0u);
    EXPECT_EQ(word(b.mfRtxdi3[1]), 1u) << "RTXDI's number for frame 0";
    EXPECT_EQ(word(b.mfRtxdi3[3]), 1u);
    EXPECT_EQ(word(b.mfRtxdi4[0]), 8u);
    EXPECT_EQ(b.mfRtxdi4[1], 32.0f);
    EXPECT_EQ(word(b.mfRtxdi4[2]), 1u);
    EXPECT_EQ(word(b.mfRtxdi4[3]), 0u) << "naive samples not discounted";
    EXPECT_EQ(word(b.mfRtxdi5[0]), 77u);
    EXPECT_EQ(word(b.mfRtxdi5[1]), 0u);
    EXPECT_EQ(word(b.mfRtxdi5[2]), 1u);
    EXPECT_EQ(word(b.mfRtxdi5[3]), 1u) << "the mode in force";

    // Lamps' shadows that did not draw stand down to the strongest lamps', in the block too.
    r.ring.standDown(r.block);
    EXPECT_EQ(r.ring.inForce(), LampShadowMode::Strongest);
    EXPECT_EQ(word(r.block.mfRtxdi5[3]), 0u);
}

TEST(FrameLightRingTest, LightsAreNumberedAgainstTheLastFrameAndTheReservoirsReusedOnlyWithAHistory)
{
    RingRig r;
    r.light({0, 1, 2});
    r.fill();
    r.ring.noteReservoirsWritten();
    EXPECT_EQ(r.ring.inputArray(), 1u);

    r.frame.historyUsable = true;
    r.light({2, 9, 0});
    r.fill();
    EXPECT_EQ(r.device.stagedMap, (std::vector<float>{2, 2, -1, -1, -1, -1, -1, -1, 0, 0, -1, -1}))
        << "this frame's 0 was the last's 2, its 2 the last's 0";
    EXPECT_EQ(r.device.stagedRows[28], 1.0f) << "the last frame's rows, in its numbering";
    EXPECT_EQ(word(r.block.mfRtxdi0[2]), 1u) << "temporal reuse: a frame held and the history usable";
    EXPECT_EQ(word(r.block.mfRtxdi0[3]), 3u);
    EXPECT_EQ(word(r.block.mfRtxdi1[2]), 1u);
    EXPECT_EQ(word(r.block.mfRtxdi5[1]), 1u);
    EXPECT_EQ(word(r.block.mfRtxdi5[2]), 0u);

    // No user wrote the reservoirs: no reuse the next frame.
    r.fill();
    EXPECT_EQ(word(r.block.mfRtxdi0[2]), 0u);

    // A new render size: a new context and reservoirs, and no reuse of the old ones.
    r.ring.noteReservoirsWritten();
    r.frame.width = 8;
    r.fill();
    EXPECT_EQ(r.contexts, 2);
    EXPECT_EQ(r.device.reservoirsMade, 2);
    EXPECT_EQ(r.device.reservoirs, 16u * 48u);
    EXPECT_EQ(word(r.block.mfRtxdi0[2]), 0u);
}

TEST(FrameLightRingTest, EveryRefusalLeavesTheStrongestTwoWithItsReason)
{
    struct Case {
        const char* reason;
        void (*set)(RingRig&);
    };
    const Case cases[] = {
        {"no light at each pixel by ray this frame (renderer.rt_gi), whose guides are its surfaces",
         [](RingRig& r) { r.frame.lightEachPixel = false; }},
        {"its program was not made", [](RingRig& r) { r.frame.lampProgram = false; }},
        {"no lights' grid this frame", [](RingRig& r) { r.frame.gridExists = false; }},
        {"RTXDI would not make its context (not in this build, or no render size)",
         [](RingRig& r) { r.library.makeContext = nullptr; }},
        {"its reservoirs: no memory", [](RingRig& r) { r.device.refuseReservoirs = true; }},
        {"its neighbours' offsets: no memory", [](RingRig& r) { r.device.refuseOffsets = true; }},
        {"its neighbours' offsets: the upload was refused", [](RingRig& r) { r.device.refuseWrite = true; }},
        {"no room for its view in the frame's heap", [](RingRig& r) { r.device.noRoom = true; }},
        {"the frame's ring refused its lights", [](RingRig& r) { r.device.refuseStage = true; }},
    };
    for (const Case& c : cases) {
        RingRig r;
        c.set(r);
        r.fill();
        EXPECT_EQ(r.ring.reason(), c.reason);
        EXPECT_EQ(r.ring.inForce(), LampShadowMode::Strongest) << c.reason;
        EXPECT_FALSE(r.ring.lightsStaged()) << c.reason;
        EXPECT_EQ(word(r.block.mfRtxdi5[3]), 0u) << c.reason;
        EXPECT_EQ(lampShadowsText(r.ring.facts(LampShadowMode::Rtxdi, 3)),
                  std::string("the two strongest's by ray (RTXDI's: ") + c.reason + ")");
    }
    RingRig r;
    r.device.refuseReservoirs = true;
    r.fill();
    EXPECT_FALSE(r.ring.hasContext()) << "a failed reservoir buffer leaves no context";
}

TEST(FrameLightRingTest, ThePathTracerOwnsTheReservoirsAndRaysOffMeansNone)
{
    RingRig r;
    r.frame.pathTracer = true;
    r.frame.pathPermute = true;
    r.frame.biasCorrection = 7;
    r.fill();
    EXPECT_EQ(r.ring.inForce(), LampShadowMode::Strongest);
    EXPECT_TRUE(r.ring.lightsStaged());
    EXPECT_EQ(word(r.block.mfRtxdi3[0]), 1u) << "permutation sampling for the path's permute";
    EXPECT_EQ(word(r.block.mfRtxdi2[2]), 3u) << "the bias correction held to 3";
    EXPECT_EQ(lampShadowsText(r.ring.facts(LampShadowMode::Rtxdi, 3)), "the two strongest's by ray (RTXDI's: )");

    RingRig off;
    off.frame.raysOn = false;
    off.fill();
    EXPECT_EQ(off.ring.inForce(), LampShadowMode::None);
    EXPECT_EQ(off.ring.reason(), "not asked");
    EXPECT_EQ(word(off.block.mfRtxdi5[3]), 3u);
    EXPECT_EQ(off.contexts, 0);
}

} // namespace
} // namespace qv
