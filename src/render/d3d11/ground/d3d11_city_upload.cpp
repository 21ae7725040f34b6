// The designed city's buffers and textures on the device, made from the city's upload lists
// with each ground upload, and the city's readiness asked with the stage's.
#include "render/d3d11/ground/d3d11_ground.h"

#include "render/pass_prep/city_upload.h"
#include "world/ground/terrain_stage.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

gfx::Format cityTextureFormat(int32_t texelSize)
{
    return texelSize == 1 ? DXGI_FORMAT_R8_UNORM : texelSize == 2 ? DXGI_FORMAT_R8G8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
}

} // namespace

void D3D11Ground::uploadCityResources(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    w.cityUploaded = false;
    w.cityUploadError.clear();
    w.cityBuffers = {};
    w.cityViews = {};
    w.cityStructures = 0;
    w.cityStructureIndices = nullptr;
    const LoadedGround loaded = loadedGroundOf(*face.scene.terrain);
    CityUpload upload;
    uploadCity(loaded, upload);

    for (const CityUpload::Buffer& item : upload.buffers) {
        const gfx::D3d11BufferDesc desc{uint32_t(item.bytes.size()), gfx::D3d11Usage::Immutable,
                                        gfx::kBindShaderResource,    0,
                                        gfx::kMiscBufferStructured,  item.stride};
        const gfx::D3d11InitialData initial{item.bytes.data(), 0, 0};
        gfx::D3d11ViewDesc view;
        view.dimension = gfx::D3d11ViewDimension::Buffer;
        view.elementCount = uint32_t(item.bytes.size() / item.stride);
        gfx::Ref<gfx::D3d11Buffer>& buffer = w.cityBuffers[item.slot];
        if (gfx::failed(face.device->createBuffer(desc, &initial, buffer)) ||
            gfx::failed(face.device->createShaderResourceView(*buffer, &view, w.cityViews[item.slot]))) {
            buffer = nullptr;
            w.cityUploadError = item.message;
            return;
        }
    }
    if (!upload.structureIndices.empty()) {
        const gfx::D3d11BufferDesc desc{
            uint32_t(upload.structureIndices.size() * 4), gfx::D3d11Usage::Immutable, gfx::kBindIndexBuffer, 0, 0, 0};
        const gfx::D3d11InitialData initial{upload.structureIndices.data(), 0, 0};
        if (gfx::failed(face.device->createBuffer(desc, &initial, w.cityStructureIndices))) {
            w.cityStructureIndices = nullptr;
            w.cityUploadError = "the structures' index list was refused";
            return;
        }
        w.cityStructures = uint32_t(upload.structureIndices.size());
    }
    for (const CityUpload::Texture& item : upload.textures) {
        gfx::D3d11Texture2DDesc desc;
        desc.width = item.width;
        desc.height = item.height;
        desc.mipLevels = uint32_t(item.levels.size());
        desc.format = cityTextureFormat(item.texelSize);
        desc.usage = gfx::D3d11Usage::Immutable;
        desc.bindFlags = gfx::kBindShaderResource;
        std::vector<gfx::D3d11InitialData> initial;
        for (size_t level = 0; level < item.levels.size(); ++level)
            initial.push_back({item.levels[level], item.rowPitches[level], 0});
        gfx::Ref<gfx::D3d11Texture2D> texture;
        if (gfx::failed(face.device->createTexture2D(desc, initial.data(), texture)) ||
            gfx::failed(face.device->createShaderResourceView(*texture, nullptr, w.cityViews[item.slot]))) {
            w.cityUploadError = item.message;
            return;
        }
    }
    // Only the ground's own fields, or nothing, is no city to draw.
    w.cityUploaded = !upload.buffers.empty();
}

void D3D11Ground::checkCityReady(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const auto made = [&](WorldProgram a, WorldProgram b) {
        return w.programs[size_t(a)] != nullptr && w.programs[size_t(b)] != nullptr;
    };
    cityDrawReadiness(w.cityReadiness, w.programsMade && w.groundUploaded,
                      made(WorldProgram::VsCity, WorldProgram::PsCity),
                      made(WorldProgram::VsStruct, WorldProgram::PsStruct), w.cityStructures != 0, w.cityUploaded,
                      w.cityError, w.cityUploadError);
    TerrainStage& stage = *face.scene.terrain;
    stage.cityReady = w.cityReadiness.ready;
    stage.cityNotReadyReason = w.cityReadiness.reason;
}

} // namespace qv
