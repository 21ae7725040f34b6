#include "render/d3d12/upscale/d3d12_reflex_pacer.h"

#include "platform/streamline.h"
#include "render/d3d12/device/d3d12_streamline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace qv::test {
namespace {

// A link that takes every marker and mode, writing them down as "m<marker>", "mode<n>" and
// "on<n>"; its driver's answers are the test's.
class MarkerLink final : public D3D12Streamline {
public:
    bool load(bool, bool, std::string&) override { return true; }
    ID3D12Device10* queueDevice(ID3D12Device10* device) override { return device; }
    bool startDlss(ID3D12Device10*, std::string&) override { return false; }
    bool startReflex(ID3D12Device10*, std::string&) override { return true; }
    bool setReflexMarker(uint32_t, int32_t marker) override
    {
        written += "m" + std::to_string(marker) + " ";
        return true;
    }
    bool setReflexMode(int32_t mode) override
    {
        written += "mode" + std::to_string(mode) + " ";
        return modeTaken;
    }
    bool turnOnReflex(uint32_t mode, std::string& reason) override
    {
        written += "on" + std::to_string(mode) + " ";
        if (!lowLatency)
            reason = "Reflex's low-latency mode is not available on this adapter or driver";
        return lowLatency;
    }
    bool reflexSleep(uint32_t) override
    {
        ++slept;
        return sleepTaken;
    }
    bool reflexState(plat::sl::ReflexState& out) const override
    {
        out = state;
        return true;
    }
    std::string take() { return std::exchange(written, std::string()); }

    std::string written;
    bool modeTaken = true;
    bool lowLatency = true;
    bool sleepTaken = true;
    std::atomic<int> slept{0};
    plat::sl::ReflexState state;
};

// Presents one picture as the frame path does, the host having begun it or not.
void presentPicture(ReflexPacer& reflex, bool idle = false)
{
    reflex.notePresent(false, idle);
    reflex.markPresentStart();
    reflex.markPresentEnd();
}

TEST(ReflexPacerTest, WithoutReflexNothingIsMarked)
{
    ReflexPacer reflex;
    reflex.setLowLatency(true, true, 1);
    reflex.markLowLatencyFrame(1);
    reflex.markSubmitStart();
    presentPicture(reflex, true);
    EXPECT_FALSE(reflex.on());
    EXPECT_EQ(reflex.phase(), 0u);
    EXPECT_EQ(reflex.frameIndex(), ReflexPacer::firstFrameIndex);
    EXPECT_TRUE(reflex.waitLowLatency(5.0));
    EXPECT_EQ(reflex.describe(""), "reflex: not available: not asked for");
    EXPECT_EQ(reflex.describe("not an NVIDIA adapter: pictures begun on the chain's room"),
              "reflex: not available: not an NVIDIA adapter: pictures begun on the chain's room");
    EXPECT_EQ(reflex.describeDriverFrames(), "reflex: not available\n");
}

TEST(ReflexPacerTest, LowLatencyNeedsThePacedChainAndAMode)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, false, 1);
    EXPECT_FALSE(reflex.on()) << "the blocking chain";
    reflex.setLowLatency(true, true, 0);
    EXPECT_FALSE(reflex.on()) << "renderer.reflex off";
    EXPECT_EQ(reflex.describeDriverFrames(), "reflex: the driver not told of it: no picture has been begun under it in "
                                             "this run\n");
    reflex.setLowLatency(true, true, 2);
    EXPECT_TRUE(reflex.on());
    EXPECT_TRUE(reflex.told());
    EXPECT_EQ(link.take(), "on2 ");
    EXPECT_EQ(reflex.toggles(), 1u);
    reflex.setLowLatency(false, true, 2);
    EXPECT_EQ(link.take(), "mode0 ");
    reflex.setLowLatency(true, true, 2);
    EXPECT_EQ(link.take(), "mode2 "); // told once: the mode alone after that
    EXPECT_EQ(reflex.toggles(), 3u);
    // The sleep asked at each turn-on ends, and the wait sees it.
    EXPECT_TRUE(reflex.waitLowLatency(1000.0));
}

TEST(ReflexPacerTest, BoostWhileOnSetsTheModeWithoutAToggle)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    link.take();
    reflex.setLowLatency(true, true, 2);
    EXPECT_EQ(link.take(), "mode2 ");
    EXPECT_EQ(reflex.mode(), 2u);
    EXPECT_EQ(reflex.toggles(), 1u);
}

TEST(ReflexPacerTest, NoLowLatencyModeGivesUpForTheRun)
{
    MarkerLink link;
    link.lowLatency = false;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    EXPECT_FALSE(reflex.started());
    EXPECT_FALSE(reflex.on());
    EXPECT_EQ(reflex.describe("ignored"), "reflex: not available: Reflex's low-latency mode is not available on this "
                                          "adapter or driver (found as the first picture was to be begun under it)");
    reflex.setLowLatency(true, true, 1);
    EXPECT_EQ(link.take(), "on1 "); // never asked again
}

TEST(ReflexPacerTest, ARefusedModeChangeStopsReflex)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    reflex.markLowLatencyFrame(1);
    link.modeTaken = false;
    reflex.setLowLatency(false, true, 1);
    EXPECT_FALSE(reflex.started());
    EXPECT_EQ(reflex.reason(), "slReflexSetOptions refused as the mode was changed");
    EXPECT_EQ(reflex.neverPresented(), 1u); // the begun picture was closed
    EXPECT_EQ(reflex.phase(), 0u);
}

TEST(ReflexPacerTest, AFrameEndedWithoutItsSubmissionMarkedMarksItThenItsEnd)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    link.take();
    reflex.markLowLatencyFrame(1);
    reflex.markFrameEnd();
    EXPECT_EQ(reflex.phase(), 3u);
    presentPicture(reflex);
    EXPECT_EQ(link.take(), "m0 m1 m2 m3 m4 m5 ");
}

TEST(ReflexPacerTest, TheMarkersOfAPictureInOrder)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    link.take();

    // A picture begun by the host, taken, presented.
    reflex.markLowLatencyFrame(1);
    EXPECT_EQ(reflex.phase(), 1u);
    reflex.markSubmitStart();
    EXPECT_EQ(reflex.phase(), 2u);
    reflex.markFrameEnd();
    EXPECT_EQ(reflex.phase(), 3u);
    reflex.notePresent(false, false);
    reflex.markPresentStart();
    EXPECT_TRUE(reflex.presentPending());
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "m0 m1 m2 m3 m4 m5 ");
    EXPECT_EQ(reflex.phase(), 0u);
    EXPECT_EQ(reflex.frameIndex(), ReflexPacer::firstFrameIndex + 1);
    EXPECT_EQ(reflex.presented(), 1u);
    EXPECT_EQ(reflex.begun(), 1u);

    // A picture the host never began: nothing without idle marking.
    presentPicture(reflex);
    EXPECT_EQ(link.take(), "");
    // With it, markers 0 to 3, then 4 and 5.
    presentPicture(reflex, true);
    EXPECT_EQ(link.take(), "m0 m1 m2 m3 m4 m5 ");
    EXPECT_EQ(reflex.markedWhole(), 1u);

    // A picture begun over one never presented leaves that one's index behind.
    reflex.markLowLatencyFrame(1);
    reflex.markLowLatencyFrame(1);
    EXPECT_EQ(reflex.neverPresented(), 1u);
    EXPECT_EQ(reflex.frameIndex(), ReflexPacer::firstFrameIndex + 3);
    // Begun and presented without the frame taken: the submission markers come at the present.
    reflex.notePresent(true, false);
    EXPECT_EQ(reflex.beforeRoom(), 1u);
    reflex.markPresentStart();
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "m0 m0 m1 m2 m3 m4 m5 ");

    ASSERT_TRUE(reflex.waitLowLatency(1000.0));
    EXPECT_GE(reflex.sleeps(), 1u);
    const std::string text = reflex.describe("");
    EXPECT_EQ(text.rfind("reflex: Low Latency, on now; 3 pictures begun when the driver said, 2 presented, turned on "
                         "or off 1 times; the driver's sleeps ",
                         0),
              0u);
    EXPECT_NE(text.find("; 1 presented before the chain said it had room (the picture before not yet drawn or taken); "
                        "the driver told of Reflex (its mode set) as the first picture was begun under it; 1 pictures "
                        "not begun under it marked whole at their present and 0 sleeps asked after them (such "
                        "pictures are sent nothing)"),
              std::string::npos);
    EXPECT_NE(text.find("; 1 frame IDs begun and never presented"), std::string::npos);

    reflex.stop();
    EXPECT_EQ(link.take(), "mode0 ");
    EXPECT_FALSE(reflex.started());
    EXPECT_EQ(reflex.frameIndex(), ReflexPacer::firstFrameIndex);
    EXPECT_EQ(reflex.presented(), 0u);
    EXPECT_TRUE(reflex.told()); // told and the toggles remain
    EXPECT_EQ(reflex.toggles(), 1u);
}

TEST(ReflexPacerTest, RefusedSleepsAreCountedAndTheEventStillSet)
{
    MarkerLink link;
    link.sleepTaken = false;
    ReflexPacer reflex;
    reflex.start(&link, 1);
    reflex.setLowLatency(true, true, 1);
    ASSERT_TRUE(reflex.waitLowLatency(1000.0));
    EXPECT_EQ(reflex.refusedSleeps(), 1u);
    EXPECT_EQ(reflex.sleeps(), 0u);
}

TEST(ReflexPacerTest, TheDriversFrames)
{
    MarkerLink link;
    ReflexPacer reflex;
    reflex.start(&link, 2);
    reflex.setLowLatency(true, true, 2);
    EXPECT_EQ(reflex.describeDriverFrames(), "reflex: no report from the driver yet\n");
    EXPECT_EQ(reflex.describe("").find("the driver's last"), std::string::npos);

    link.state.latencyReportAvailable = true;
    plat::sl::ReflexFrameReport& a = link.state.frames[0];
    a.frameId = 1073741824;
    a.simStart = 1000000;
    a.simEnd = 1002000;
    a.gpuEnd = 1016000;
    a.gpuActiveUs = 9000;
    plat::sl::ReflexFrameReport& b = link.state.frames[1];
    b = a;
    b.frameId = 1073741825;
    b.simStart = 1016667;
    b.gpuEnd = 1040667;
    b.gpuActiveUs = 11000;
    EXPECT_EQ(reflex.describeDriverFrames(),
              "reflex: the driver's last frames, ms from each one's simulation start; gpu active ms\n"
              "  frame      sim-end  submit      present      driver       queue        gpu          active  since "
              "the last\n"
              "  1073741824    2.0   -1.0  -1.0   -1.0  -1.0   -1.0  -1.0   -1.0  -1.0   -1.0  16.0     9.0     0.0\n"
              "  1073741825  -14.7   -1.0  -1.0   -1.0  -1.0   -1.0  -1.0   -1.0  -1.0   -1.0  24.0    11.0    16.7\n");
    EXPECT_NE(reflex.describe("").find("; the driver's last 2 frames: simulation to the GPU's end p50 16.0 ms, p95 "
                                       "16.0; the GPU's time p50 9.0 ms"),
              std::string::npos);
    EXPECT_NE(reflex.describe("").find("reflex: Low Latency with Boost, on now"), std::string::npos);
}

} // namespace
} // namespace qv::test
