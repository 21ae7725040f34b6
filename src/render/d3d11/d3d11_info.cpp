// The topics of `renderer info` on this backend, tried in a fixed order on the text as it
// came (no case folding, no trimming): the first that holds answers.
#include "render/d3d11/d3d11_info.h"

#include "base/format_text.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/frame/kept_two_d.h"
#include "render/image/dump_files.h"
#include "render/reports/display_lines.h"
#include "render/reports/info_words.h"
#include "render/reports/model_pass_section.h"
#include "render/reports/scene_status.h"
#include "render/reports/streets_report.h"
#include "render/shaders/shader_programs_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qv {

namespace gfx = plat::gfx;

namespace {

bool startsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

// The text from the character at `from`, or an empty text for a shorter one.
std::string from(const std::string& text, size_t at)
{
    return text.size() > at ? text.substr(at) : std::string();
}

// The two numbers "%u %u" from the character at `at`, each kept at its default when absent.
void readRange(const std::string& text, size_t at, unsigned& first, unsigned& count)
{
    if (text.size() > at)
        std::sscanf(text.c_str() + at, "%u %u", &first, &count);
}

const char* primitiveName(uint8_t kind)
{
    static const char* const kNames[] = {"tri", "quad", "line", "rect", "fill", "image"};
    return kind < 6 ? kNames[kind] : "tri";
}

// The batch's source kind: 1 an image, 2 a fill, else a primitive.
int sourceKind(const ConsoleBatch& batch)
{
    if (batch.batchKind == BatchKind::upload)
        return 1;
    return batch.batchKind == BatchKind::fill ? 2 : 0;
}

// The projected extent of a primitive batch, or the raw one when nothing was projected, and
// the note of a pass whose depth was cleared.
std::string batchSuffix(const ConsoleBatch& batch, const std::vector<ConsoleVertex>& vertices)
{
    if (sourceKind(batch) != 0 || batch.vertexCount == 0)
        return {};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    bool projected = false;
    for (uint32_t i = 0; i < batch.vertexCount && size_t(batch.firstVertex) + i < vertices.size(); ++i) {
        const ConsoleVertex& v = vertices[batch.firstVertex + i];
        float x = v.x, y = v.y;
        if (v.h > 0) {
            const float z = std::max(v.z, 0.001f);
            x = v.h * v.x / z + v.cx;
            y = v.h * v.y / z + v.cy;
            minZ = std::min(minZ, v.sz);
            maxZ = std::max(maxZ, v.sz);
            projected = true;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    std::string suffix = projected ? formatCut(96, " sz %.0f..%.0f at %.0f,%.0f..%.0f,%.0f", double(minZ), double(maxZ),
                                               double(minX), double(minY), double(maxX), double(maxY))
                                   : formatCut(96, " 2D at %.0f,%.0f..%.0f,%.0f", double(minX), double(minY),
                                               double(maxX), double(maxY));
    if (batch.clearDepthBefore)
        suffix += "  <- new pass: depth cleared";
    return suffix;
}

} // namespace

std::string D3D11Renderer::Impl::batchList(const std::string& text) const
{
    unsigned first = 0, count = 40;
    readRange(text, 7, first, count);
    const auto& batches = builder.batches;
    std::string list;
    for (uint64_t j = first; j < uint64_t(first) + count && j < batches.size(); ++j) {
        const ConsoleBatch& batch = batches[j];
        const int source = sourceKind(batch);
        const char* sourceName = source == 1 ? "image" : source == 2 ? "fill" : "prim";
        const std::string suffix = batchSuffix(batch, builder.vertices);
        if (batch.texture)
            list += strprintf("  %4u %-5s %5s tex %ux%u at texel %d,%d (%s, %ux)  blend %d%s  mask %s%s  clip "
                              "%ld,%ld..%ld,%ld  verts %u%s\n",
                              unsigned(j), primitiveName(batch.drawKind), sourceName, batch.texture->width,
                              batch.texture->height, batch.textureOrigin[0], batch.textureOrigin[1],
                              batch.byIdentity ? "identity" : "content", unsigned(batch.texture->scale), batch.blend,
                              batch.raw ? " raw" : "", batch.maskSet ? "set" : "-", batch.maskCheck ? "+check" : "",
                              long(batch.clip[0]), long(batch.clip[1]), long(batch.clip[2]), long(batch.clip[3]),
                              batch.vertexCount, suffix.c_str());
        else
            list += strprintf("  %4u %-5s %5s untextured  blend %d  mask %s%s  clip %ld,%ld..%ld,%ld  verts %u%s\n",
                              unsigned(j), primitiveName(batch.drawKind), sourceName, batch.blend,
                              batch.maskSet ? "set" : "-", batch.maskCheck ? "+check" : "", long(batch.clip[0]),
                              long(batch.clip[1]), long(batch.clip[2]), long(batch.clip[3]), batch.vertexCount,
                              suffix.c_str());
    }
    return list;
}

namespace {

// This backend keeps no sky layer list: the advanced sky's layer pass does not draw here.
std::string skyList(const std::string&)
{
    return strprintf("%zu layer vertices (a quad's six, a triangle's three)\n", size_t(0));
}

// What this backend's model pass keeps of its last frame, as the model report reads it: the
// world run's counts and texts, the survey, the environment's captures, the copies and
// textures on the device, the screen-sized targets, the notes and the effects drawn.
ModelPassRecord modelPassRecord(const D3D11ModelPass& pass)
{
    const D3D11ModelPass::Status& status = pass.worldStatus;
    ModelPassRecord record;
    record.asked = status.drawn || !status.reason.empty();
    record.drawn = status.drawn;
    record.whyNot = status.reason;
    record.instances = uint32_t(std::max(0, status.modelsDrawn));
    record.calls = uint32_t(std::max(0, status.totalDraws));
    record.triangles = status.triangles;
    record.depthFirst = uint32_t(std::max(0, status.depthDraws));
    record.transparent = uint32_t(std::max(0, status.glassDraws));
    record.wire = uint32_t(std::max(0, status.wireframeDraws));
    record.partsCounted = true;
    record.fadeCalls = uint32_t(std::max(0, status.fadeDraws));
    record.materialBinds = uint32_t(std::max(0, status.materialBinds));
    record.exhausts = uint32_t(std::max(0, status.exhaustsDrawn));
    record.shadowCalls = uint32_t(std::max(0, status.shadowDraws));
    record.shadowNote = status.selfShadow;
    record.shadowSlices = uint32_t(std::max(0, pass.shadowSlicesMade));
    if (pass.shadowSideMade > 0)
        record.shadowSide = pass.shadowSideMade;
    record.shadowsKept = uint32_t(std::max(0, status.shadowsKept));
    record.light = pass.lightingText;
    record.skyCaptures = pass.environmentCaptures;
    record.skyKey = pass.environmentKey;
    record.screen = "occlusion " + status.occlusion;
    record.floor = status.floor;
    record.lens = status.depthOfField;
    record.photograph = status.backdrop;
    record.debugView = pass.survey.debugView;
    record.opaqueCalls = pass.survey.opaqueCalls;
    record.seeThroughCalls = pass.survey.seeThroughCalls;
    record.firstOpaque = pass.survey.firstOpaque;
    record.firstSeeThrough = pass.survey.firstSeeThrough;
    record.samples = pass.samples;
    for (const auto& [serial, entry] : pass.modelCopies)
        record.assets.push_back({entry.copy.name, entry.use.firstBytes + entry.use.secondBytes, entry.textureBytes});
    for (const auto& [name, entry] : pass.textureCache) {
        const gfx::Format format = entry.format;
        if (format == DXGI_FORMAT_BC7_UNORM || format == DXGI_FORMAT_BC7_UNORM_SRGB)
            ++record.bc7;
        else if (format == DXGI_FORMAT_BC5_UNORM)
            ++record.bc5;
        else
            ++record.rgba8;
    }
    // The paints held on the device, and all made so far.
    for (const auto& [paint, entry] : pass.paintCache.entries)
        record.paintBytes.push_back(entry.use.firstBytes + entry.use.secondBytes);
    record.paintsMade = pass.paintCache.paintsMade;
    record.paintsMs = pass.paintCache.uploadMs;
    record.liveriesAhead = pass.paintQueue.handled();
    record.liveriesMs = pass.paintQueue.timeMs();
    // The targets that follow the picture's size: the screen depth, the occlusion's two, the
    // reflection's three at half size, the haze field and the smoke's layer.
    const std::pair<const D3D11ModelPass::Target*, uint32_t> targets[] = {
        {&pass.screenDepth, 4}, {&pass.rawOcclusion, 2},    {&pass.occlusion, 2}, {&pass.reflectionA, 8},
        {&pass.reflectionB, 8}, {&pass.reflectionDepth, 4}, {&pass.hazeField, 8}, {&pass.smokeLayer, 8}};
    for (const auto& [target, bytes] : targets)
        if (target->texture)
            record.targets.push_back({target->width, target->height, bytes});
    record.warnings = pass.notes;
    record.effectsWhyNot = pass.effectStatus;
    record.puffs = pass.smokeDrawn[0];
    record.ribbonPieces = pass.smokeDrawn[1];
    record.flames = pass.flamesDrawn;
    record.streakQuads = pass.streaksDrawn;
    return record;
}

} // namespace

std::string D3D11Renderer::Impl::modelTopic() const
{
    ModelPassRecord record = modelPassRecord(modelPass);
    // The adapter's own memory, as the device's adapter tells it through DXGI 1.4.
    gfx::VideoMemoryInfo local;
    const gfx::Ref<gfx::DxgiAdapter> adapter = device ? device->adapter() : nullptr;
    if (adapter && gfx::succeeded(adapter->queryVideoMemoryInfo(0, gfx::MemorySegment::Local, local))) {
        record.budgetKnown = true;
        record.budgetUsage = local.currentUsage;
        record.budget = local.budget;
    }
    return modelPassReport(record) + effectsLine(record) + insetsReport(insetDomeSky(scene), modelViews.insetLine());
}

InfoWordSources D3D11Renderer::Impl::sharedSources()
{
    InfoWordSources sources;
    sources.presentTimings = &presentTimings;
    sources.gpuTiming = &gpuTiming;
    sources.textureExport = &replacements.textureExport;
    sources.terrain = scene.terrain.get();
    sources.texturesInputs = [this] {
        return texturesInputsOf(replacements, textureCache.stats(), scene.movies, &options, scene.caps.lines != 0);
    };
    return sources;
}

std::string D3D11Renderer::Impl::dumpRawVram(const std::string& path)
{
    if (!device || !context || !rawPlane)
        return "cannot create a staging copy\n";
    const gfx::D3d11Texture2DDesc desc = stagingDesc(rawPlane->desc());
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(device->createTexture2D(desc, nullptr, staging)))
        return "cannot create a staging copy\n";
    context->copyResource(*staging, *rawPlane);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return "cannot map the staging copy\n";
    // The mirror is 1024 x 512 texels; a smaller one gives only the rows it holds. The file
    // is written whole or not at all.
    const uint32_t rows = std::min(desc.height, 512u);
    const size_t row = std::min<size_t>(size_t(desc.width) * 2, 2048);
    std::vector<uint8_t> bytes(size_t(rows) * row);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(bytes.data() + size_t(y) * row, mapped.data + size_t(y) * mapped.rowPitch, row);
    const std::string answer = writeRaw(path, bytes) ? "wrote " + path + " (1024x512 x 16-bit)\n"
                                                     : "cannot write " + path + "\n";
    context->unmap(*staging, 0);
    return answer;
}

std::string D3D11Renderer::Impl::rendererInfoCommand(const std::string& text)
{
    if (text == "presentation") {
        if (!device || !context)
            return "presentation: FAIL (context/shader)\n";
        const D3D11SunShow& passes = sunShow.passes;
        return presentationSelfTest(*device, *context, passes.vertexProgram(), passes.finalProgram());
    }
    if (text == "hud")
        return scene.hud.report();
    if (text == "overlay")
        return twoDReport(scene.heldDraws.twoD());
    InfoWordSources sources = sharedSources();
    if (std::optional<std::string> answer = sharedInfoWord(text, sources))
        return *answer;
    if (text == "model" || text == "models")
        return modelTopic();
    if (startsWith(text, "modeldump "))
        return dumpModelPassTextures(modelPass, device.get(), context.get(), from(text, 10));
    if (startsWith(text, "terraindump "))
        return ground.terrainDumpCommand(device.get(), context.get(), from(text, 12));
    if (text == "shaders")
        return shaderProgramsStatus(shaders);
    if (text == "air")
        return airCheck();
    if (startsWith(text, "depth ")) {
        float x = 0, y = 0;
        if (std::sscanf(text.c_str() + 6, "%f %f", &x, &y) < 2)
            return "usage: renderer info depth X Y (a VRAM coordinate)\n";
        return depthAtPixel(x, y);
    }
    if (startsWith(text, "streets"))
        return streetsReport(designedStreets(scene.terrain.get()), from(text, 7));
    if (startsWith(text, "canopy "))
        return canopyResponses(from(text, 7));

    const std::string report = mainReport();
    if (startsWith(text, "dumplinear "))
        return dumpAtmosphereTables(from(text, 11));
    if (startsWith(text, "dumpraw "))
        return dumpRawVram(from(text, 8));
    if (startsWith(text, "dumpdepth "))
        return dumpDepth(from(text, 10));
    if (startsWith(text, "sky"))
        return skyList(text);
    if (startsWith(text, "batches"))
        return report + batchList(text);
    return report;
}

} // namespace qv
