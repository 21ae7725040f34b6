#include "render/d3d12/vendor_links/d3d12_nrd_denoiser.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

namespace nrd = plat::nrd;

// An integration that records what it is asked and fails where the test says.
struct FakeNrd {
    std::vector<std::vector<uint32_t>> created;
    std::vector<nrd::CommonSettings> common;
    std::vector<nrd::ReblurSettings> reblur;
    std::vector<nrd::RelaxSettings> relax;
    std::vector<uint32_t> denoised;
    std::vector<nrd::Textures> textures;
    int32_t createResult = 0;
    bool failSettings = false;
    uint32_t destroyed = 0;
};

FakeNrd* gFake = nullptr;

class FakeIntegration final : public nrd::Integration {
public:
    int32_t create(const std::string& name, uint32_t, uint32_t, const uint32_t* denoisers, uint32_t count) override
    {
        EXPECT_EQ(name, "qv nrd");
        gFake->created.emplace_back(denoisers, denoisers + count);
        return gFake->createResult;
    }
    void destroy() override
    {
        if (gFake) // the rig lets go of the fake before its denoiser
            ++gFake->destroyed;
    }
    void newFrame() override {}
    void setCommonSettings(const nrd::CommonSettings& settings) override
    {
        if (gFake->failSettings)
            raiseNrdFailure("SetCommonSettings() failed!");
        gFake->common.push_back(settings);
    }
    void setReblurSettings(uint32_t, const nrd::ReblurSettings& settings) override
    {
        gFake->reblur.push_back(settings);
    }
    void setRelaxSettings(const nrd::RelaxSettings& settings) override { gFake->relax.push_back(settings); }
    void denoise(uint32_t denoiser, const nrd::Textures& textures, void*) override
    {
        gFake->denoised.push_back(denoiser);
        gFake->textures.push_back(textures);
    }
    uint64_t poolBytes() const override { return 24 * 1048576; }
};

std::unique_ptr<nrd::Integration> makeFake(const std::filesystem::path&, void*, void*, const nrd::Callbacks&,
                                           std::string&)
{
    return std::make_unique<FakeIntegration>();
}

struct NrdRig {
    test::D3D12GpuRig device{true};
    FakeNrd fake;
    NrdDenoiser denoiser{{}, makeFake};
    std::array<D3D12Texture, 9> textures;
    NrdDenoiser::Inputs request;

    NrdRig()
    {
        gFake = &fake;
        for (D3D12Texture& t : textures)
            t = device.committed(32, 16);
        device.gpu.openCommandList();
        request.viewDepth = &textures[0];
        request.normalRoughness = &textures[1];
        request.motion = &textures[2];
        request.diffuseIn = &textures[3];
        request.diffuseOut = &textures[4];
        request.width = 1920;
        request.height = 1080;
    }
    ~NrdRig() { gFake = nullptr; }
    bool run(std::string& reason) { return denoiser.run(device.gpu, request, reason); }
};

TEST(NrdDenoiserTest, AMissingTextureOrAnEmptySize)
{
    NrdRig rig;
    rig.request.width = 0;
    rig.request.height = 0;
    std::string reason;
    EXPECT_FALSE(rig.run(reason));
    EXPECT_EQ(reason, "a texture is missing");
    rig.request.width = 64;
    rig.request.height = 32;
    rig.request.motion = nullptr;
    EXPECT_FALSE(rig.run(reason));
    EXPECT_EQ(reason, "a texture is missing");
    EXPECT_TRUE(rig.fake.created.empty());
}

TEST(NrdDenoiserTest, WithoutTheLibrariesItIsNeverMade)
{
    test::D3D12GpuRig device(true);
    test::TempFolder folder;
    NrdDenoiser denoiser(folder.root());
    std::array<D3D12Texture, 5> textures;
    for (D3D12Texture& t : textures)
        t = device.committed(16, 16);
    NrdDenoiser::Inputs request;
    request.viewDepth = &textures[0];
    request.normalRoughness = &textures[1];
    request.motion = &textures[2];
    request.diffuseIn = &textures[3];
    request.diffuseOut = &textures[4];
    request.width = request.height = 16;
    std::string reason;
    EXPECT_FALSE(denoiser.run(device.gpu, request, reason));
    EXPECT_EQ(reason, "NRD would not be made (1)");
    EXPECT_EQ(denoiser.describe(), "NRD (ReBLUR) not made yet");
    EXPECT_EQ(describeNrd(denoiser, reason), "NRD (ReBLUR) not made yet; last refused: NRD would not be made (1)");
    std::string why;
    EXPECT_EQ(plat::nrd::makeIntegration(folder.root(), nullptr, nullptr, {}, why), nullptr);
    EXPECT_EQ(why, "NRD.dll is not beside the program");
}

TEST(NrdDenoiserTest, SpecularWithTheShadowPairRunsReblurAlone)
{
    NrdRig rig;
    rig.request.shadowIn = &rig.textures[5];
    rig.request.shadowOut = &rig.textures[6];
    rig.request.specularIn = &rig.textures[7];
    rig.request.specularOut = &rig.textures[8];
    std::string reason;
    ASSERT_TRUE(rig.run(reason)) << reason;
    EXPECT_EQ(rig.fake.created, (std::vector<std::vector<uint32_t>>{{2}}));
    EXPECT_EQ(rig.fake.denoised, (std::vector<uint32_t>{2}));
    EXPECT_TRUE(rig.fake.relax.empty());
    EXPECT_TRUE(rig.fake.reblur[0].hitReconstruction3x3);
    EXPECT_EQ(rig.fake.textures[0].at(nrd::Slot::InSpecularRadianceHitDistance), rig.textures[7].resource.Get());
    EXPECT_EQ(rig.denoiser.describe(), "NRD 4.18.0 (ReBLUR diffuse and specular, the path's) at 1920x1080, 24 MB, 1 "
                                       "frames");
    // Reads are shader resources, writes unordered access.
    EXPECT_EQ(rig.textures[7].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
    EXPECT_EQ(rig.textures[8].layout, D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS);
}

TEST(NrdDenoiserTest, TheShadowPairAddsRelaxWithTheWholeHistory)
{
    NrdRig rig;
    rig.request.shadowIn = &rig.textures[5];
    rig.request.shadowOut = &rig.textures[6];
    rig.request.historyLength = 100;
    std::string reason;
    ASSERT_TRUE(rig.run(reason)) << reason;
    EXPECT_EQ(rig.fake.created, (std::vector<std::vector<uint32_t>>{{0, 1}}));
    EXPECT_EQ(rig.fake.denoised, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(rig.fake.reblur[0].maxAccumulatedFrames, 63u);
    EXPECT_EQ(rig.fake.relax[0].diffuseMaxAccumulatedFrames, 100u);
    EXPECT_FALSE(rig.fake.reblur[0].hitReconstruction3x3);
    EXPECT_EQ(rig.fake.textures[1].at(nrd::Slot::InDiffuseRadianceHitDistance), rig.textures[5].resource.Get());
    EXPECT_NE(rig.denoiser.describe().find("(ReBLUR diffuse; ReLAX diffuse, the lamps' shadow)"), std::string::npos);

    // The set of denoisers changes: made again.
    rig.request.shadowIn = rig.request.shadowOut = nullptr;
    ASSERT_TRUE(rig.run(reason)) << reason;
    EXPECT_EQ(rig.fake.created.size(), 2u);
    EXPECT_EQ(rig.fake.destroyed, 1u);
}

TEST(NrdDenoiserTest, TheFirstFrameAfterAMakeRestartsTheHistory)
{
    NrdRig rig;
    rig.request.frameIndex = 5;
    std::string reason;
    ASSERT_TRUE(rig.run(reason));
    rig.request.frameIndex = 6;
    ASSERT_TRUE(rig.run(reason));
    rig.request.reset = true;
    rig.request.frameIndex = 7;
    ASSERT_TRUE(rig.run(reason));
    ASSERT_EQ(rig.fake.common.size(), 3u);
    EXPECT_TRUE(rig.fake.common[0].restart);
    EXPECT_FALSE(rig.fake.common[1].restart);
    EXPECT_TRUE(rig.fake.common[2].restart);
    EXPECT_EQ(rig.fake.common[1].frameIndex, 6u);
    EXPECT_EQ(rig.fake.common[1].rectSizePrevious, (std::array<uint32_t, 2>{1920, 1080}));
    EXPECT_EQ(rig.fake.created.size(), 1u);
    EXPECT_EQ(rig.denoiser.frames(), 3u);
}

TEST(NrdDenoiserTest, AFailureRefusesItsSizeUntilAnotherComes)
{
    NrdRig rig;
    rig.fake.failSettings = true;
    std::string reason;
    EXPECT_FALSE(rig.run(reason));
    EXPECT_EQ(reason, "NRD: SetCommonSettings() failed!");
    EXPECT_FALSE(rig.denoiser.made());
    EXPECT_EQ(rig.denoiser.describe(), "NRD (ReBLUR) failed at 1920x1080: NRD: SetCommonSettings() failed!");

    rig.fake.failSettings = false;
    EXPECT_FALSE(rig.run(reason)); // the same size: refused at once, nothing made
    EXPECT_EQ(rig.fake.created.size(), 1u);

    rig.request.width = 1280;
    rig.request.height = 720;
    ASSERT_TRUE(rig.run(reason)) << reason;
    EXPECT_EQ(rig.fake.created.size(), 2u);
    EXPECT_TRUE(rig.denoiser.failure().empty());
}

TEST(NrdDenoiserTest, ARefusedMakeKeepsNoFailedSize)
{
    NrdRig rig;
    rig.fake.createResult = 3;
    std::string reason;
    EXPECT_FALSE(rig.run(reason));
    EXPECT_EQ(reason, "NRD would not be made (3)");
    rig.fake.createResult = 0;
    EXPECT_TRUE(rig.run(reason));
}

TEST(NrdDenoiserTest, TheRenderInterfacesAbortCarriesItsLastError)
{
    NrdDenoiser denoiser({}, makeFake);
    NrdDenoiser::keepNriMessage(1, "nri.cpp", 3, "a warning", &denoiser);
    EXPECT_TRUE(denoiser.lastNriMessage().empty());
    NrdDenoiser::keepNriMessage(2, "nri.cpp", 418, "out of memory", &denoiser);
    try {
        NrdDenoiser::abortFromNri(&denoiser);
        FAIL() << "no failure raised";
    } catch (const NrdFailure& failure) {
        EXPECT_STREQ(failure.what(), "NRI: out of memory (nri.cpp:418)");
    }
}

} // namespace
} // namespace qv
