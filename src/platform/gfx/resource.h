#pragma once
// The memory of one buffer or texture, shared by the software devices. A resource's
// bytes are given by the system only when first written (or mapped), so a huge resource
// costs nothing until it is used; reading memory never written gives zeros.
//
// Layout: subresources one after another, subresource n = mip + slice × mip levels; in
// each, the samples one after another, and in a sample its depth slices of rows of
// blocks, tightly packed.

#include "platform/gfx/format.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace qv::plat::gfx {

enum class Dimension : uint8_t { Buffer, Texture1D, Texture2D, Texture3D };

struct ResourceShape {
    Dimension dimension = Dimension::Buffer;
    Format format = DXGI_FORMAT_UNKNOWN; // unknown for buffers
    uint64_t width = 0;                  // bytes for a buffer
    uint32_t height = 1;
    uint32_t depth = 1; // 3D textures only
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1; // 1D and 2D textures
    uint32_t sampleCount = 1;
};

// Where a subresource lies and how its rows run.
struct SubresourceLayout {
    uint64_t offset = 0;
    uint32_t width = 0; // texels of this mip
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rowBytes = 0;    // one row of blocks
    uint32_t rows = 0;        // rows of blocks
    uint64_t sliceBytes = 0;  // one depth slice
    uint64_t sampleBytes = 0; // one sample: all its depth slices
};

// A box of texels: left, top and front inside it, right, bottom and back just outside.
struct Box {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 0;
};

class Resource {
public:
    // False, with the reason, for a shape no resource can have.
    [[nodiscard]] static bool checkShape(const ResourceShape& shape, std::string& reason);
    // The largest resource the devices give memory to.
    static constexpr uint64_t kMaxBytes = uint64_t(1) << 40;

    // With `ownPages`, the memory lies in pages of its own however small it is (one a device
    // may take as its own bytes), else only from kPagedFrom bytes on.
    explicit Resource(const ResourceShape& shape, bool ownPages = false);
    ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    const ResourceShape& shape() const { return shape_; }
    const FormatInfo& format() const { return *format_; }
    uint32_t subresourceCount() const { return shape_.mipLevels * slices(); }
    uint32_t slices() const { return shape_.dimension == Dimension::Texture3D ? 1 : shape_.arraySize; }
    SubresourceLayout layout(uint32_t subresource) const;
    uint64_t byteSize() const { return bytes_; }
    // The whole box of a subresource.
    Box fullBox(uint32_t subresource) const;

    // Whether the memory has been given yet.
    bool backed() const { return memory_.load(std::memory_order_acquire) != nullptr; }
    // The memory to write, given (zeroed) on first use; null when the system has none.
    // Every call counts as a write.
    uint8_t* writable();
    // The calls of writable() so far: memory whose count has not moved holds what it held.
    uint64_t writeCount() const { return writes_.load(std::memory_order_acquire); }
    // The memory to read; null while nothing was written (the bytes are all zero).
    const uint8_t* readable() const { return memory_.load(std::memory_order_acquire); }
    // Gives the memory back to the system, for a resource whose bytes are kept elsewhere;
    // the next writable() gives it anew (zeroed). Nothing may use the memory meanwhile.
    void release();
    // The bytes of the pages of its own the memory lies in; 0 for a resource whose memory
    // lies in the allocator's heap.
    uint64_t pagedBytes() const;

private:
    static constexpr uint64_t kPagedFrom = 65536;

    uint8_t* takeMemory() const;
    void giveBack(uint8_t* memory) const;

    ResourceShape shape_;
    const FormatInfo* format_;
    bool ownPages_ = false;
    uint64_t bytes_ = 0;
    std::atomic<uint8_t*> memory_{nullptr};
    std::atomic<uint64_t> writes_{0};
    std::mutex backing_;
};

} // namespace qv::plat::gfx
