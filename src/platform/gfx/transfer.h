#pragma once
// Moving bytes into, out of and between resources: copies of regions with boxes (whole
// blocks for compressed formats), writes from the CPU, copies to and from buffer
// footprints, fills of a clear value, and the resolve of a multisampled texture.
// Each answers false, with the reason, and moves nothing when the request does not fit.

#include "platform/gfx/resource.h"

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

// A texture's rows laid out in a buffer: where they start, their format and size, and
// the distance from row to row (of blocks).
struct Footprint {
    uint64_t offset = 0;
    Format format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t rowPitch = 0;
};

// The layout of one subresource in a buffer with rows of `rowAlignment` bytes.
Footprint footprintOf(const Resource& texture, uint32_t subresource, uint32_t rowAlignment);

// Copies a box of the source subresource (all of it without a box) to (x, y, z) of the
// destination's, every sample alike. The formats must have blocks of one size.
[[nodiscard]] bool copyRegion(Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
                              const Resource& source, uint32_t sourceSub, const Box* box, std::string& reason);
// Whether copyWhole takes the two: the same shape and block size.
bool copyableWhole(const Resource& destination, const Resource& source);
// Copies every subresource of one resource to another of the same shape.
[[nodiscard]] bool copyWhole(Resource& destination, const Resource& source, std::string& reason);
[[nodiscard]] bool copyBufferRegion(Resource& destination, uint64_t destinationOffset, const Resource& source,
                                    uint64_t sourceOffset, uint64_t bytes, std::string& reason);
// Writes CPU bytes, rows `rowPitch` apart and slices `slicePitch` apart, into a box of a
// subresource (all of it without a box). For a buffer the box is in bytes.
[[nodiscard]] bool writeRegion(Resource& destination, uint32_t subresource, const Box* box, const void* data,
                               uint64_t rowPitch, uint64_t slicePitch, std::string& reason);
// Between a texture's subresource and a footprint in a buffer; the box is of the
// texture (to the footprint) or of the footprint (from it).
[[nodiscard]] bool copyToFootprint(Resource& buffer, const Footprint& footprint, uint32_t x, uint32_t y, uint32_t z,
                                   const Resource& texture, uint32_t subresource, const Box* box, std::string& reason);
[[nodiscard]] bool copyFromFootprint(Resource& texture, uint32_t subresource, uint32_t x, uint32_t y, uint32_t z,
                                     const Resource& buffer, const Footprint& footprint, const Box* box,
                                     std::string& reason);
// Repeats one block over a box of a subresource (all of it without a box), every sample;
// with a write mask, only the bits set in it change (a depth clear that keeps stencil).
[[nodiscard]] bool fillRegion(Resource& destination, uint32_t subresource, const Box* box, const uint8_t* block,
                              uint32_t blockBytes, std::string& reason, const uint8_t* writeMask = nullptr);
// Whether fillRegion would fill the box, without writing; false, with its reason, as it is.
[[nodiscard]] bool checkFill(const Resource& destination, uint32_t subresource, const Box* box, uint32_t blockBytes,
                             std::string& reason);
// Resolves a multisampled subresource into a single-sampled one of its size: each pixel the
// mean of its samples read as `format` (its own format when `format` is unknown), as a
// resolve of a colour format does; integer, depth and typeless formats, which have no mean,
// take sample 0.
[[nodiscard]] bool resolveSamples(Resource& destination, uint32_t destinationSub, const Resource& source,
                                  uint32_t sourceSub, Format format, std::string& reason);

} // namespace qv::plat::gfx
