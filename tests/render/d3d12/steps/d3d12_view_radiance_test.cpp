// The frame's view block on this backend: the world camera's view record as each frame
// starts it, with its radiance word (atmoTransport.w) 1 only while the frame draws into its
// picture in radiance, staged and bound at b3 each time it is set.
#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/frame/console_rect_fixture.h"
#include "world/atmosphere/atmo_constants.h"

#include <cstddef>
#include <cstring>

namespace qv::test {
namespace {

using D3D12ViewRadianceTest = D3D12RendererRig;

constexpr size_t kWord = offsetof(AtmoConstants, atmoTransport) + 3 * sizeof(float);

float wordOf(const std::array<uint8_t, 560>& block)
{
    float word = 0;
    std::memcpy(&word, block.data() + kWord, sizeof word);
    return word;
}

// The block with its radiance word taken out, to hold against the world's record.
std::array<uint8_t, 560> withoutWord(std::array<uint8_t, 560> block)
{
    std::memset(block.data() + kWord, 0, sizeof(float));
    return block;
}

TEST_F(D3D12ViewRadianceTest, TheViewBlockIsTheWorldsRecordWithItsRadianceWordAsTheFrameDraws)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 16, 16, 64, 64, 0x000000FF);
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    // The frame started the world's record from the sky's block, and ends out of radiance.
    AtmoConstants sky;
    D3D12HubProbe::resolve(impl).atmosphere.envConstants(sky);
    std::array<uint8_t, 560> record{};
    std::memcpy(record.data(), &sky, sizeof sky);
    EXPECT_EQ(withoutWord(D3D12HubProbe::worldView(impl)), withoutWord(record));
    EXPECT_FALSE(impl.inRadiance());
    EXPECT_EQ(wordOf(D3D12HubProbe::viewConstants(impl)), 0.0f);

    D3D12HubProbe::gpu(impl).openCommandList();
    for (const bool on : {true, false, true}) {
        const uint64_t address = impl.setRadiance(on);
        EXPECT_NE(address, 0u);
        EXPECT_EQ(D3D12HubProbe::drawState(impl).constants[3], address) << "bound at b3";
        EXPECT_EQ(wordOf(D3D12HubProbe::viewConstants(impl)), on ? 1.0f : 0.0f);
        EXPECT_EQ(impl.inRadiance(), on);
        EXPECT_EQ(withoutWord(D3D12HubProbe::viewConstants(impl)), withoutWord(D3D12HubProbe::worldView(impl)))
            << "the rest is the world's record";
    }
    // A frame starts out of radiance whatever the last one left.
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_FALSE(impl.inRadiance());
}

} // namespace
} // namespace qv::test
