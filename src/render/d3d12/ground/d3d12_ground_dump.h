#pragma once
// The pieces of the advanced ground's resource dump: each texture, buffer, CPU list or
// constant block read back and written to folder/NAME.bin with its listing line. A
// resource that cannot be read adds its one line and the dump goes on; the dump never fails.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

class GroundDump {
public:
    GroundDump(D3D12Gpu& gpu, std::string folder) : gpu_(gpu), folder_(std::move(folder)) {}

    // One file a subresource, layers outer and levels inner: the name, then "_s" and the
    // layer with `layers` and more than one layer, then "_l" and the level with `levels`
    // (even for one level); without either only level 0 of layer 0. Nothing without a
    // resource.
    void texture(D3D12Texture& texture, uint32_t bytesPerTexel, const std::string& name, bool levels = false,
                 bool layers = false);
    // The buffer's bytes from offset, at most count of them (an empty range writes an empty
    // file), also given back; nothing for a slot that is not a buffer or holds none.
    std::vector<uint8_t> buffer(D3D12Texture& slot, const std::string& name, uint64_t offset = 0,
                                uint64_t count = UINT64_MAX);
    // A list the CPU keeps: its first count 16-byte elements, or the whole of it in whole
    // 4-byte words when it holds fewer.
    void hostList(const void* data, size_t bytes, size_t count, const std::string& name);
    // A constant block as the CPU holds it.
    void exportBlockFile(const void* data, size_t bytes, const std::string& name);

    const std::string& listing() const { return listing_; }

private:
    void file(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t width, uint32_t rows,
              uint32_t bytesPerTexel);

    D3D12Gpu& gpu_;
    std::string folder_;
    std::string listing_;
};

// The forest's four tree bands in the trees buffer, from the count buffer's bytes: each
// band's name ("fTrees_b0" ...), its byte offset (64 bytes a tree after the bands before)
// and its bytes (its count, at most its capacity); none when fewer than 16 bytes came back.
struct ForestBand {
    std::string name;
    uint64_t offset = 0;
    uint64_t bytes = 0;
};
std::vector<ForestBand> forestBands(const std::vector<uint8_t>& countBytes);

} // namespace qv
