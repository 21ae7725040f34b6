// Root signatures through their serialised form: the device's serialiser, the reader the
// device makes root signatures with, and the bytes each refuses.
#include "d3d12_fixture.h"

#include "platform/gfx/d3d12_objects.h"

#include <cstring>
#include <functional>

namespace qv::plat::gfx::test {
namespace {

// A table of two ranges, a block of 48 root constants, a root UAV and a root CBV: every
// kind of parameter, with numbers that differ from field to field.
struct SampleRoot {
    D3D12_DESCRIPTOR_RANGE1 ranges[2] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 3, 2, 1, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 2, 5, 0, D3D12_DESCRIPTOR_RANGE_FLAG_DESCRIPTORS_VOLATILE, 7},
    };
    D3D12_ROOT_PARAMETER1 parameters[4] = {};
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc{};

    SampleRoot()
    {
        parameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        parameters[0].DescriptorTable = {2, ranges};
        parameters[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        parameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        parameters[1].Constants = {4, 2, 48};
        parameters[2].ParameterType = D3D12_ROOT_PARAMETER_TYPE_UAV;
        parameters[2].Descriptor = {6, 3, D3D12_ROOT_DESCRIPTOR_FLAG_DATA_VOLATILE};
        parameters[3].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
        parameters[3].Descriptor = {1, 0, D3D12_ROOT_DESCRIPTOR_FLAG_NONE};
        parameters[3].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
        desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
        desc.Desc_1_1 = {4, parameters, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
    }
};

ComPtr<ID3D12DeviceConfiguration> configurationOf(D3d12Rig& rig)
{
    ComPtr<ID3D12DeviceConfiguration> out;
    EXPECT_EQ(rig.device->QueryInterface(IID_PPV_ARGS(&out)), S_OK);
    return out;
}

D3d12Config withSdk()
{
    D3d12Config config;
    config.sdkVersion = 614;
    return config;
}

void put(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

} // namespace

TEST(D3D12RootSignatureTest, TheDevicesSerialisedFormReadsBackWhole)
{
    D3d12Rig rig(withSdk());
    const SampleRoot sample;
    ComPtr<ID3DBlob> blob, error;
    ASSERT_EQ(configurationOf(rig)->SerializeVersionedRootSignature(&sample.desc, &blob, &error), S_OK);
    EXPECT_EQ(error, nullptr);
    ComPtr<ID3D12RootSignature> root;
    ASSERT_EQ(rig.device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(&root)),
              S_OK);

    const D3d12RootLayout& layout = static_cast<D3d12RootSignature*>(root.Get())->layout();
    const D3D12_ROOT_SIGNATURE_DESC1& read = layout.desc().Desc_1_1;
    EXPECT_EQ(layout.desc().Version, D3D_ROOT_SIGNATURE_VERSION_1_1);
    EXPECT_EQ(read.Flags, sample.desc.Desc_1_1.Flags);
    ASSERT_EQ(read.NumParameters, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const D3D12_ROOT_PARAMETER1& got = read.pParameters[i];
        const D3D12_ROOT_PARAMETER1& want = sample.parameters[i];
        EXPECT_EQ(got.ParameterType, want.ParameterType);
        EXPECT_EQ(got.ShaderVisibility, want.ShaderVisibility);
        if (want.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            ASSERT_EQ(got.DescriptorTable.NumDescriptorRanges, 2u);
            EXPECT_EQ(std::memcmp(got.DescriptorTable.pDescriptorRanges, sample.ranges, sizeof sample.ranges), 0);
        } else if (want.ParameterType == D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
            EXPECT_EQ(std::memcmp(&got.Constants, &want.Constants, sizeof want.Constants), 0);
        } else {
            EXPECT_EQ(std::memcmp(&got.Descriptor, &want.Descriptor, sizeof want.Descriptor), 0);
        }
    }
    // What was read serialises to the very bytes it was read from.
    std::vector<uint8_t> again;
    std::string reason;
    ASSERT_TRUE(serializeRootSignature(layout.desc(), again, reason)) << reason;
    EXPECT_EQ(again, static_cast<D3d12RootSignature*>(root.Get())->blob());
}

TEST(D3D12RootSignatureTest, TheSerialiserGivesItsReasonAsTheErrorBlob)
{
    D3d12Rig rig(withSdk());
    SampleRoot sample;
    sample.desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_0;
    ComPtr<ID3DBlob> blob, error;
    EXPECT_EQ(configurationOf(rig)->SerializeVersionedRootSignature(&sample.desc, &blob, &error), E_INVALIDARG);
    EXPECT_EQ(blob, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(static_cast<const char*>(error->GetBufferPointer()),
                 "only version 1.1 root signatures are serialised here");
    EXPECT_EQ(configurationOf(rig)->SerializeVersionedRootSignature(nullptr, &blob, nullptr), E_INVALIDARG);
}

TEST(D3D12RootSignatureTest, BytesTheSerialiserCouldNotHaveWrittenAreRefused)
{
    D3d12Rig rig(withSdk());
    const SampleRoot sample;
    std::vector<uint8_t> good;
    std::string reason;
    ASSERT_TRUE(serializeRootSignature(sample.desc, good, reason)) << reason;
    // Words: magic, version, flags, count; parameter 0 at 16: type, visibility, ranges,
    // then its first range's type at 28.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"another magic", [](auto& b) { b[0] = 'X'; }, "the bytes are not a serialised root signature"},
        {"version 1.0", [](auto& b) { put(b, 4, D3D_ROOT_SIGNATURE_VERSION_1_0); },
         "the serialised root signature is of version 1, not 1.1"},
        {"a huge count", [](auto& b) { put(b, 12, 0x40000000); },
         "the serialised root signature names 1073741824 parameters, more than its bytes hold"},
        {"a huge range count", [](auto& b) { put(b, 24, 0x40000000); },
         "root parameter 0 names 1073741824 ranges, more than the bytes hold"},
        {"an unknown stage", [](auto& b) { put(b, 20, 99); }, "root parameter 0 is visible to an unknown stage"},
        {"an unknown range", [](auto& b) { put(b, 28, 9); }, "root parameter 0 has a range of an unknown type"},
        {"an unknown parameter", [](auto& b) { put(b, 16, 5); }, "root parameter 0 has an unknown type"},
        {"unknown flags", [](auto& b) { put(b, 8, 0x1000); }, "the serialised root signature has unknown flags"},
        {"no descriptors", [](auto& b) { put(b, 32, 0); },
         "the serialised root signature does not hold a root signature: root parameter 0's range 0 holds no "
         "descriptors"},
        {"a byte more", [](auto& b) { b.push_back(0); }, "the serialised root signature has 1 bytes past its end"},
        {"one parameter fewer", [](auto& b) { put(b, 12, 3); },
         "the serialised root signature has 20 bytes past its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        D3d12RootLayout layout;
        std::string error;
        EXPECT_FALSE(layout.read(bytes.data(), bytes.size(), error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(layout.parameters().size(), 0u);
        ComPtr<ID3D12RootSignature> root;
        EXPECT_EQ(rig.device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&root)), E_INVALIDARG);
        ASSERT_FALSE(rig.soft().messages().empty());
        EXPECT_EQ(rig.soft().messages().back(), std::string("CreateRootSignature: ") + c.reason);
    }
    // Every cut of the bytes is refused, none read past its end.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
        D3d12RootLayout layout;
        std::string error;
        EXPECT_FALSE(layout.read(cut.data(), cut.size(), error)) << size;
    }
}

} // namespace qv::plat::gfx::test
