#pragma once
// The objects a Direct3D 11 device makes: resources over the shared memory core, views,
// pipeline states kept as given, programs read from their blobs, input layouts and
// queries. Each is reference-counted and counted in its device's tally.

#include "platform/gfx/d3d11_shared.h"
#include "platform/gfx/d3d11_types.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/shader_program.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d11Object : public RefCounted {
public:
    const std::shared_ptr<D3d11Shared>& shared() const { return shared_; }
    // The object's number in its device, never given twice: what caches of the executor
    // know it by.
    uint64_t id() const { return id_; }

protected:
    explicit D3d11Object(std::shared_ptr<D3d11Shared> shared)
        : RefCounted(shared->tally), shared_(std::move(shared)), id_(shared_->nextObjectId())
    {}

private:
    std::shared_ptr<D3d11Shared> shared_;
    uint64_t id_;
};

enum class D3d11ResourceKind : uint8_t { Buffer, Texture2D, Texture3D };

// What every resource has: its memory, how it may be used and bound, which of its
// subresources the CPU holds mapped, and for an executor the generation of the host's
// writes and whether the executor holds newer bytes than the memory.
class D3d11Resource : public D3d11Object {
public:
    ~D3d11Resource() override;
    D3d11ResourceKind kind() const { return kind_; }
    Resource& memory() { return memory_; }
    const Resource& memory() const { return memory_; }
    D3d11Usage usage() const { return usage_; }
    uint32_t bindFlags() const { return bindFlags_; }
    uint32_t cpuAccess() const { return cpuAccess_; }
    uint32_t miscFlags() const { return miscFlags_; }
    // "the 256 × 256 R8G8B8A8_UNORM texture", "the 4096-byte buffer": for messages.
    std::string describe() const;

    bool isMapped(uint32_t subresource) const { return mapped_.count(subresource) != 0; }
    void setMapped(uint32_t subresource, bool mapped);

    // Counts one more write of the host into the memory.
    void noteHostWrite() { ++hostGeneration_; }
    uint64_t hostGeneration() const { return hostGeneration_; }
    bool gpuNewer() const { return gpuNewer_; }
    void setGpuNewer(bool newer) { gpuNewer_ = newer; }

    // The one block the memory holds everywhere, as a whole fill or a whole copy of such
    // memory left it; null when not known, or when anything wrote the memory since.
    const uint8_t* uniformBlock(uint32_t bytes) const;
    // After a whole fill with block (or a whole copy of memory that held it everywhere).
    void noteUniform(const uint8_t* block, uint32_t bytes);

protected:
    D3d11Resource(std::shared_ptr<D3d11Shared> shared, D3d11ResourceKind kind, const ResourceShape& shape,
                  D3d11Usage usage, uint32_t bindFlags, uint32_t cpuAccess, uint32_t miscFlags);

private:
    D3d11ResourceKind kind_;
    Resource memory_;
    D3d11Usage usage_;
    uint32_t bindFlags_;
    uint32_t cpuAccess_;
    uint32_t miscFlags_;
    std::set<uint32_t> mapped_;
    uint64_t hostGeneration_ = 0;
    bool gpuNewer_ = false;
    // The memory's write count just after the fill that left uniform_ everywhere; 0: none.
    uint64_t uniformWrites_ = 0;
    uint32_t uniformBytes_ = 0;
    uint8_t uniform_[16] = {};
};

class D3d11Buffer : public D3d11Resource {
public:
    D3d11Buffer(std::shared_ptr<D3d11Shared> shared, const D3d11BufferDesc& desc);
    const D3d11BufferDesc& desc() const { return desc_; }

private:
    D3d11BufferDesc desc_;
};

class D3d11Texture2D : public D3d11Resource {
public:
    // The description's level count must be resolved (not 0).
    D3d11Texture2D(std::shared_ptr<D3d11Shared> shared, const D3d11Texture2DDesc& desc);
    const D3d11Texture2DDesc& desc() const { return desc_; }

private:
    D3d11Texture2DDesc desc_;
};

class D3d11Texture3D : public D3d11Resource {
public:
    D3d11Texture3D(std::shared_ptr<D3d11Shared> shared, const D3d11Texture3DDesc& desc);
    const D3d11Texture3DDesc& desc() const { return desc_; }

private:
    D3d11Texture3DDesc desc_;
};

enum class D3d11ViewKind : uint8_t { ShaderResource, RenderTarget, DepthStencil, UnorderedAccess };

// The part of a resource a view covers: levels, array slices, and for 3D textures the
// depth slices of its targets.
struct D3d11ViewRange {
    uint32_t firstMip = 0;
    uint32_t mipCount = 1;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 1;
    uint32_t firstDepth = 0;
    uint32_t depthCount = UINT32_MAX;
};

class D3d11View : public D3d11Object {
public:
    D3d11View(std::shared_ptr<D3d11Shared> shared, D3d11ViewKind kind, Ref<D3d11Resource> resource,
              const D3d11ViewDesc& desc, const D3d11ViewRange& range);
    D3d11ViewKind kind() const { return kind_; }
    D3d11Resource& resource() const { return *resource_; }
    // The description as given, with the format and counts filled in.
    const D3d11ViewDesc& desc() const { return desc_; }
    const D3d11ViewRange& range() const { return range_; }
    // Whether two views see a subresource in common.
    bool overlaps(const D3d11View& other) const;
    // Bytes of one element of a buffer view: a 32-bit word of a raw view, a record of a
    // structured buffer, else a block of the view's format.
    uint32_t elementBytes() const;

private:
    D3d11ViewKind kind_;
    Ref<D3d11Resource> resource_;
    D3d11ViewDesc desc_;
    D3d11ViewRange range_;
};

template <D3d11ViewKind Kind>
class D3d11KindOfView : public D3d11View {
public:
    D3d11KindOfView(std::shared_ptr<D3d11Shared> shared, Ref<D3d11Resource> resource, const D3d11ViewDesc& desc,
                    const D3d11ViewRange& range)
        : D3d11View(std::move(shared), Kind, std::move(resource), desc, range)
    {}
};

using D3d11ShaderResourceView = D3d11KindOfView<D3d11ViewKind::ShaderResource>;
using D3d11RenderTargetView = D3d11KindOfView<D3d11ViewKind::RenderTarget>;
using D3d11DepthStencilView = D3d11KindOfView<D3d11ViewKind::DepthStencil>;
using D3d11UnorderedAccessView = D3d11KindOfView<D3d11ViewKind::UnorderedAccess>;

// A pipeline state kept as it was described.
template <class Desc>
class D3d11State : public D3d11Object {
public:
    D3d11State(std::shared_ptr<D3d11Shared> shared, const Desc& desc) : D3d11Object(std::move(shared)), desc_(desc) {}
    const Desc& desc() const { return desc_; }

private:
    Desc desc_;
};

using D3d11BlendState = D3d11State<D3d11BlendDesc>;
using D3d11DepthStencilState = D3d11State<D3d11DepthStencilDesc>;
using D3d11RasterizerState = D3d11State<D3d11RasterizerDesc>;
using D3d11SamplerState = D3d11State<D3d11SamplerDesc>;

// A program made from a compiled blob, with the blob's bytes kept for a later executor.
class D3d11Shader : public D3d11Object {
public:
    D3d11Shader(std::shared_ptr<D3d11Shared> shared, ShaderProgram program, std::vector<uint8_t> blob)
        : D3d11Object(std::move(shared)), program_(std::move(program)), blob_(std::move(blob))
    {}
    ShaderStage stage() const { return program_.stage; }
    const ShaderProgram& program() const { return program_; }
    const std::vector<uint8_t>& blob() const { return blob_; }

private:
    ShaderProgram program_;
    std::vector<uint8_t> blob_;
};

// The input layout's elements, with appended offsets worked out.
class D3d11InputLayout : public D3d11Object {
public:
    D3d11InputLayout(std::shared_ptr<D3d11Shared> shared, std::vector<D3d11InputElement> elements)
        : D3d11Object(std::move(shared)), elements_(std::move(elements))
    {}
    const std::vector<D3d11InputElement>& elements() const { return elements_; }

private:
    std::vector<D3d11InputElement> elements_;
};

class D3d11Query : public D3d11Object {
public:
    enum class Phase : uint8_t { Made, Begun, Ended };

    D3d11Query(std::shared_ptr<D3d11Shared> shared, D3d11QueryKind kind) : D3d11Object(std::move(shared)), kind_(kind)
    {}
    D3d11QueryKind kind() const { return kind_; }

    Phase phase = Phase::Made;
    uint32_t readsSinceEnd = 0;
    uint64_t stamp = 0; // a timestamp query's ticks at its end, counted by the device
    // A timestamp query ended while an executor kept a clock: the executor and its ticket
    // (0: the device counted). A disjoint query: the executor and the timestamps it missed
    // when begun, and the frequency its end vouches for (0: the script's answer).
    const D3d11Executor* clock = nullptr;
    uint64_t ticket = 0;
    uint64_t missedAtBegin = 0;
    uint64_t frequency = 0;

private:
    D3d11QueryKind kind_;
};

} // namespace qv::plat::gfx
