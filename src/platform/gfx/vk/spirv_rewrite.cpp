#include "platform/gfx/vk/spirv_rewrite.h"

#include "platform/gfx/vk/spirv_packing.h"
#include "platform/gfx/vk/vulkan_formats.h"

#include <algorithm>
#include <map>
#include <set>

namespace qv::plat::gfx {

namespace {

constexpr uint32_t kOpTypeInt = 21;
constexpr uint32_t kOpTypeImage = 25;
constexpr uint32_t kOpTypeArray = 28;
constexpr uint32_t kOpTypeRuntimeArray = 29;
constexpr uint32_t kOpTypePointer = 32;
constexpr uint32_t kOpConstant = 43;
constexpr uint32_t kOpConstantComposite = 44;
constexpr uint32_t kOpFunction = 54;
constexpr uint32_t kOpImageTexelPointer = 60;
constexpr uint32_t kOpLoad = 61;
constexpr uint32_t kOpVectorShuffle = 79;
constexpr uint32_t kOpCompositeConstruct = 80;
constexpr uint32_t kOpCompositeExtract = 81;
constexpr uint32_t kOpImageRead = 98;
constexpr uint32_t kOpImageWrite = 99;
constexpr uint32_t kOpConvertFToU = 109;
constexpr uint32_t kOpConvertFToS = 110;
constexpr uint32_t kOpBitcast = 124;
constexpr uint32_t kOpIAdd = 128;
constexpr uint32_t kOpISub = 130;
constexpr uint32_t kOpIMul = 132;
constexpr uint32_t kOpSelect = 169;
constexpr uint32_t kOpTypeVector = 23;
constexpr uint32_t kDim3D = 2;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpAccessChain = 65;
constexpr uint32_t kOpInBoundsAccessChain = 66;
constexpr uint32_t kOpPtrAccessChain = 67;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kOpCopyObject = 83;
constexpr uint32_t kDecorationBinding = 33;
constexpr uint32_t kDecorationDescriptorSet = 34;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kDecorationIndex = 32;
constexpr uint32_t kStorageOutput = 3;
constexpr uint32_t kStorageUniform = 2;
constexpr uint32_t kStoragePushConstant = 9;
constexpr uint32_t kDecorationBlock = 2;
constexpr uint32_t kDecorationBufferBlock = 3;
constexpr uint32_t kOpCapability = 17;
constexpr uint32_t kCapabilityStorageImageExtendedFormats = 49;
constexpr uint32_t kHeaderWords = 5;

// Where the instructions of a module that say what a variable's image is lie.
struct Declarations {
    std::map<uint32_t, uint32_t> variableType; // variable → its pointer type
    std::map<uint32_t, uint32_t> pointee;      // pointer type → the type it points to
    std::map<uint32_t, uint32_t> element;      // array type → its element type
    std::map<uint32_t, uint32_t> imageWord;    // image type → the word of the instruction
    bool extendedFormats = false;
};

// Calls visit(word, opcode, word count) for each instruction after the header, in order;
// false, with the reason, at one that runs past the module's end.
template <class Visit>
bool eachInstruction(const std::vector<uint32_t>& words, std::string& reason, Visit visit)
{
    for (size_t at = kHeaderWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        if (count == 0 || at + count > words.size()) {
            reason = "the SPIR-V has an instruction past its end at word " + std::to_string(at);
            return false;
        }
        visit(at, words[at] & 0xFFFF, count);
        at += count;
    }
    return true;
}

bool readDeclarations(const std::vector<uint32_t>& words, Declarations& out, std::string& reason)
{
    return eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t count) {
        if (opcode == kOpCapability && count > 1 && words[at + 1] == kCapabilityStorageImageExtendedFormats)
            out.extendedFormats = true;
        else if (opcode == kOpTypeImage && count >= 9)
            out.imageWord[words[at + 1]] = uint32_t(at);
        else if ((opcode == kOpTypeArray || opcode == kOpTypeRuntimeArray) && count >= 3)
            out.element[words[at + 1]] = words[at + 2];
        else if (opcode == kOpTypePointer && count >= 4)
            out.pointee[words[at + 1]] = words[at + 3];
        else if (opcode == kOpVariable && count >= 4)
            out.variableType[words[at + 2]] = words[at + 1];
    });
}

// The word of the image type declaration the variable has, or 0.
uint32_t imageOf(const Declarations& d, uint32_t variable)
{
    const auto pointer = d.variableType.find(variable);
    if (pointer == d.variableType.end())
        return 0;
    auto type = d.pointee.find(pointer->second);
    if (type == d.pointee.end())
        return 0;
    uint32_t id = type->second;
    if (const auto element = d.element.find(id); element != d.element.end())
        id = element->second;
    const auto image = d.imageWord.find(id);
    return image == d.imageWord.end() ? 0 : image->second;
}

} // namespace

uint32_t stageSet(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Pixel: return 1;
    case ShaderStage::Geometry: return 2;
    case ShaderStage::Hull: return 3;
    case ShaderStage::Domain: return 4;
    default: return 0;
    }
}

uint32_t registerBinding(BindingKind kind, uint32_t slot)
{
    switch (kind) {
    case BindingKind::ConstantBlock: return slot;
    case BindingKind::Resource: return 16 + slot;
    case BindingKind::Sampler: return 144 + slot;
    default: return 160 + slot;
    }
}

uint32_t counterBinding(uint32_t slot)
{
    return 168 + slot;
}

bool rewriteProgram(const ShaderProgram& program, const StorageFormats& formats, std::vector<uint32_t>& out,
                    std::string& reason)
{
    out = program.spirv;
    if (out.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    const uint32_t set = stageSet(program.stage);
    std::vector<uint32_t> declared(program.bindings.size(), 0);
    for (size_t n = 0; n < program.bindings.size(); ++n) {
        const ShaderBinding& b = program.bindings[n];
        for (const SpirvBindingSite& site : b.sites) {
            if (site.setWord >= out.size() || site.bindingWord >= out.size()) {
                reason = "the decorations of \"" + b.name + "\" lie past the SPIR-V's end";
                return false;
            }
            out[site.setWord] = set;
            out[site.bindingWord] = site.counter ? counterBinding(b.slot) : registerBinding(b.kind, b.slot);
        }
        if (b.kind == BindingKind::ReadWrite && b.slot < 8)
            declared[n] = formats.formats[b.slot];
    }
    return declareStorageFormats(out, program, declared, reason) && packStructuredRecords(out, reason);
}

uint32_t storageFormat(const ShaderBinding& binding, VkFormat view)
{
    return binding.imageFormat == 0 ? spirvImageFormat(view) : 0;
}

bool declareStorageFormats(std::vector<uint32_t>& words, const ShaderProgram& program,
                           const std::vector<uint32_t>& formats, std::string& reason)
{
    Declarations declared;
    if (words.size() < kHeaderWords || !readDeclarations(words, declared, reason)) {
        if (reason.empty())
            reason = "the SPIR-V is shorter than its header";
        return false;
    }
    bool formatted = false;
    for (size_t n = 0; n < program.bindings.size() && n < formats.size(); ++n) {
        const ShaderBinding& b = program.bindings[n];
        if (b.kind != BindingKind::ReadWrite || !formats[n])
            continue;
        for (const SpirvBindingSite& site : b.sites)
            if (const uint32_t image = site.counter ? 0 : imageOf(declared, site.variable);
                image && words[image + 7] == 2) {
                words[image + 8] = formats[n];
                formatted = true;
            }
    }
    if (formatted && !declared.extendedFormats) {
        const uint32_t capability[] = {(2u << 16) | kOpCapability, kCapabilityStorageImageExtendedFormats};
        words.insert(words.begin() + kHeaderWords, std::begin(capability), std::end(capability));
    }
    return true;
}

bool placeBindings(const ShaderProgram& program, uint32_t set, const std::vector<uint32_t>& bindings,
                   std::vector<uint32_t>& out, std::string& reason, const std::vector<uint32_t>& counters)
{
    out = program.spirv;
    for (size_t n = 0; n < program.bindings.size() && n < bindings.size(); ++n)
        for (const SpirvBindingSite& site : program.bindings[n].sites) {
            if (site.setWord >= out.size() || site.bindingWord >= out.size()) {
                reason = "the decorations of \"" + program.bindings[n].name + "\" lie past the SPIR-V's end";
                return false;
            }
            out[site.setWord] = set;
            out[site.bindingWord] = site.counter && n < counters.size() ? counters[n] : bindings[n];
        }
    return true;
}

bool sizeDescriptorArray(std::vector<uint32_t>& words, uint32_t variable, uint32_t count, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> pointers; // type → (storage, pointee)
    std::map<uint32_t, uint32_t> arrays;                        // array type → its element type
    uint32_t word = 0;                                          // the 32-bit unsigned type
    size_t variableAt = 0;
    if (!eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t size) {
            if (opcode == kOpTypePointer && size >= 4)
                pointers[words[at + 1]] = {words[at + 2], words[at + 3]};
            else if (opcode == kOpTypeArray && size >= 4)
                arrays[words[at + 1]] = words[at + 2];
            else if (opcode == kOpTypeInt && size >= 4 && words[at + 2] == 32 && words[at + 3] == 0 && !word)
                word = words[at + 1];
            else if (opcode == kOpVariable && size >= 4 && words[at + 2] == variable)
                variableAt = at;
        }))
        return false;
    const auto pointer = variableAt ? pointers.find(words[variableAt + 1]) : pointers.end();
    const auto array = pointer != pointers.end() ? arrays.find(pointer->second.second) : arrays.end();
    if (array == arrays.end()) {
        reason = "the SPIR-V has no array of descriptors " + std::to_string(variable);
        return false;
    }
    // The variable takes a pointer of its own to an array of its own, declared before it.
    uint32_t next = words[3];
    std::vector<uint32_t> declared;
    if (!word) {
        word = next++;
        declared.insert(declared.end(), {4u << 16 | kOpTypeInt, word, 32, 0});
    }
    const uint32_t length = next++, sized = next++, sizedPointer = next++;
    declared.insert(declared.end(), {4u << 16 | kOpConstant, word, length, count});
    declared.insert(declared.end(), {4u << 16 | kOpTypeArray, sized, array->second, length});
    declared.insert(declared.end(), {4u << 16 | kOpTypePointer, sizedPointer, pointer->second.first, sized});
    words[3] = next;
    words[variableAt + 1] = sizedPointer;
    words.insert(words.begin() + long(variableAt), declared.begin(), declared.end());
    return true;
}

bool offsetVolumeSlices(std::vector<uint32_t>& words, uint32_t variable, uint32_t first, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    // The instructions that give a value of a type, as their words lay it: type, then value.
    static const std::set<uint32_t> kValues = {kOpLoad,
                                               kOpCopyObject,
                                               kOpVectorShuffle,
                                               kOpCompositeConstruct,
                                               kOpCompositeExtract,
                                               kOpBitcast,
                                               kOpIAdd,
                                               kOpISub,
                                               kOpIMul,
                                               kOpConvertFToU,
                                               kOpConvertFToS,
                                               kOpSelect,
                                               kOpConstantComposite};
    std::map<uint32_t, uint32_t> typeOf;                       // value → its type
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> vectors; // vector type → (component, count)
    std::set<uint32_t> loaded;                                 // the volume's loads
    std::vector<std::pair<size_t, size_t>> sites;              // (instruction, coordinate word)
    size_t firstFunction = 0;
    uint32_t volumeType = 0;
    std::map<uint32_t, uint32_t> pointee;
    if (!eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t size) {
            if (opcode == kOpTypeVector && size >= 4)
                vectors[words[at + 1]] = {words[at + 2], words[at + 3]};
            else if (opcode == kOpTypePointer && size >= 4)
                pointee[words[at + 1]] = words[at + 3];
            else if (opcode == kOpVariable && size >= 4 && words[at + 2] == variable)
                volumeType = pointee[words[at + 1]];
            else if (opcode == kOpFunction && !firstFunction)
                firstFunction = at;
            if (kValues.count(opcode) && size >= 3)
                typeOf[words[at + 2]] = words[at + 1];
            if (opcode == kOpLoad && size >= 4 && words[at + 3] == variable)
                loaded.insert(words[at + 2]);
            else if (opcode == kOpImageRead && size >= 5 && loaded.count(words[at + 3]))
                sites.push_back({at, at + 4});
            else if (opcode == kOpImageWrite && size >= 4 && loaded.count(words[at + 1]))
                sites.push_back({at, at + 2});
            else if (opcode == kOpImageTexelPointer && size >= 6 && words[at + 3] == variable)
                sites.push_back({at, at + 4});
        }))
        return false;
    Declarations declared;
    if (!readDeclarations(words, declared, reason))
        return false;
    const auto image = declared.imageWord.find(volumeType);
    if (image == declared.imageWord.end() || words[image->second + 3] != kDim3D || !firstFunction) {
        reason = "the SPIR-V has no read-write volume " + std::to_string(variable);
        return false;
    }
    if (sites.empty() || first == 0)
        return true;
    // One offset vector of each coordinate type, (0, 0, first), declared before the functions.
    uint32_t next = words[3];
    std::map<uint32_t, uint32_t> offsets; // coordinate type → its offset
    std::vector<uint32_t> declaredWords;
    std::vector<std::pair<size_t, std::vector<uint32_t>>> adds; // (before the instruction, the add)
    for (const auto& [at, coordinateWord] : sites) {
        const uint32_t coordinate = words[coordinateWord];
        const auto type = typeOf.find(coordinate);
        const auto vector = type != typeOf.end() ? vectors.find(type->second) : vectors.end();
        if (vector == vectors.end() || vector->second.second != 3) {
            reason = "a coordinate of the volume " + std::to_string(variable) + " is of a type not found";
            return false;
        }
        auto [offset, fresh] = offsets.try_emplace(type->second, 0);
        if (fresh) {
            const uint32_t component = vector->second.first, zero = next++, slice = next++;
            offset->second = next++;
            declaredWords.insert(declaredWords.end(), {4u << 16 | kOpConstant, component, zero, 0});
            declaredWords.insert(declaredWords.end(), {4u << 16 | kOpConstant, component, slice, first});
            declaredWords.insert(declaredWords.end(),
                                 {6u << 16 | kOpConstantComposite, type->second, offset->second, zero, zero, slice});
        }
        const uint32_t moved = next++;
        adds.push_back({at, {5u << 16 | kOpIAdd, type->second, moved, coordinate, offset->second}});
        words[coordinateWord] = moved;
    }
    words[3] = next;
    // From the last instruction back, so that the earlier places hold.
    for (auto add = adds.rbegin(); add != adds.rend(); ++add)
        words.insert(words.begin() + long(add->first), add->second.begin(), add->second.end());
    words.insert(words.begin() + long(firstFunction), declaredWords.begin(), declaredWords.end());
    return true;
}

bool makePushConstantBlock(std::vector<uint32_t>& words, uint32_t variable, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> pointers; // (storage, pointee) → type
    std::map<uint32_t, std::pair<uint32_t, size_t>> pointerOf;  // type → (pointee, its word)
    std::vector<size_t> retype;                                 // words holding a pointer type to move to PushConstant
    std::vector<size_t> removed;                                // instructions to drop
    std::set<uint32_t> derived = {variable};
    size_t variableWord = 0;
    const bool whole = eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t count) {
        if (opcode == kOpTypePointer && count >= 4) {
            pointers[{words[at + 2], words[at + 3]}] = words[at + 1];
            pointerOf[words[at + 1]] = {words[at + 3], at};
        } else if (opcode == kOpDecorate && count >= 3 && words[at + 1] == variable &&
                   (words[at + 2] == kDecorationBinding || words[at + 2] == kDecorationDescriptorSet)) {
            removed.push_back(at);
        } else if (opcode == kOpVariable && count >= 4 && words[at + 2] == variable) {
            variableWord = at;
            retype.push_back(at + 1);
        } else if ((opcode == kOpAccessChain || opcode == kOpInBoundsAccessChain || opcode == kOpPtrAccessChain ||
                    opcode == kOpCopyObject) &&
                   count >= 4 && derived.count(words[at + 3])) {
            derived.insert(words[at + 2]);
            retype.push_back(at + 1);
        }
    });
    if (!whole)
        return false;
    if (!variableWord || words[variableWord + 3] != kStorageUniform) {
        reason = "the SPIR-V has no constant block " + std::to_string(variable);
        return false;
    }
    words[variableWord + 3] = kStoragePushConstant;
    // Each pointer type moves to its PushConstant twin, declared after the Uniform one.
    std::map<size_t, std::vector<uint32_t>> inserted;
    uint32_t bound = words[3];
    for (const size_t word : retype) {
        const auto type = pointerOf.find(words[word]);
        if (type == pointerOf.end()) {
            reason = "a pointer into the constant block has no pointer type";
            return false;
        }
        const auto [pointee, declared] = type->second;
        auto [twin, fresh] = pointers.try_emplace({kStoragePushConstant, pointee}, bound);
        if (fresh) {
            ++bound;
            const uint32_t declaration[] = {(4u << 16) | kOpTypePointer, twin->second, kStoragePushConstant, pointee};
            auto& after = inserted[declared + 4];
            after.insert(after.end(), std::begin(declaration), std::end(declaration));
        }
        words[word] = twin->second;
    }
    std::vector<uint32_t> out(words.begin(), words.begin() + kHeaderWords);
    out[3] = bound;
    for (size_t at = kHeaderWords; at < words.size();) {
        if (const auto found = inserted.find(at); found != inserted.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
        const uint32_t count = words[at] >> 16;
        if (std::find(removed.begin(), removed.end(), at) == removed.end())
            out.insert(out.end(), words.begin() + long(at), words.begin() + long(at + count));
        at += count;
    }
    words = std::move(out);
    return true;
}

bool pairSecondColour(std::vector<uint32_t>& words, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    // Decorations come before the variables they decorate, so the output is picked after.
    std::set<uint32_t> outputs;
    std::map<uint32_t, size_t> atOne;   // variable → its decoration of location 1
    std::map<uint32_t, size_t> indexed; // variable → the literal of an Index it already has
    const bool whole = eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t count) {
        if (opcode == kOpVariable && count >= 4 && words[at + 3] == kStorageOutput)
            outputs.insert(words[at + 2]);
        else if (opcode == kOpDecorate && count == 4 && words[at + 2] == kDecorationLocation && words[at + 3] == 1)
            atOne[words[at + 1]] = at;
        else if (opcode == kOpDecorate && count == 4 && words[at + 2] == kDecorationIndex)
            indexed[words[at + 1]] = at + 3;
    });
    if (!whole)
        return false;
    const auto output = std::find_if(atOne.begin(), atOne.end(), [&](const auto& d) { return outputs.count(d.first); });
    if (output == atOne.end())
        return true;
    const auto [variable, at] = *output;
    words[at + 3] = 0;
    if (const auto found = indexed.find(variable); found != indexed.end()) {
        words[found->second] = 1;
    } else {
        const uint32_t index[] = {(4u << 16) | kOpDecorate, variable, kDecorationIndex, 1};
        words.insert(words.begin() + long(at + 4), std::begin(index), std::end(index));
    }
    return true;
}

bool readConstantBlocksAsStorage(std::vector<uint32_t>& words, std::string& reason)
{
    if (words.size() < kHeaderWords) {
        reason = "the SPIR-V is shorter than its header";
        return false;
    }
    // A block of the Uniform class decorated Block is a constant block, one decorated
    // BufferBlock a storage buffer (as glslang declares those); an array of blocks is a
    // binding's descriptors.
    std::map<uint32_t, uint32_t> pointees, elements; // pointer type → pointee, array → element
    std::set<uint32_t> uniformTypes;                 // pointer types of Uniform variables
    const bool whole = eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t count) {
        if (opcode == kOpTypePointer && count >= 4)
            pointees[words[at + 1]] = words[at + 3];
        else if ((opcode == kOpTypeArray || opcode == kOpTypeRuntimeArray) && count >= 3)
            elements[words[at + 1]] = words[at + 2];
        else if (opcode == kOpVariable && count >= 4 && words[at + 3] == kStorageUniform)
            uniformTypes.insert(words[at + 1]);
    });
    if (!whole)
        return false;
    std::set<uint32_t> blocks;
    for (const uint32_t type : uniformTypes) {
        uint32_t pointee = pointees.count(type) ? pointees[type] : 0;
        if (const auto element = elements.find(pointee); element != elements.end())
            pointee = element->second;
        blocks.insert(pointee);
    }
    return eachInstruction(words, reason, [&](size_t at, uint32_t opcode, uint32_t count) {
        if (opcode == kOpDecorate && count >= 3 && words[at + 2] == kDecorationBlock && blocks.count(words[at + 1]))
            words[at + 2] = kDecorationBufferBlock;
    });
}

} // namespace qv::plat::gfx
