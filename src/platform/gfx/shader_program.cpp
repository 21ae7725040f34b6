#include "platform/gfx/shader_program.h"

#include <cstring>

namespace qv::plat::gfx {

namespace {

constexpr char magic[8] = {'Q', 'V', 'S', 'P', 'I', 'R', 'V', '2'};
// Bounds a blob's counts before they size anything: far above any real program.
constexpr uint32_t maxBindings = 4096;
constexpr uint32_t maxSites = 16;
constexpr uint32_t maxSignature = 256;
constexpr uint32_t maxNameBytes = 1024;

void putWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    putWord(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class BlobReader {
public:
    BlobReader(const uint8_t* bytes, std::size_t size) : bytes(bytes), size(size) {}

    bool word(uint32_t& value)
    {
        if (size - at < 4)
            return false;
        value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool text(std::string& value)
    {
        uint32_t length = 0;
        if (!word(length) || length > maxNameBytes || size - at < length)
            return false;
        value.assign(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        return true;
    }
    bool skipMagic()
    {
        if (size < sizeof magic || std::memcmp(bytes, magic, sizeof magic) != 0)
            return false;
        at = sizeof magic;
        return true;
    }
    std::size_t left() const { return size - at; }

private:
    const uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

bool readBinding(BlobReader& in, ShaderBinding& binding)
{
    uint32_t kind = 0;
    uint32_t dimension = 0;
    uint32_t comparison = 0;
    uint32_t sites = 0;
    bool whole = in.word(kind) && kind <= uint32_t(BindingKind::ReadWrite) && in.word(binding.slot) &&
                 in.word(binding.space) && in.word(binding.count) && in.word(binding.size) && in.text(binding.name) &&
                 in.word(dimension) && dimension <= uint32_t(ResourceDimension::TextureCubeArray) &&
                 in.word(binding.stride) && in.word(binding.imageFormat) && in.word(comparison) && comparison <= 1 &&
                 in.word(sites) && sites <= maxSites;
    binding.kind = BindingKind(kind);
    binding.dimension = ResourceDimension(dimension);
    binding.comparison = comparison != 0;
    for (uint32_t i = 0; whole && i < sites; ++i) {
        SpirvBindingSite& site = binding.sites.emplace_back();
        uint32_t counter = 0;
        whole = in.word(site.variable) && in.word(site.set) && in.word(site.binding) && in.word(site.setWord) &&
                in.word(site.bindingWord) && in.word(counter) && counter <= 1;
        site.counter = counter != 0;
    }
    return whole;
}

bool readElement(BlobReader& in, ShaderSignatureElement& element)
{
    uint32_t type = 0;
    const bool whole = in.text(element.semantic) && in.word(element.index) && in.word(type) &&
                       type <= uint32_t(ComponentType::UInt) && in.word(element.components) &&
                       in.word(element.location) && in.word(element.locationWord);
    element.type = ComponentType(type);
    return whole;
}

// The words the summary points at lie inside the SPIR-V, so a user that patches them writes
// nowhere else.
bool wordsWithin(const ShaderProgram& program, uint32_t words)
{
    for (const ShaderBinding& binding : program.bindings) {
        for (const SpirvBindingSite& site : binding.sites) {
            if (site.setWord >= words || site.bindingWord >= words)
                return false;
        }
    }
    for (const std::vector<ShaderSignatureElement>* list : {&program.inputs, &program.outputs}) {
        for (const ShaderSignatureElement& element : *list) {
            if (element.locationWord >= words)
                return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> encodeShaderProgram(const ShaderProgram& program)
{
    std::vector<uint8_t> out(magic, magic + sizeof magic);
    putWord(out, uint32_t(program.stage));
    putText(out, program.entryPoint);
    for (uint32_t threads : program.threadGroup)
        putWord(out, threads);
    putWord(out, uint32_t(program.bindings.size()));
    for (const ShaderBinding& binding : program.bindings) {
        putWord(out, uint32_t(binding.kind));
        putWord(out, binding.slot);
        putWord(out, binding.space);
        putWord(out, binding.count);
        putWord(out, binding.size);
        putText(out, binding.name);
        putWord(out, uint32_t(binding.dimension));
        putWord(out, binding.stride);
        putWord(out, binding.imageFormat);
        putWord(out, binding.comparison);
        putWord(out, uint32_t(binding.sites.size()));
        for (const SpirvBindingSite& site : binding.sites) {
            for (uint32_t word : {site.variable, site.set, site.binding, site.setWord, site.bindingWord})
                putWord(out, word);
            putWord(out, site.counter);
        }
    }
    for (const std::vector<ShaderSignatureElement>* list : {&program.inputs, &program.outputs}) {
        putWord(out, uint32_t(list->size()));
        for (const ShaderSignatureElement& element : *list) {
            putText(out, element.semantic);
            for (uint32_t word :
                 {element.index, uint32_t(element.type), element.components, element.location, element.locationWord})
                putWord(out, word);
        }
    }
    putWord(out, uint32_t(program.spirv.size()));
    for (uint32_t word : program.spirv)
        putWord(out, word);
    return out;
}

bool decodeShaderProgram(const void* bytes, std::size_t size, ShaderProgram& program, std::string& reason)
{
    BlobReader in(static_cast<const uint8_t*>(bytes), bytes ? size : 0);
    if (!in.skipMagic()) {
        reason = "The shader blob is not a compiled program of ours.";
        return false;
    }
    ShaderProgram read;
    uint32_t stage = 0;
    uint32_t bindings = 0;
    bool whole = in.word(stage) && stage <= uint32_t(ShaderStage::Library) && in.text(read.entryPoint) &&
                 in.word(read.threadGroup[0]) && in.word(read.threadGroup[1]) && in.word(read.threadGroup[2]) &&
                 in.word(bindings) && bindings <= maxBindings;
    read.stage = ShaderStage(stage);
    for (uint32_t i = 0; whole && i < bindings; ++i)
        whole = readBinding(in, read.bindings.emplace_back());
    for (std::vector<ShaderSignatureElement>* list : {&read.inputs, &read.outputs}) {
        uint32_t elements = 0;
        whole = whole && in.word(elements) && elements <= maxSignature;
        for (uint32_t i = 0; whole && i < elements; ++i)
            whole = readElement(in, list->emplace_back());
    }
    uint32_t words = 0;
    whole = whole && in.word(words) && in.left() == std::size_t(words) * 4 && wordsWithin(read, words);
    if (!whole) {
        reason = "The shader blob is cut short or damaged.";
        return false;
    }
    read.spirv.resize(words);
    for (uint32_t& word : read.spirv)
        (void)in.word(word);
    program = std::move(read);
    return true;
}

} // namespace qv::plat::gfx
