// The model cache's uploads: buffers and textures are all immutable, made once per asset.
#include "model/d3d11_model_upload.h"

#include "base/time_units.h"
#include "model/model_asset.h"
#include "platform/log.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

namespace {

Format preparedFormat(const PreparedImage& image)
{
    switch (image.kind) {
    case PreparedImage::Bc7: return image.srgb ? DXGI_FORMAT_BC7_UNORM_SRGB : DXGI_FORMAT_BC7_UNORM;
    case PreparedImage::Bc5: return DXGI_FORMAT_BC5_UNORM;
    default: return image.srgb ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    }
}

Ref<D3d11Buffer> makeBuffer(D3d11Device& device, const void* data, uint64_t bytes, uint32_t bind, uint32_t misc = 0,
                            uint32_t stride = 0)
{
    Ref<D3d11Buffer> out;
    if (bytes == 0 || bytes > UINT32_MAX)
        return out;
    const D3d11BufferDesc desc{uint32_t(bytes), D3d11Usage::Immutable, bind, 0, misc, stride};
    const D3d11InitialData initial{data, 0, 0};
    if (device.createBuffer(desc, &initial, out) != Result::Ok)
        out = nullptr;
    return out;
}

// What names a picture in its not-ready sentence: its file, else its name.
std::string imageUseName(const ModelAsset& asset, size_t use)
{
    const int32_t image = asset.imageUses[use].image;
    if (image < 0 || size_t(image) >= asset.gltf.images.size())
        return "#" + std::to_string(use);
    const gltf::Image& record = asset.gltf.images[size_t(image)];
    return record.uri.empty() ? record.name : record.uri;
}

void noteNotReady(D3D11ModelCache& cache, const std::string& label, const std::string& what, const std::string& name)
{
    cache.noteReason(label + ": " + what + " " + name +
                     " was not made ready (model/model_texture, prepareModelTextures) and is drawn without");
}

bool hasLevels(const PreparedImage& image)
{
    return image.width != 0 && image.height != 0 && !image.levels.empty();
}

} // namespace

bool D3D11ModelCache::noteReason(const std::string& sentence)
{
    if (std::find(reasons.begin(), reasons.end(), sentence) != reasons.end())
        return false;
    reasons.push_back(sentence);
    return true;
}

Ref<D3d11ShaderResourceView> makePreparedTexture(D3D11ModelCache& cache, D3d11Device& device,
                                                 const PreparedImage& image, uint32_t& width, uint32_t& height,
                                                 double* byteTotal)
{
    Ref<D3d11ShaderResourceView> view;
    if (!hasLevels(image) || image.levels.size() > 16)
        return view;
    const bool blocks = image.kind == PreparedImage::Bc7 || image.kind == PreparedImage::Bc5;
    std::vector<D3d11InitialData> initial(image.levels.size());
    double bytes = 0;
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const uint64_t w = std::max<uint64_t>(1, image.width >> i);
        const uint64_t h = std::max<uint64_t>(1, image.height >> i);
        const uint64_t pitch = blocks ? (w + 3) / 4 * 16 : w * 4;
        const uint64_t rows = blocks ? (h + 3) / 4 : h;
        // The device copies whole rows of each level: a short level would be read past its end.
        if (image.levels[i].size() < pitch * rows || pitch > UINT32_MAX)
            return view;
        initial[i] = {image.levels[i].data(), uint32_t(pitch), 0};
        bytes += double(image.levels[i].size());
    }
    D3d11Texture2DDesc desc;
    desc.width = image.width;
    desc.height = image.height;
    desc.mipLevels = uint32_t(image.levels.size());
    desc.format = preparedFormat(image);
    desc.usage = D3d11Usage::Immutable;
    desc.bindFlags = kBindShaderResource;
    Ref<D3d11Texture2D> texture;
    if (device.createTexture2D(desc, initial.data(), texture) != Result::Ok)
        return view;
    if (device.createShaderResourceView(*texture, nullptr, view) != Result::Ok)
        return nullptr;
    cache.textureBytes += bytes;
    if (byteTotal)
        *byteTotal += bytes;
    ++cache.texturesByKind[std::min<uint8_t>(image.kind, 2)];
    width = image.width;
    height = image.height;
    return view;
}

std::shared_ptr<ModelUpload> uploadModelAsset(D3D11ModelCache& cache, D3d11Device& device,
                                              const std::shared_ptr<const ModelAsset>& asset,
                                              const PreparedModelImages& images, bool quiet)
{
    if (!asset)
        return nullptr;
    if (const auto found = cache.uploads.find(asset); found != cache.uploads.end()) {
        if (!quiet)
            found->second->lastUsed = cache.frameCount;
        return found->second;
    }
    const double start = monotonicMs();
    auto upload = std::make_shared<ModelUpload>();
    upload->name = asset->name;
    const uint64_t vertexBytes = uint64_t(asset->vertices.size()) * sizeof(ModelAsset::Vertex);
    const uint64_t indexBytes = uint64_t(asset->indices.size()) * 4;
    upload->vertexBuffer = makeBuffer(device, asset->vertices.data(), vertexBytes, kBindVertexBuffer);
    if (upload->vertexBuffer)
        upload->indexBuffer = makeBuffer(device, asset->indices.data(), indexBytes, kBindIndexBuffer);
    const auto count = [&] {
        if (quiet)
            return;
        ++cache.uploadCount;
        cache.uploadMs += monotonicMs() - start;
    };
    if (!upload->vertexBuffer || !upload->indexBuffer) {
        // Tried again every frame: the sentence and its log line come once.
        if (cache.noteReason(asset->name + ": the device would not take its buffers"))
            logLine("d3d11", "%s: the device would not take its buffers", asset->name.c_str());
        count();
        return nullptr;
    }
    upload->bufferBytes = double(vertexBytes + indexBytes);

    const uint64_t morphBytes = uint64_t(asset->morphDeltas.size() / 4) * 16;
    if (morphBytes != 0) {
        upload->extraBuffer = makeBuffer(device, asset->morphDeltas.data(), morphBytes, kBindShaderResource,
                                         kMiscBufferStructured, 16);
        D3d11ViewDesc viewDesc;
        viewDesc.dimension = D3d11ViewDimension::Buffer;
        viewDesc.elementCount = uint32_t(morphBytes / 16);
        if (upload->extraBuffer &&
            device.createShaderResourceView(*upload->extraBuffer, &viewDesc, upload->extraView) == Result::Ok)
            upload->bufferBytes += double(morphBytes);
        else {
            upload->extraBuffer = nullptr;
            upload->extraView = nullptr;
        }
    }

    for (size_t use = 0; use < asset->imageUses.size(); ++use) {
        uint32_t width = 0, height = 0;
        ModelUpload::View view;
        if (use < images.imageUses.size() && hasLevels(images.imageUses[use]))
            view = makePreparedTexture(cache, device, images.imageUses[use], width, height, &upload->textureBytes);
        else
            noteNotReady(cache, asset->name, "the map", imageUseName(*asset, use));
        upload->textures.push_back(view);
        upload->widths.push_back(view ? width : 0);
        upload->heights.push_back(view ? height : 0);
    }
    for (size_t i = 0; i < asset->liverySheets.size(); ++i) {
        uint32_t width = 0, height = 0;
        ModelUpload::View view;
        const ModelAsset::LiverySheet& sheet = asset->liverySheets[i];
        if (i < images.sheets.size() && hasLevels(images.sheets[i]))
            view = makePreparedTexture(cache, device, images.sheets[i], width, height, &upload->textureBytes);
        else
            noteNotReady(cache, asset->name, "livery " + sheet.livery + "'s sheet", sheet.path);
        upload->sheets.push_back(view);
    }
    upload->lastUsed = cache.frameCount;
    cache.uploads.emplace(asset, upload);
    count();
    return upload;
}

} // namespace qv
