#pragma once
// What the frame's console draws are made with beside the device's programs and states: the
// frame's own images (made from pixels while it is built), the vertex buffer the frame's
// vertices are uploaded into, the Frame block uploaded last, the one transparent texel
// bound in place of a texture for passes that sample none, and what the draws did over the
// run.

#include "platform/gfx/d3d11_objects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::plat::gfx {
class D3d11Device;
class D3d11Context;
} // namespace qv::plat::gfx

namespace qv {

class D3D11ConsoleDraw {
public:
    // The frame's images: none at a frame's start, an image added is numbered from 1, and
    // image n is the nth added (null for 0 or past the last).
    void clearImages() { images_.clear(); }
    int addImage(plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> image);
    size_t imageCount() const { return images_.size(); }
    plat::gfx::D3d11ShaderResourceView* image(uint32_t number) const;

    // The vertex buffer made again, at twice the count and 4096 more, when it cannot hold
    // that many vertices; false, with none, when the device refuses it.
    [[nodiscard]] bool fitVertices(plat::gfx::D3d11Device& device, size_t count);
    plat::gfx::D3d11Buffer* vertices() const { return vertices_.get(); }
    uint32_t vertexCapacity() const { return capacity_; }
    // The vertex buffer at slot 0.
    void bindVertices(plat::gfx::D3d11Context& context) const;

    // Whether the Frame block differs from the one uploaded last (or none is known), and the
    // block uploaded; a forgotten block is uploaded again.
    using FrameBlock = std::array<float, 12>;
    bool frameBlockDue(const FrameBlock& block) const { return !blockKnown_ || block != lastBlock_; }
    void noteFrameBlock(const FrameBlock& block)
    {
        lastBlock_ = block;
        blockKnown_ = true;
    }
    void forgetFrameBlock() { blockKnown_ = false; }

    // One transparent texel, made at the first ask; null when the device refuses it.
    plat::gfx::D3d11ShaderResourceView* blankTexture(plat::gfx::D3d11Device& device);

    // What the console draws did over the run: uploads cut to their buffer's size, 2D batches
    // of a picture of the frame's own drawn in the mirror instead or in both, copies replayed
    // at the internal scale, backdrop passes drawn without the sky's medium the resolve routed
    // them to, and texture passes not drawn as their texture holds no texel they keep.
    struct Counts {
        uint64_t uploadsCut = 0;
        uint64_t movedToMirror = 0;
        uint64_t drawnInBoth = 0;
        uint64_t copiesReplayed = 0;
        uint64_t passesAdjusted = 0;
        uint64_t skippedPasses = 0;
    };
    const Counts& counts() const { return counts_; }
    void noteUploadCut() { ++counts_.uploadsCut; }
    void noteMovedToMirror() { ++counts_.movedToMirror; }
    void noteDrawnInBoth() { ++counts_.drawnInBoth; }
    void noteCopyReplayed() { ++counts_.copiesReplayed; }
    void notePasses(uint32_t adjusted, uint32_t skipped)
    {
        counts_.passesAdjusted += adjusted;
        counts_.skippedPasses += skipped;
    }

private:
    Counts counts_;
    std::vector<plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>> images_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> vertices_;
    uint32_t capacity_ = 0;
    FrameBlock lastBlock_{};
    bool blockKnown_ = false;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> blank_;
};

} // namespace qv
