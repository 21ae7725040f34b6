#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/model/d3d12_model_history.h"

#include <cmath>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A frame of a 64 x 32 view with light at each pixel asked and its resources made.
struct HistoryRig {
    ModelFrame block;
    ModelHistoryFrame frame;
    Clock::time_point now = Clock::time_point{} + 1000s;

    HistoryRig()
    {
        block.mfR0 = {1, 0, 0, 0};
        block.mfR1 = {0, 1, 0, 0};
        block.mfR2 = {0, 0, 1, 0};
        block.mfProj = {1.5f, 2.0f, 0.25f, -0.5f};
        block.mfDepth = {0, 0, 4, 0};
        frame.block = &block;
        frame.viewport = {0, 0, 64.9f, 32};
        frame.lightEachPixelResources = true;
        frame.now = now;
    }
    void next(D3D12ModelHistory& history, std::chrono::duration<double> step)
    {
        now += std::chrono::duration_cast<Clock::duration>(step);
        frame.now = now;
        block.mfRt10[3] = 1;
        history.beginFrame(nullptr, frame);
    }
};

TEST(D3D12ModelHistoryTest, TheHistoryHoldsWhileItIsKeptTheSizeStaysAndNoRestartIsAsked)
{
    HistoryRig r;
    D3D12ModelHistory history;
    r.next(history, 0s);
    EXPECT_FALSE(history.valid()) << "nothing kept yet";
    EXPECT_TRUE(history.lightEachPixel());
    history.keepHistory(history.valid());
    EXPECT_EQ(history.age(), 1u);

    r.frame.origin = {10, 20, 30};
    r.next(history, 16ms);
    ASSERT_TRUE(history.valid());
    EXPECT_EQ(history.pingPong(), 1u);
    EXPECT_EQ(r.block.mfPrev0, (Float4{1, 0, 0, 10}));
    EXPECT_EQ(r.block.mfPrev2, (Float4{0, 0, 1, 30}));
    EXPECT_EQ(r.block.mfPrevProj, r.block.mfProj);
    EXPECT_EQ(r.block.mfPrevOn[0], 1.0f);
    EXPECT_EQ(r.block.mfPrevOn[1], 1.0f) << "the history's age";
    history.keepHistory(true);
    EXPECT_EQ(history.age(), 2u);

    history.askRestart();
    r.next(history, 16ms);
    EXPECT_FALSE(history.valid());
    EXPECT_EQ(history.age(), 0u);
    EXPECT_EQ(r.block.mfPrev0, (Float4{}));
    EXPECT_TRUE(history.denoiser().restart);
    history.keepHistory(false);

    r.frame.viewport[2] = 80;
    r.next(history, 16ms);
    EXPECT_FALSE(history.valid()) << "the size changed";
    history.keepHistory(false);

    r.frame.lightEachPixelResources = false;
    r.next(history, 16ms);
    EXPECT_FALSE(history.valid()) << "light at each pixel off and no path tracer";
    EXPECT_EQ(r.block.mfRt10[3], 0.0f);
    r.next(history, 16ms);
    EXPECT_FALSE(history.valid()) << "not kept";
}

TEST(D3D12ModelHistoryTest, TheFrameClockSetsTheHistorysLength)
{
    struct Case {
        const char* name;
        std::chrono::duration<double> step;
        double smoothed;
        uint32_t length;
    };
    const Case cases[] = {
        {"1 ms counts as 1/480 s", 1ms, 1.0 / 480, 63},
        {"1 s counts as 0.25 s", 1s, 0.25, 8},
        {"a steady 60 Hz", std::chrono::duration<double>(1.0 / 60), 1.0 / 60, 30},
    };
    for (const Case& c : cases) {
        HistoryRig r;
        D3D12ModelHistory history;
        r.next(history, 0s);
        EXPECT_EQ(history.smoothedSeconds(), 0.0) << c.name << ": the first frame has no time before it";
        EXPECT_EQ(history.denoiser().frameMs, 1000.0f / 60.0f) << c.name;
        for (int i = 0; i < 40; ++i)
            r.next(history, c.step);
        EXPECT_NEAR(history.smoothedSeconds(), c.smoothed, 1e-9) << c.name;
        EXPECT_EQ(history.historyLength(), c.length) << c.name;
        EXPECT_EQ(r.block.mfPrevOn[2], float(c.length)) << c.name;
        EXPECT_EQ(history.frameCounter(), 41u) << c.name;
        EXPECT_EQ(r.block.mfNrd, (Float4{3.0f, 0.1f, 20.0f, 42.0f})) << c.name;
    }
    HistoryRig r;
    D3D12ModelHistory history;
    r.frame.frameIndex = 7;
    r.next(history, 0s);
    EXPECT_EQ(r.block.mfNrd[3], 7.0f) << "the frame's own index";
}

TEST(D3D12ModelHistoryTest, MotionRecordsCarryAPointToWhereTheModelHadIt)
{
    HistoryRig r;
    std::vector<ModelMotionSource> sources(3);
    // Slot 0 turned a quarter about y, halved in size and moved; slot 1 still; slot 2 new.
    sources[0].hasPrevious = true;
    sources[0].current = {{100, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2};
    sources[0].previous = {{90, 5, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}, 1};
    sources[1].hasPrevious = true;
    sources[1].current = {{5, 5, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1};
    sources[1].previous = sources[1].current;
    sources[1].previous.scale = 3; // a change of scale alone is no move
    sources[2].current = sources[1].current;
    r.frame.motions = &sources;
    r.frame.origin = {50, 0, 0};
    D3D12ModelHistory history;
    ASSERT_EQ(history.modelMotions(r.frame, {40, 0, 0}), 3u);
    const ModelMotionRecord& m = history.motions()[0];
    EXPECT_EQ(m[12], 1.0f);
    // A point 2 along the model's x now (x = 52 camera-relative) was 1 along its old x,
    // which pointed to world +z: (90, 5, 1) in world, (50, 5, 1) from last origin.
    const float p[3] = {52, 0, 0};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = m[size_t(i * 4)] * p[0] + m[size_t(i * 4 + 1)] * p[1] + m[size_t(i * 4 + 2)] * p[2] +
                 m[size_t(i * 4 + 3)];
    EXPECT_NEAR(out[0], 50.0f, 1e-4f);
    EXPECT_NEAR(out[1], 5.0f, 1e-4f);
    EXPECT_NEAR(out[2], 1.0f, 1e-4f);
    EXPECT_EQ(history.motions()[1][12], 0.0f);
    const ModelMotionRecord& fresh = history.motions()[2];
    EXPECT_EQ(fresh, (ModelMotionRecord{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})) << "the origin's move only";
}

// The placed models' motions come from the poses the frame's object list carried: a model
// with a previous pose moves from it, one without holds still but for the origin.
TEST(D3D12ModelHistoryTest, ThePlacedModelsPreviousPosesMakeTheirMotions)
{
    std::vector<PlacedModelView> placed(2);
    placed[0].position = {100, 0, 0};
    placed[0].scale = 2;
    placed[0].previous.valid = true;
    placed[0].previous.position = {90, 5, 0};
    placed[0].previous.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    placed[1].position = {5, 5, 5};
    std::vector<ModelMotionSource> sources;
    modelMotionSources(placed, sources);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0].hasPrevious);
    EXPECT_EQ(sources[0].current.position, placed[0].position);
    EXPECT_EQ(sources[0].current.scale, 2.0f);
    EXPECT_EQ(sources[0].previous.position, placed[0].previous.position);
    EXPECT_EQ(sources[0].previous.rotation, placed[0].previous.rotation);
    EXPECT_FALSE(sources[1].hasPrevious);

    HistoryRig r;
    r.frame.motions = &sources;
    r.frame.origin = {50, 0, 0};
    D3D12ModelHistory history;
    ASSERT_EQ(history.modelMotions(r.frame, {40, 0, 0}), 2u);
    EXPECT_EQ(history.motions()[0][12], 1.0f) << "it moved";
    EXPECT_EQ(history.motions()[1], (ModelMotionRecord{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));

    placed.resize(D3D12ModelHistory::motionSlots + 5);
    modelMotionSources(placed, sources);
    EXPECT_EQ(sources.size(), size_t(D3D12ModelHistory::motionSlots)) << "one a slot";
}

TEST(D3D12ModelHistoryTest, ValidHistoryStagesTheMotionRecordsForTheirPrograms)
{
    D3D12GpuRig rig(true);
    HistoryRig r;
    std::vector<ModelMotionSource> sources(2);
    r.frame.motions = &sources;
    D3D12ModelHistory history;
    r.block.mfRt10[3] = 1;
    history.beginFrame(&rig.gpu, r.frame);
    EXPECT_FALSE(history.motionsReady()) << "no history, no records";
    history.keepHistory(false);
    r.block.mfRt10[3] = 1;
    history.beginFrame(&rig.gpu, r.frame);
    ASSERT_TRUE(history.valid());
    EXPECT_TRUE(history.motionsReady());
    EXPECT_EQ(r.block.mfPrevOn[3], 2.0f);
    EXPECT_EQ(history.motionView().width, 8u) << "four float4 a model";
}

TEST(D3D12ModelHistoryTest, TheDenoiserFrameRecordHoldsBothFramesViews)
{
    HistoryRig r;
    r.frame.jitter = {0.5f, -0.25f};
    D3D12ModelHistory history;
    r.next(history, 0s);
    const DenoiserFrameRecord& first = history.denoiser();
    EXPECT_EQ(first.width, 64u);
    EXPECT_EQ(first.height, 32u);
    const std::array<float, 16> clip{1.5f, 0, 0, 0, 0,     -2, 0, 0, 0.25f - 1.0f / 64, -0.5f - 0.5f / 32,
                                     0,    1, 0, 0, 0.25f, 0};
    EXPECT_EQ(first.viewToClip, clip);
    EXPECT_EQ(first.previousViewToClip, clip) << "no history: the current view twice";
    EXPECT_EQ(first.previousJitter, first.jitter);
    EXPECT_EQ(first.fixed, (std::array<float, 4>{3.0f, 0.1f, 20.0f, 100000.0f}));
    EXPECT_TRUE(first.restart);
    history.keepHistory(false);

    r.block.mfR0 = {0, 0, 1, 0};
    r.block.mfR2 = {-1, 0, 0, 0};
    r.frame.origin = {16, 0, 0};
    r.frame.jitter = {0, 0};
    r.next(history, 16ms);
    const DenoiserFrameRecord& second = history.denoiser();
    EXPECT_FALSE(second.restart);
    EXPECT_EQ(second.previousViewToClip, clip);
    EXPECT_EQ(second.previousJitter, (std::array<float, 2>{0.5f, -0.25f}));
    EXPECT_EQ(second.worldToView[2], -1.0f) << "row 0: the x parts of the rotation rows";
    EXPECT_EQ(second.worldToView[8], 1.0f);
    // The move of 16 at a depth scale of 4 / 16, through last frame's (identity) rotation.
    EXPECT_EQ(second.previousWorldToView[12], 4.0f);
    EXPECT_EQ(second.previousWorldToView[0], 1.0f);
    EXPECT_EQ(second.previousWorldToView[15], 1.0f);
}

} // namespace
} // namespace qv::test
