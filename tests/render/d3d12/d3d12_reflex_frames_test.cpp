#include "render/d3d12/d3d12_reflex_frames.h"

#include "render/d3d12/d3d12_streamline.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// A link that takes every marker and mode, writing them down as "m<marker>" and "mode<n>".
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
        return true;
    }
    std::string take() { return std::exchange(written, std::string()); }

    std::string written;
};

TEST(ReflexFramesTest, WithoutReflexNothingIsMarked)
{
    ReflexFrames reflex;
    reflex.setLowLatency(true, true, 1);
    reflex.markLowLatencyFrame(1);
    reflex.markSubmitStart();
    reflex.markPresentStart(true);
    reflex.markPresentEnd();
    EXPECT_FALSE(reflex.on());
    EXPECT_EQ(reflex.markerState(), 0);
    EXPECT_EQ(reflex.frameIndex(), ReflexFrames::firstFrameIndex);
}

TEST(ReflexFramesTest, LowLatencyNeedsThePacedChainAndAMode)
{
    MarkerLink link;
    ReflexFrames reflex;
    reflex.start(&link);
    reflex.setLowLatency(true, false, 1);
    EXPECT_FALSE(reflex.on()) << "the blocking chain";
    reflex.setLowLatency(true, true, 0);
    EXPECT_FALSE(reflex.on()) << "no mode asked";
    reflex.setLowLatency(true, true, 2);
    EXPECT_TRUE(reflex.on());
    EXPECT_EQ(link.take(), "mode2 ");
    EXPECT_EQ(reflex.switches(), 1u);
}

TEST(ReflexFramesTest, TheMarkersOfAFrameInOrder)
{
    MarkerLink link;
    ReflexFrames reflex;
    reflex.start(&link);
    reflex.setLowLatency(true, true, 1);
    link.take();

    // A frame begun by the host, taken, presented.
    reflex.markLowLatencyFrame(1);
    EXPECT_EQ(reflex.markerState(), 1);
    reflex.markSubmitStart();
    EXPECT_EQ(reflex.markerState(), 2);
    reflex.markPresentStart(false);
    EXPECT_EQ(reflex.markerState(), 3);
    EXPECT_TRUE(reflex.presentStarted());
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "m0 m1 m2 m3 m4 m5 ");
    EXPECT_EQ(reflex.markerState(), 0);
    EXPECT_EQ(reflex.frameIndex(), ReflexFrames::firstFrameIndex + 1);
    EXPECT_EQ(reflex.framesOwnMarkers(), 1u);
    EXPECT_EQ(reflex.sleepRequests(), 1u);

    // A frame the host never began: nothing before the present without the make-up flag.
    reflex.markPresentStart(false);
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "");
    // With it, markers 0 to 3 are made up, then 4 and 5.
    reflex.markPresentStart(true);
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "m0 m1 m2 m3 m4 m5 ");
    EXPECT_EQ(reflex.framesMadeUp(), 1u);

    // A frame begun over one never presented leaves that one's index behind.
    reflex.markLowLatencyFrame(1);
    reflex.markLowLatencyFrame(1);
    EXPECT_EQ(reflex.framesOverUnpresented(), 1u);
    EXPECT_EQ(reflex.frameIndex(), ReflexFrames::firstFrameIndex + 3);
    // Begun and presented without the frame taken: the submission markers come at the present.
    reflex.markPresentStart(false);
    reflex.markPresentEnd();
    EXPECT_EQ(link.take(), "m0 m0 m1 m2 m3 m4 m5 ");

    reflex.stop();
    EXPECT_EQ(link.take(), "mode0 ");
    EXPECT_FALSE(reflex.available());
    EXPECT_EQ(reflex.frameIndex(), ReflexFrames::firstFrameIndex);
    EXPECT_EQ(reflex.framesOwnMarkers(), 0u);
}

} // namespace
} // namespace qv::test
