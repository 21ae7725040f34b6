// `renderer info modeldump DIR`: the model pass's own textures read back into DIR, a listing
// line each, in a fixed order; a texture the pass has not made is passed over.
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/d3d11/model/d3d11_model_door.h"

#include <string>

namespace qv {

namespace gfx = plat::gfx;

std::string dumpModelPassTextures(const D3D11ModelPass& pass, gfx::D3d11Device* device, gfx::D3d11Context* context,
                                  const std::string& folder)
{
    // The world run stamps its frame; none stamped means the pass has never drawn.
    if (!device || !context || pass.lastWorldFrame == 0)
        return "the model pass has not drawn\n";
    DumpSink sink{*device, *context, {}, folder};
    const auto faces = [&sink](gfx::D3d11Texture2D* cube, uint32_t level, const std::string& prefix) {
        for (uint32_t face = 0; face < 6; ++face)
            readBackModelTexture(sink, cube, level, face, 8, prefix + std::to_string(face));
    };
    faces(pass.objects.sourceCube.get(), 0, "env_f");
    for (uint32_t level = 0; level < kEnvironmentSpecularLevels; ++level)
        faces(pass.objects.specularCube.get(), level, "spec_l" + std::to_string(level) + "_f");
    const std::pair<gfx::D3d11Texture2D*, uint32_t> rest[] = {
        {pass.shTarget.texture.get(), 16},   {pass.dfgTarget.texture.get(), 8},    {pass.shadowMap.get(), 4},
        {pass.screenDepth.texture.get(), 4}, {pass.rawOcclusion.texture.get(), 2}, {pass.occlusion.texture.get(), 2},
        {pass.pictureCopy.get(), 4},         {pass.smokeLayer.texture.get(), 8},   {pass.hazeField.texture.get(), 8}};
    const char* const names[] = {"sh", "dfg", "shadow0", "depthR", "aoRaw", "ao", "colourCopy", "smoke", "haze"};
    for (size_t i = 0; i < std::size(rest); ++i)
        readBackModelTexture(sink, rest[i].first, 0, 0, rest[i].second, names[i]);
    return sink.report;
}

} // namespace qv
