#include "d3d12_renderer_rig.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/frame/d3d12_exposure_meter.h"
#include "world/atmosphere/atmo_constants.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kCells = D3D12ExposureMeter::width * D3D12ExposureMeter::height;

// The meter's cells, rows of 1024 bytes: cell i holds log2 luminance i (weight 1) and a
// below-zero share.
std::vector<uint8_t> cells(float share, float weight = 1.0f)
{
    std::vector<uint8_t> bytes(size_t(kCells) * 16);
    for (uint32_t i = 0; i < kCells; ++i) {
        // Stored out of order, so that the trimmed mean must sort them.
        const float value = float((i * 7) % kCells);
        const float texel[4] = {value * weight, weight, share * weight, 1};
        std::memcpy(&bytes[size_t(i) * 16], texel, sizeof texel);
    }
    return bytes;
}

double meanOf(size_t first, size_t last)
{
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += double(i);
    return sum / double(last - first);
}

TEST(D3D12ExposureMeterTest, TheTrimmedMeanOfTheCells)
{
    const std::vector<uint8_t> bytes = cells(0.25f);
    std::vector<float> values;
    struct Case {
        float low, high;
        size_t first, last;
    };
    for (const Case c :
         {Case{10, 90, 204, 1844}, Case{50, 50, 1024, 1025}, Case{0, 100, 0, 2048}, Case{-5, 250, 0, 2048}}) {
        const MeterReading r = reduceMeterCells(bytes.data(), 0, 1024, c.low, c.high, values);
        ASSERT_TRUE(r.weighed);
        EXPECT_FLOAT_EQ(r.luminance, float(meanOf(c.first, c.last))) << c.low << " " << c.high;
        EXPECT_FLOAT_EQ(r.belowZero, 0.25f);
    }
    EXPECT_FALSE(reduceMeterCells(cells(0.5f, 0.0f).data(), 0, 1024, 10, 90, values).weighed) << "no cell with weight";
}

TEST(D3D12ExposureMeterTest, FiveSlotsReadFourFramesLateAndAFullRingSkips)
{
    D3D12GpuRig rig(false);
    D3D12ExposureMeter meter;
    ASSERT_TRUE(meter.ensureExposureMeter(rig.gpu));
    EXPECT_EQ(meter.footprint.Footprint.RowPitch, 1024u);
    // Five frames drawn into the five slots; the sixth finds the ring full.
    for (uint32_t frame = 10; frame < 15; ++frame) {
        const int slot = meter.slotToDraw();
        ASSERT_EQ(slot, int(frame - 10));
        meter.slots[size_t(slot)] = {true, frame, rig.gpu.lastSignaled() + 1};
        rig.gpu.openCommandList();
        rig.gpu.submit(false);
    }
    EXPECT_EQ(meter.slotToDraw(), -1);
    EXPECT_EQ(meter.ringFull, 1u);
    EXPECT_EQ(meter.dueSlot(13, rig.gpu.lastSignaled()), -1) << "none four frames old";
    EXPECT_EQ(meter.dueSlot(15, rig.gpu.lastSignaled()), 0) << "frames 10 and 11 are due: the earliest";
    EXPECT_EQ(meter.dueSlot(15, 0), -1) << "none whose fence was signalled";
    meter.slots[0].frame = 11;
    EXPECT_EQ(meter.dueSlot(15, rig.gpu.lastSignaled()), 0) << "the lower slot on equal frames";
    meter.slots[0].frame = 10;

    // Slot 0's reading taken back at frame 14: the others stay pending.
    const std::vector<uint8_t> bytes = cells(0.0f);
    void* mapped = nullptr;
    ASSERT_EQ(meter.readbacks[0].resource->Map(0, nullptr, &mapped), S_OK);
    std::memcpy(static_cast<uint8_t*>(mapped) + meter.footprint.Offset, bytes.data(), bytes.size());
    meter.readbacks[0].resource->Unmap(0, nullptr);
    AtmoStage::Metering metering;
    meter.takeReadings(rig.gpu, 14, 0, 100, metering);
    ASSERT_EQ(metering.pending.size(), 1u);
    EXPECT_EQ(metering.pending[0].frame, 10);
    EXPECT_FLOAT_EQ(metering.pending[0].log2Luminance, float(meanOf(0, kCells)));
    EXPECT_FALSE(meter.slots[0].pending);
    EXPECT_TRUE(meter.slots[1].pending);
    EXPECT_EQ(meter.slotToDraw(), 0);
    EXPECT_EQ(meter.waitsForDue, 0u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

class D3D12ExposureMeterDrawTest : public D3D12RendererRig {};

TEST_F(D3D12ExposureMeterDrawTest, AGreyPictureIsMeteredThroughTheExecutorAndReadFourFramesLater)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
    D3D12ExposureMeter meter;
    ASSERT_TRUE(meter.ensureExposureMeter(gpu));
    // A picture of grey 128.
    std::vector<uint32_t> texels(64 * 32, 0xFF808080u);
    D3D12Texture picture;
    ASSERT_TRUE(gpu.textureFromPixels(texels.data(), 64, 32, picture));
    AtmoConstants view{};
    view.atmoGrade = {1, 1, 1, 1};
    const D3D12_GPU_VIRTUAL_ADDRESS constants = gpu.uploadConstants(&view, sizeof view, sizeof view);
    const D3D12Program* vertex = D3D12HubProbe::programSet(impl).program(0, "bvs");
    const D3D12Program* pixel = D3D12HubProbe::programSet(impl).program(0, "bpsMeter");
    ASSERT_TRUE(vertex && pixel);
    ASSERT_TRUE(meter.draw(gpu, D3D12HubProbe::drawState(impl), picture, vertex, pixel, constants, 10));
    EXPECT_EQ(meter.refused, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(meter.draws, 1u);
    gpu.submit(false);
    gpu.finish();

    AtmoStage::Metering metering;
    meter.takeReadings(gpu, 13, 0, 100, metering);
    EXPECT_TRUE(metering.pending.empty()) << "three frames is too early";
    meter.takeReadings(gpu, 14, 0, 100, metering);
    ASSERT_EQ(metering.pending.size(), 1u);
    EXPECT_NEAR(metering.pending[0].log2Luminance, std::log2(128.0f / 255.0f), 2e-3);
    EXPECT_EQ(metering.pending[0].belowZero, 0.0f);
    EXPECT_EQ(metering.readingsTaken, 1u);
    EXPECT_TRUE(metering.belowBlack.any) << "the reading's share goes into the record the report reads";
    EXPECT_EQ(metering.belowBlack.lastShare, 0.0f);
}

} // namespace
} // namespace qv::test
