#include "platform/gfx/shader_program.h"

#include <cstring>

namespace qv::plat::gfx {

namespace {

constexpr char magic[8] = {'Q', 'V', 'S', 'P', 'I', 'R', 'V', '1'};
// Bounds a blob's counts before they size anything: far above any real program.
constexpr uint32_t maxBindings = 4096;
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
    for (uint32_t i = 0; whole && i < bindings; ++i) {
        ShaderBinding binding;
        uint32_t kind = 0;
        whole = in.word(kind) && kind <= uint32_t(BindingKind::ReadWrite) && in.word(binding.slot) &&
                in.word(binding.space) && in.word(binding.count) && in.word(binding.size) && in.text(binding.name);
        binding.kind = BindingKind(kind);
        read.bindings.push_back(std::move(binding));
    }
    uint32_t words = 0;
    whole = whole && in.word(words) && in.left() == std::size_t(words) * 4;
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
