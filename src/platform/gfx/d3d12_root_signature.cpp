#include "platform/gfx/d3d12_root_signature.h"

namespace qv::plat::gfx {

namespace {

constexpr uint8_t kMagic[4] = {'Q', 'V', 'R', 'S'};
// A root signature holds at most 64 words; a table costs one, a root descriptor two.
constexpr uint32_t kRootWords = 64;

void put(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

bool knownRange(D3D12_DESCRIPTOR_RANGE_TYPE type)
{
    return type == D3D12_DESCRIPTOR_RANGE_TYPE_SRV || type == D3D12_DESCRIPTOR_RANGE_TYPE_UAV ||
           type == D3D12_DESCRIPTOR_RANGE_TYPE_CBV || type == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
}

bool writeTable(const D3D12_ROOT_DESCRIPTOR_TABLE1& table, uint32_t index, std::vector<uint8_t>& bytes,
                std::string& error)
{
    const std::string where = "root parameter " + std::to_string(index);
    if (table.NumDescriptorRanges == 0 || !table.pDescriptorRanges) {
        error = where + " is a table without ranges";
        return false;
    }
    const bool samplers = table.pDescriptorRanges[0].RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
    put(bytes, table.NumDescriptorRanges);
    for (UINT r = 0; r < table.NumDescriptorRanges; ++r) {
        const D3D12_DESCRIPTOR_RANGE1& range = table.pDescriptorRanges[r];
        const std::string at = where + "'s range " + std::to_string(r);
        if (!knownRange(range.RangeType)) {
            error = at + " has an unknown type";
            return false;
        }
        if ((range.RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER) != samplers) {
            error = at + " mixes samplers with views in one table";
            return false;
        }
        if (range.NumDescriptors == 0) {
            error = at + " holds no descriptors";
            return false;
        }
        for (uint32_t word : {uint32_t(range.RangeType), range.NumDescriptors, range.BaseShaderRegister,
                              range.RegisterSpace, uint32_t(range.Flags), range.OffsetInDescriptorsFromTableStart})
            put(bytes, word);
    }
    return true;
}

} // namespace

bool serializeRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC& desc, std::vector<uint8_t>& bytes,
                            std::string& error)
{
    bytes.clear();
    if (desc.Version != D3D_ROOT_SIGNATURE_VERSION_1_1) {
        error = "only version 1.1 root signatures are serialised here";
        return false;
    }
    const D3D12_ROOT_SIGNATURE_DESC1& d = desc.Desc_1_1;
    if (d.NumParameters > 0 && !d.pParameters) {
        error = "the root signature names parameters it does not give";
        return false;
    }
    if (d.NumStaticSamplers > 0) {
        error = "static samplers are not serialised here";
        return false;
    }
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    put(bytes, uint32_t(desc.Version));
    put(bytes, uint32_t(d.Flags));
    put(bytes, d.NumParameters);
    uint32_t words = 0;
    for (UINT i = 0; i < d.NumParameters; ++i) {
        const D3D12_ROOT_PARAMETER1& p = d.pParameters[i];
        put(bytes, uint32_t(p.ParameterType));
        put(bytes, uint32_t(p.ShaderVisibility));
        switch (p.ParameterType) {
        case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE:
            if (!writeTable(p.DescriptorTable, i, bytes, error))
                return false;
            words += 1;
            break;
        case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
            put(bytes, p.Constants.ShaderRegister);
            put(bytes, p.Constants.RegisterSpace);
            put(bytes, p.Constants.Num32BitValues);
            words += p.Constants.Num32BitValues;
            break;
        case D3D12_ROOT_PARAMETER_TYPE_CBV:
        case D3D12_ROOT_PARAMETER_TYPE_SRV:
        case D3D12_ROOT_PARAMETER_TYPE_UAV:
            put(bytes, p.Descriptor.ShaderRegister);
            put(bytes, p.Descriptor.RegisterSpace);
            put(bytes, uint32_t(p.Descriptor.Flags));
            words += 2;
            break;
        default: error = "root parameter " + std::to_string(i) + " has an unknown type"; return false;
        }
    }
    if (words > kRootWords) {
        error = "the root signature takes " + std::to_string(words) + " words, more than its 64";
        return false;
    }
    return true;
}

} // namespace qv::plat::gfx
