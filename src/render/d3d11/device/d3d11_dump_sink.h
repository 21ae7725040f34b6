#pragma once
// The read-backs the debug dumps of this backend share: a resource copied into a staging
// copy the CPU may read, its rows packed tightly and written as a .bin file beside its
// listing line, or the reason nothing was written, appended to one report text.

#include "platform/gfx/d3d11_objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

// A description made into its staging copy's: staging usage, CPU reads, no binds, no flags.
template <class Desc>
Desc stagingDesc(Desc desc)
{
    desc.usage = plat::gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = plat::gfx::kCpuRead;
    desc.miscFlags = 0;
    return desc;
}

// One dump run: the device the staging copies are made with, the context that copies and
// maps, the text the lines go to and the folder the files go into.
struct DumpSink {
    plat::gfx::D3d11Device& device;
    plat::gfx::D3d11Context& context;
    std::string report;
    std::string folder;
};

// One subresource: mip `level` of array slice `slice`, `bytesPerTexel` bytes of each texel.
void readBackModelTexture(DumpSink& sink, plat::gfx::D3d11Texture2D* texture, uint32_t level, uint32_t slice,
                          uint32_t bytesPerTexel, const std::string& name);
// Mip `level` of slice 0; a null texture is listed as ": none".
void readBackReportTexture(DumpSink& sink, plat::gfx::D3d11Texture2D* texture, uint32_t level, uint32_t bytesPerTexel,
                           const std::string& name);
// Every slice (allSlices) and within each every level (allLevels), or only the first;
// named base, "_s" and the slice when there are several, "_l" and the level.
void readBackGroundLayer(DumpSink& sink, plat::gfx::D3d11Texture2D* texture, uint32_t bytesPerTexel,
                         const std::string& base, bool allLevels, bool allSlices);
// Level 0 of a volume, its depth slices one after another.
void readBackGroundTexture(DumpSink& sink, plat::gfx::D3d11Texture3D* texture, uint32_t bytesPerTexel,
                           const std::string& name);
// The buffer's first bytes: all of it, or `limit` bytes when that is not 0 and not larger.
void readBackGroundBuffer(DumpSink& sink, plat::gfx::D3d11Buffer* buffer, uint32_t limit, const std::string& name);
// The bytes from `offset`, at most `limit` of them, also given back.
std::vector<uint8_t> readBackGroundArray(DumpSink& sink, plat::gfx::D3d11Buffer* buffer, uint32_t offset,
                                         uint32_t limit, const std::string& name);
// A block of the CPU's own memory.
void dumpBytes(DumpSink& sink, const void* data, size_t size, const std::string& name);

} // namespace qv
