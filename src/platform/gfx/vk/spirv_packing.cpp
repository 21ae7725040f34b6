#include "platform/gfx/vk/spirv_packing.h"

#include <map>
#include <set>

namespace qv::plat::gfx {

namespace {
// The module's own names, apart from the other rewrites' in a unity build.
namespace records {

constexpr uint32_t kHeaderWords = 5;
constexpr uint32_t kOpTypeInt = 21;
constexpr uint32_t kOpTypeFloat = 22;
constexpr uint32_t kOpTypeVector = 23;
constexpr uint32_t kOpTypeMatrix = 24;
constexpr uint32_t kOpTypeArray = 28;
constexpr uint32_t kOpTypeRuntimeArray = 29;
constexpr uint32_t kOpTypeStruct = 30;
constexpr uint32_t kOpConstant = 43;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kOpMemberDecorate = 72;
constexpr uint32_t kDecorationRowMajor = 4;
constexpr uint32_t kDecorationArrayStride = 6;
constexpr uint32_t kDecorationMatrixStride = 7;
constexpr uint32_t kDecorationOffset = 35;

// The module's types and the words of the decorations that lay them out.
struct Layouts {
    std::map<uint32_t, uint32_t> scalarBytes;                     // int or float type → bytes
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> composites; // vector or matrix → (part, count)
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> arrays;     // array → (element, length's constant)
    std::map<uint32_t, std::vector<uint32_t>> structs;            // struct → its members' types
    std::vector<std::pair<uint32_t, uint32_t>> runtimeArrays;     // (array, element)
    std::map<uint32_t, uint32_t> constants;                       // constant → its first word
    std::map<uint32_t, size_t> arrayStride;                       // type → the word of its stride
    std::map<std::pair<uint32_t, uint32_t>, size_t> memberOffset; // (struct, member) → the word
    std::map<std::pair<uint32_t, uint32_t>, size_t> matrixStride; // (struct, member) → the word
    std::set<std::pair<uint32_t, uint32_t>> rowMajor;             // (struct, member)
    std::map<uint32_t, uint32_t> packed;                          // type → its packed bytes
};

bool readLayouts(const std::vector<uint32_t>& words, Layouts& out, std::string& reason)
{
    for (size_t at = kHeaderWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xFFFF;
        if (count == 0 || at + count > words.size()) {
            reason = "the SPIR-V has an instruction past its end at word " + std::to_string(at);
            return false;
        }
        const uint32_t* w = &words[at];
        if ((opcode == kOpTypeInt || opcode == kOpTypeFloat) && count >= 3)
            out.scalarBytes[w[1]] = w[2] / 8;
        else if ((opcode == kOpTypeVector || opcode == kOpTypeMatrix) && count >= 4)
            out.composites[w[1]] = {w[2], w[3]};
        else if (opcode == kOpTypeArray && count >= 4)
            out.arrays[w[1]] = {w[2], w[3]};
        else if (opcode == kOpTypeRuntimeArray && count >= 3)
            out.runtimeArrays.push_back({w[1], w[2]});
        else if (opcode == kOpTypeStruct && count >= 2)
            out.structs[w[1]] = std::vector<uint32_t>(w + 2, w + count);
        else if (opcode == kOpConstant && count >= 4)
            out.constants[w[2]] = w[3];
        else if (opcode == kOpDecorate && count >= 4 && w[2] == kDecorationArrayStride)
            out.arrayStride[w[1]] = at + 3;
        else if (opcode == kOpMemberDecorate && count >= 4) {
            const std::pair member{w[1], w[2]};
            if (w[3] == kDecorationOffset && count >= 5)
                out.memberOffset[member] = at + 4;
            else if (w[3] == kDecorationMatrixStride && count >= 5)
                out.matrixStride[member] = at + 4;
            else if (w[3] == kDecorationRowMajor)
                out.rowMajor.insert(member);
        }
        at += count;
    }
    return true;
}

// The bytes a type takes packed as Direct3D packs a structured buffer's record.
uint32_t packedBytes(Layouts& l, uint32_t type)
{
    if (const auto found = l.packed.find(type); found != l.packed.end())
        return found->second;
    uint32_t bytes = 0;
    if (const auto scalar = l.scalarBytes.find(type); scalar != l.scalarBytes.end())
        bytes = scalar->second;
    else if (const auto composite = l.composites.find(type); composite != l.composites.end())
        bytes = packedBytes(l, composite->second.first) * composite->second.second;
    else if (const auto array = l.arrays.find(type); array != l.arrays.end())
        bytes = packedBytes(l, array->second.first) * l.constants[array->second.second];
    else if (const auto record = l.structs.find(type); record != l.structs.end())
        for (const uint32_t member : record->second)
            bytes += packedBytes(l, member);
    return l.packed[type] = bytes;
}

// Lays the type out packed: an array's stride, a struct's members one after another and
// their matrices' strides; the types inside them likewise.
void pack(std::vector<uint32_t>& words, Layouts& l, uint32_t type, std::set<uint32_t>& done)
{
    if (!done.insert(type).second)
        return;
    if (const auto array = l.arrays.find(type); array != l.arrays.end()) {
        if (const auto stride = l.arrayStride.find(type); stride != l.arrayStride.end())
            words[stride->second] = packedBytes(l, array->second.first);
        pack(words, l, array->second.first, done);
        return;
    }
    const auto record = l.structs.find(type);
    if (record == l.structs.end())
        return;
    uint32_t offset = 0;
    for (uint32_t m = 0; m < record->second.size(); ++m) {
        const uint32_t member = record->second[m];
        if (const auto at = l.memberOffset.find({type, m}); at != l.memberOffset.end())
            words[at->second] = offset;
        // A member's matrix stride is its matrices', those of an array of them too.
        uint32_t held = member;
        for (auto array = l.arrays.find(held); array != l.arrays.end(); array = l.arrays.find(held))
            held = array->second.first;
        if (const auto matrix = l.composites.find(held);
            matrix != l.composites.end() && l.matrixStride.count({type, m})) {
            // A column holds the column type's components; a row-major matrix's rows hold
            // as many components as it has columns.
            const auto [column, columns] = matrix->second;
            const auto [component, rows] = l.composites[column];
            words[l.matrixStride[{type, m}]] = packedBytes(l, component) *
                                               (l.rowMajor.count({type, m}) ? columns : rows);
        }
        pack(words, l, member, done);
        offset += packedBytes(l, member);
    }
}

bool packAll(std::vector<uint32_t>& words, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    Layouts l;
    if (!readLayouts(words, l, reason))
        return false;
    std::set<uint32_t> done;
    for (const auto& [array, element] : l.runtimeArrays) {
        if (const auto stride = l.arrayStride.find(array); stride != l.arrayStride.end())
            words[stride->second] = packedBytes(l, element);
        pack(words, l, element, done);
    }
    return true;
}

} // namespace records
} // namespace

bool packStructuredRecords(std::vector<uint32_t>& words, std::string& reason)
{
    return records::packAll(words, reason);
}

} // namespace qv::plat::gfx
