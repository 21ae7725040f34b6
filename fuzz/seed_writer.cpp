// Writes the seeds the program's own encoders make: shader program blobs, serialised root
// signatures, card images and console executables, each into its harness's seed folder under the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/memory_card.h"
#include "platform/gfx/d3d12_root_signature.h"
#include "platform/gfx/shader_program.h"

namespace {

void writeSeed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void putWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

void writeShaderSeeds(const std::filesystem::path& folder)
{
    using namespace qv::plat::gfx;
    ShaderProgram vertex;
    vertex.entryPoint = "main";
    vertex.bindings.push_back({BindingKind::ConstantBlock, 0, 0, 1, 64, "frame"});
    vertex.spirv = {0x07230203, 0x00010000, 0, 8, 0};
    writeSeed(folder, "vertex", encodeShaderProgram(vertex));
    ShaderProgram compute;
    compute.stage = ShaderStage::Compute;
    compute.entryPoint = "cs";
    compute.bindings.push_back({BindingKind::Resource, 1, 2, 0, 0, "textures"});
    compute.bindings.push_back({BindingKind::ReadWrite, 0, 0, 1, 0, "out"});
    compute.bindings.push_back({BindingKind::Sampler, 3, 0, 4, 0, "samplers"});
    compute.threadGroup[0] = 8;
    compute.threadGroup[1] = 8;
    compute.threadGroup[2] = 1;
    compute.spirv = {0x07230203, 0x00010300, 0, 1, 0};
    writeSeed(folder, "compute", encodeShaderProgram(compute));
}

// A formatted card, and one with a two-block save and a one-block save on it.
void writeCardSeeds(const std::filesystem::path& folder)
{
    std::vector<uint8_t> image = qv::formattedCardImage();
    writeSeed(folder, "formatted", image);
    const auto entry = [&](uint32_t index, uint32_t state, uint32_t size, uint16_t next, const std::string& name) {
        uint8_t* frame = &image[(index + 1) * 128];
        std::fill(frame, frame + 128, 0);
        putWord(image, (index + 1) * 128, state);
        putWord(image, (index + 1) * 128 + 4, size);
        frame[8] = uint8_t(next);
        frame[9] = uint8_t(next >> 8);
        std::copy(name.begin(), name.end(), frame + 10);
        frame[127] = 0;
        for (int i = 0; i < 127; ++i)
            frame[127] ^= frame[i];
    };
    entry(0, 0x51, 16384, 1, "BASLUS-00001SAVE");
    entry(1, 0x53, 0, 0xFFFF, "");
    entry(2, 0x51, 8192, 0xFFFF, "BESLES-00002DATA");
    for (uint32_t block = 1; block <= 3; ++block)
        for (uint32_t i = 0; i < 8192; ++i)
            image[block * 8192 + i] = uint8_t(block * 31 + i);
    writeSeed(folder, "saves", image);
}

// A small executable that loads at 0x80010000, and one that asks for more than fits.
void writeExeSeeds(const std::filesystem::path& folder)
{
    std::vector<uint8_t> exe(2048 + 64, 0);
    const std::string magic = "PS-X EXE";
    std::copy(magic.begin(), magic.end(), exe.begin());
    putWord(exe, 16, 0x80010000);
    putWord(exe, 20, 0x80018000);
    putWord(exe, 24, 0x80010000);
    putWord(exe, 28, 64);
    putWord(exe, 40, 0x80020000);
    putWord(exe, 44, 256);
    putWord(exe, 48, 0x801FFF00);
    for (std::size_t i = 2048; i < exe.size(); i += 4)
        putWord(exe, i, 0x00000000);
    writeSeed(folder, "small", exe);
    putWord(exe, 28, 0x00300000);
    writeSeed(folder, "oversized", exe);
}

// A root signature with a table of two ranges, root constants and a root view.
void writeRootSignatureSeeds(const std::filesystem::path& folder)
{
    const D3D12_DESCRIPTOR_RANGE1 ranges[2] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 4, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 4},
    };
    D3D12_ROOT_PARAMETER1 parameters[3] = {};
    parameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[0].DescriptorTable = {2, ranges};
    parameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    parameters[1].Constants = {0, 0, 8};
    parameters[2].ParameterType = D3D12_ROOT_PARAMETER_TYPE_UAV;
    parameters[2].Descriptor = {1, 0, D3D12_ROOT_DESCRIPTOR_FLAG_NONE};
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc{};
    desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
    desc.Desc_1_1 = {3, parameters, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_NONE};
    std::vector<uint8_t> bytes;
    std::string reason;
    if (qv::plat::gfx::serializeRootSignature(desc, bytes, reason))
        writeSeed(folder, "table_constants_view", bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    writeShaderSeeds(root / "shader_program");
    writeRootSignatureSeeds(root / "root_signature");
    writeCardSeeds(root / "card_image");
    writeExeSeeds(root / "exe");
    return 0;
}
