#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/model/d3d12_model_services.h"
#include "render/pictures/image_file.h"

namespace qv::test {
namespace {

TEST(D3D12ModelServicesTest, ThePathCacheIsAutomaticOnlyForThePlainPicture)
{
    const uint32_t plain = 0x00030240;
    ModelFrame block;
    struct Case {
        const char* name;
        uint32_t flags;
        PathCacheAsk ask;
        void (*change)(ModelFrame&);
        bool wanted;
    };
    const auto none = [](ModelFrame&) {};
    const Case cases[] = {
        {"automatic, plain", plain, {}, none, true},
        {"on", 0, {false, 1, false}, none, true},
        {"off", plain, {false, 2, false}, none, false},
        {"forest tables bound, even on", plain, {true, 1, false}, none, false},
        {"clearing pending", plain, {false, 0, true}, none, false},
        {"matte", plain | 0x20, {}, none, false},
        {"a hit view", plain | (1u << 19), {}, none, false},
        {"a bit from 23", plain | (1u << 23), {}, none, false},
        {"no cones", plain & ~0x200u, {}, none, false},
        {"an unmasked bit is free", plain | 0x1, {}, none, true},
        {"cache fill", plain, {}, [](ModelFrame& b) { b.mfCache[2] = 1; }, false},
        {"cache view", plain, {}, [](ModelFrame& b) { b.mfCache[2] = 8; }, false},
        {"debug view", plain, {}, [](ModelFrame& b) { b.mfShow[0] = 3; }, false},
        {"texel above a half", plain, {}, [](ModelFrame& b) { b.mfTexel[2] = 0.75f; }, false},
        {"accumulating", plain, {}, [](ModelFrame& b) { b.mfDbg[2] = 4; }, false},
    };
    for (const Case& c : cases) {
        ModelFrame b = block;
        c.change(b);
        EXPECT_EQ(pathCacheWanted(c.flags, b, c.ask), c.wanted) << c.name;
    }
}

TEST(D3D12ModelServicesTest, SelfShadowSlotsGoToTheFirstFourAndPartnersShareThem)
{
    std::vector<SelfShadowPlacement> placements = {
        {-1, true}, {-1, false}, {-1, true}, {0, true}, {3, true},  {-1, true},
        {-1, true}, {-1, true},  {7, true},  {9, true}, {40, true},
    };
    std::array<int32_t, kShadowPlacements> slots{};
    EXPECT_EQ(selfShadowSlots(placements, slots), 4u);
    const int32_t expected[] = {0, -1, 1, 0, 0, 2, 3, -1, -1, -1, -1};
    for (size_t b = 0; b < std::size(expected); ++b)
        EXPECT_EQ(slots[b], expected[b]) << b;
    // 4 shares through 3 the slot of 0; the fifth independent placement (7) gets none, nor
    // does its partner 8; 9 names itself; 10 names a placement past the list.
    EXPECT_EQ(slots[126], -1);
    EXPECT_EQ(selfShadowSlots({}, slots), 0u);
}

TEST(D3D12ModelServicesTest, APlacementWithNothingShownTakesASlotOnlyForAShownPartner)
{
    // 0 shows nothing and nothing shares its slot; 1 shows nothing but 2 and, through 2, 3
    // share its slot, 3 shown; 4 and 5 show nothing, 5 sharing 4's slot; 6 is shown and takes
    // the slot 0 left.
    const std::vector<SelfShadowPlacement> placements = {
        {-1, true, false}, {-1, true, false}, {1, true, false}, {2, true, true},
        {-1, true, false}, {4, true, false},  {-1, true, true},
    };
    std::array<int32_t, kShadowPlacements> slots{};
    EXPECT_EQ(selfShadowSlots(placements, slots), 2u);
    const int32_t expected[] = {-1, 0, 0, 0, -1, -1, 1};
    for (size_t b = 0; b < std::size(expected); ++b)
        EXPECT_EQ(slots[b], expected[b]) << b;
    // A shown placement without its copy shows nothing on its partner's slot.
    EXPECT_EQ(selfShadowSlots({{-1, true, false}, {0, false, true}}, slots), 0u);
}

TEST(D3D12ModelServicesTest, TheShadowArraysTroubleReadsInWords)
{
    EXPECT_EQ(selfShadowArrayTrouble({}), "");
    EXPECT_EQ(selfShadowArrayTrouble({true, 0, "no memory"}), "; the whole array refused, the last: no memory");
    EXPECT_EQ(selfShadowArrayTrouble({false, 3, "too large"}), "; 3 tries that made none, the last: too large");
    EXPECT_EQ(selfShadowArrayTrouble({true, 2, "x"}), "; the whole array refused, 2 tries that made none, the last: x");
}

struct Livery {
    ModelResourceUse use;
};

TEST(D3D12ModelServicesTest, IdleLiveriesGoOldestFirstOnlyPast256MiB)
{
    const uint64_t mib = uint64_t(1) << 20;
    std::map<int, Livery> liveries;
    liveries[1] = {{0, 100 * mib, 0}};
    liveries[2] = {{10, 100 * mib, 0}};
    liveries[3] = {{1000, 300 * mib, 0}}; // in use
    trimLiveries(liveries, 1000);
    EXPECT_EQ(liveries.size(), 3u) << "200 MiB idle stay, however old";
    liveries[4] = {{5, 100 * mib, 0}};
    trimLiveries(liveries, 1000);
    EXPECT_EQ(liveries.count(1), 0u) << "the oldest goes";
    EXPECT_EQ(liveries.count(4), 1u) << "200 MiB are left";
    EXPECT_EQ(liveries.size(), 3u);
    liveries[5] = {{761, 200 * mib, 0}}; // 239 frames idle: not a candidate
    trimLiveries(liveries, 1000);
    EXPECT_EQ(liveries.size(), 4u);
}

TEST(D3D12ModelServicesTest, ThePhotoTextureIsMadeOncePerPhoto)
{
    D3D12GpuRig rig(true);
    ImageFile photo;
    photo.width = 4;
    photo.height = 2;
    photo.pixels.assign(4 * 2 * 4, 0x80);
    ModelPhoto kept;
    kept.update(rig.gpu, nullptr, 1);
    EXPECT_FALSE(kept.known);
    kept.update(rig.gpu, &photo, 1);
    ASSERT_TRUE(kept.texture.resource);
    EXPECT_EQ(kept.texture.width, 4u);
    EXPECT_EQ(kept.texture.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_NE(kept.texture.shaderViewSlot, 0u);
    const ID3D12Resource* made = kept.texture.resource.Get();
    kept.update(rig.gpu, &photo, 1);
    EXPECT_EQ(kept.texture.resource.Get(), made) << "the same photo";

    ImageFile broken;
    broken.width = 4;
    broken.height = 4;
    broken.bytes = {1, 2, 3};
    kept.update(rig.gpu, &broken, 2);
    EXPECT_FALSE(kept.texture.resource) << "it does not decode";
    EXPECT_EQ(kept.identity, 2u) << "remembered, so not tried again";
    ImageFile empty;
    D3D12Texture texture;
    EXPECT_FALSE(makePhotoTexture(rig.gpu, empty, texture));
}

TEST(D3D12ModelServicesTest, TheUpscalersTexturesAreForgottenIntoTheCommonState)
{
    D3D12GpuRig rig(true);
    std::array<D3D12Texture, 10> t;
    for (size_t i = 0; i < t.size(); ++i)
        if (i != 3)
            t[i] = rig.committed(2, 2);
    for (D3D12Texture& x : t)
        x.layout = D3D12_BARRIER_LAYOUT_SHADER_RESOURCE;
    UpscalerTextures up;
    up.main = {&t[0], &t[1], &t[2], &t[3]};
    up.exposure = &t[4];
    up.usesExposure = true;
    up.autoExposure = true;
    up.guides = {&t[5], &t[6], &t[7], &t[8]};
    forgetUpscalerStates(up, false);
    EXPECT_EQ(t[0].layout, D3D12_BARRIER_LAYOUT_COMMON);
    EXPECT_EQ(t[0].sync, D3D12_BARRIER_SYNC_ALL);
    EXPECT_EQ(t[0].access, D3D12_BARRIER_ACCESS_NO_ACCESS);
    EXPECT_EQ(t[3].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE) << "no resource";
    EXPECT_EQ(t[4].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE) << "exposure made by the upscaler";
    EXPECT_EQ(t[5].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE) << "no guides";
    up.autoExposure = false;
    forgetUpscalerStates(up, true);
    EXPECT_EQ(t[4].layout, D3D12_BARRIER_LAYOUT_COMMON);
    EXPECT_EQ(t[8].layout, D3D12_BARRIER_LAYOUT_COMMON);
    EXPECT_EQ(t[9].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
}

} // namespace
} // namespace qv::test
