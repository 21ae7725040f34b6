#include "platform/gfx/d3d12_root_signature.h"

#include <cstring>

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

namespace {

// Reads the words of serialised bytes, each read checked against their end.
class Words {
public:
    Words(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool next(uint32_t& word)
    {
        if (size_ - at_ < 4)
            return false;
        word = uint32_t(bytes_[at_]) | uint32_t(bytes_[at_ + 1]) << 8 | uint32_t(bytes_[at_ + 2]) << 16 |
               uint32_t(bytes_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// The flags each word may hold: a word with other bits is not one the serialiser wrote,
// and would not be a value of its type.
constexpr uint32_t kSignatureFlags = 0xFFF;
constexpr uint32_t kRangeFlags = 0x1000F;
constexpr uint32_t kDescriptorFlags = 0xE;

} // namespace

bool D3d12RootLayout::read(const void* bytes, size_t size, std::string& error)
{
    desc_ = {};
    parameters_.clear();
    ranges_.clear();
    const auto fail = [&](const std::string& why) {
        parameters_.clear();
        ranges_.clear();
        desc_ = {};
        error = why;
        return false;
    };
    if (!bytes || size < 16 || std::memcmp(bytes, kMagic, 4) != 0)
        return fail("the bytes are not a serialised root signature");
    Words words(static_cast<const uint8_t*>(bytes) + 4, size - 4);
    const std::string cut = "the serialised root signature ends early";
    uint32_t version = 0, flags = 0, count = 0;
    if (!words.next(version) || !words.next(flags) || !words.next(count))
        return fail(cut);
    if (version != D3D_ROOT_SIGNATURE_VERSION_1_1)
        return fail("the serialised root signature is of version " + std::to_string(version) + ", not 1.1");
    if (flags & ~kSignatureFlags)
        return fail("the serialised root signature has unknown flags");
    // Every parameter takes at least four words, so a count the bytes cannot hold is refused
    // before it sizes anything.
    if (count > words.left() / 16)
        return fail("the serialised root signature names " + std::to_string(count) +
                    " parameters, more than its bytes hold");
    parameters_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        D3D12_ROOT_PARAMETER1& p = parameters_[i];
        uint32_t type = 0, visibility = 0;
        if (!words.next(type) || !words.next(visibility))
            return fail(cut);
        const std::string where = "root parameter " + std::to_string(i);
        if (type > D3D12_ROOT_PARAMETER_TYPE_UAV)
            return fail(where + " has an unknown type");
        if (visibility > D3D12_SHADER_VISIBILITY_MESH)
            return fail(where + " is visible to an unknown stage");
        p.ParameterType = D3D12_ROOT_PARAMETER_TYPE(type);
        p.ShaderVisibility = D3D12_SHADER_VISIBILITY(visibility);
        if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            uint32_t rangeCount = 0;
            if (!words.next(rangeCount))
                return fail(cut);
            if (rangeCount > words.left() / 24)
                return fail(where + " names " + std::to_string(rangeCount) + " ranges, more than the bytes hold");
            std::vector<D3D12_DESCRIPTOR_RANGE1>& ranges = ranges_.emplace_back(rangeCount);
            for (D3D12_DESCRIPTOR_RANGE1& r : ranges) {
                uint32_t rangeType = 0, rangeFlags = 0;
                if (!words.next(rangeType) || !words.next(r.NumDescriptors) || !words.next(r.BaseShaderRegister) ||
                    !words.next(r.RegisterSpace) || !words.next(rangeFlags) ||
                    !words.next(r.OffsetInDescriptorsFromTableStart))
                    return fail(cut);
                if (rangeType > D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER)
                    return fail(where + " has a range of an unknown type");
                if (rangeFlags & ~kRangeFlags)
                    return fail(where + " has a range with unknown flags");
                r.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE(rangeType);
                r.Flags = D3D12_DESCRIPTOR_RANGE_FLAGS(rangeFlags);
            }
            p.DescriptorTable = {rangeCount, ranges.data()};
        } else if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
            if (!words.next(p.Constants.ShaderRegister) || !words.next(p.Constants.RegisterSpace) ||
                !words.next(p.Constants.Num32BitValues))
                return fail(cut);
        } else {
            uint32_t descriptorFlags = 0;
            if (!words.next(p.Descriptor.ShaderRegister) || !words.next(p.Descriptor.RegisterSpace) ||
                !words.next(descriptorFlags))
                return fail(cut);
            if (descriptorFlags & ~kDescriptorFlags)
                return fail(where + " has unknown flags");
            p.Descriptor.Flags = D3D12_ROOT_DESCRIPTOR_FLAGS(descriptorFlags);
        }
    }
    if (words.left() != 0)
        return fail("the serialised root signature has " + std::to_string(words.left()) + " bytes past its end");
    desc_.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
    desc_.Desc_1_1 = {count, parameters_.data(), 0, nullptr, D3D12_ROOT_SIGNATURE_FLAGS(flags)};
    // What the serialiser refuses is refused here too: the description read must serialise.
    std::vector<uint8_t> again;
    std::string why;
    if (!serializeRootSignature(desc_, again, why))
        return fail("the serialised root signature does not hold a root signature: " + why);
    return true;
}

} // namespace qv::plat::gfx
