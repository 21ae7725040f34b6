#include "render/d3d12/pipelines/d3d12_program.h"

#include "platform/gfx/shader_program.h"
#include "render/shaders/shader_digest.h"

#include <algorithm>

namespace qv {

namespace {

using plat::gfx::BindingKind;
using plat::gfx::ResourceDimension;

ProgramKind kindOf(plat::gfx::ShaderStage stage)
{
    switch (stage) {
    case plat::gfx::ShaderStage::Vertex: return ProgramKind::Vertex;
    case plat::gfx::ShaderStage::Geometry: return ProgramKind::Geometry;
    case plat::gfx::ShaderStage::Hull: return ProgramKind::Hull;
    case plat::gfx::ShaderStage::Domain: return ProgramKind::Domain;
    case plat::gfx::ShaderStage::Compute: return ProgramKind::Compute;
    default: return ProgramKind::Pixel;
    }
}

// The dimension as shader views number it: 1 a buffer, 2 to 10 the texture kinds.
uint8_t viewDimension(ResourceDimension dimension)
{
    switch (dimension) {
    case ResourceDimension::TypedBuffer:
    case ResourceDimension::StructuredBuffer: return 1;
    case ResourceDimension::Texture1D: return 2;
    case ResourceDimension::Texture1DArray: return 3;
    case ResourceDimension::Texture2D: return 4;
    case ResourceDimension::Texture2DArray: return 5;
    case ResourceDimension::Texture2DMS: return 6;
    case ResourceDimension::Texture2DMSArray: return 7;
    case ResourceDimension::Texture3D: return 8;
    case ResourceDimension::TextureCube: return 9;
    case ResourceDimension::TextureCubeArray: return 10;
    default: return 0;
    }
}

// The image formats SPIR-V numbers 21 (Rgba32i) to 41 (R64i) hold integers.
bool integerFormat(uint32_t imageFormat)
{
    return imageFormat >= 21 && imageFormat <= 41;
}

bool refuse(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

ProgramDigest programDigest(const std::vector<uint8_t>& bytecode)
{
    ShaderDigest digest;
    digest.addBytes(bytecode.data(), bytecode.size());
    return ProgramDigest{{digest.lanes[0], digest.lanes[1]}};
}

bool D3D12Program::reflect(std::string* error)
{
    plat::gfx::ShaderProgram summary;
    std::string reason;
    if (!plat::gfx::decodeShaderProgram(bytecode.data(), bytecode.size(), summary, reason))
        return refuse(error, ("its reflection could not be read: " + reason).c_str());
    kind = kindOf(summary.stage);
    for (const plat::gfx::ShaderBinding& b : summary.bindings) {
        if (b.space != 0) {
            if (error)
                *error = "a binding in register space " + std::to_string(b.space) + ", which the root signature lacks";
            return false;
        }
        const uint64_t count = b.count == 0 ? 1 : b.count;
        switch (b.kind) {
        case BindingKind::ConstantBlock:
            if (b.slot >= constantSlots)
                return refuse(error, "a constant buffer above b10");
            constantSizes[b.slot] = std::max<uint32_t>(b.size, 16);
            break;
        case BindingKind::Resource:
            for (uint64_t s = b.slot; s < b.slot + count; ++s) {
                if (s >= textureSlots)
                    return refuse(error, "an SRV above t127");
                textureDims[s] = viewDimension(b.dimension);
                textureInteger[s] = integerFormat(b.imageFormat);
                if (b.dimension == ResourceDimension::StructuredBuffer)
                    textureStrides[s] = uint16_t(b.stride == 0 ? 4 : std::min<uint32_t>(b.stride, 65535));
                textureCount = std::max(textureCount, uint32_t(s + 1));
            }
            break;
        case BindingKind::Sampler:
            for (uint64_t s = b.slot; s < b.slot + count; ++s) {
                if (s >= samplerSlots)
                    return refuse(error, "a sampler above s15");
                samplerUsed[s] = true;
                samplerCount = std::max(samplerCount, uint32_t(s + 1));
            }
            break;
        case BindingKind::ReadWrite:
            for (uint64_t s = b.slot; s < b.slot + count; ++s) {
                if (s >= unorderedSlots)
                    return refuse(error, "a UAV above u3");
                const uint8_t dimension = viewDimension(b.dimension);
                unorderedDims[s] = dimension == 0 ? 1 : dimension;
                if (b.dimension == ResourceDimension::StructuredBuffer) {
                    unorderedKinds[s] = 2;
                    unorderedStrides[s] = uint16_t(b.stride == 0 ? 4 : std::min<uint32_t>(b.stride, 65535));
                } else {
                    unorderedKinds[s] = 1;
                    unorderedInteger[s] = integerFormat(b.imageFormat);
                }
                unorderedCount = std::max(unorderedCount, uint32_t(s + 1));
            }
            break;
        }
    }
    if (kind == ProgramKind::Pixel)
        for (const plat::gfx::ShaderSignatureElement& out : summary.outputs)
            if (out.semantic == "SV_TARGET")
                targetOutputs = std::max(targetOutputs, out.index + 1);
    return true;
}

std::string programLabel(const D3D12Program* program)
{
    if (!program)
        return "none";
    if (!program->name.empty())
        return program->name;
    return "#" + std::to_string(program->id);
}

} // namespace qv
