// The title's smoke, flames and streaks drawn after the models: each smoke record and
// flame a box whose pixels solve the effect along the eye ray against the scene's depth,
// the smoke gathered at half size first; the streaks are the console's quads in the world.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

D3D12Texture* D3D12ModelPass::smokeLayer()
{
    const bool drew = effectCounts_.puffs != 0 || effectCounts_.ribbons != 0;
    return drew && smokeTarget_.texture.resource ? &smokeTarget_.texture : nullptr;
}
namespace {

void appendEffectNote(std::string& note, const std::string& text)
{
    note += note.empty() ? text : "; " + text;
}

} // namespace

bool D3D12ModelPass::prepareEffectsAtlas(const D3D12ModelFrame& frame)
{
    if (frame.atlasWidth == 0 || frame.atlasHeight == 0 ||
        frame.atlas.size() < size_t(frame.atlasWidth) * frame.atlasHeight * 4)
        return false;
    if (frame.atlasSerial == atlasSerial_ && effectsAtlas_.resource)
        return true;
    if (!effectsAtlas_.resource || effectsAtlas_.width != frame.atlasWidth ||
        effectsAtlas_.height != frame.atlasHeight) {
        effectsAtlas_.reset();
        D3D12TextureDesc desc;
        desc.width = frame.atlasWidth;
        desc.height = frame.atlasHeight;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.shaderView = true;
        std::string error;
        if (!gpu_->createCommittedTexture(desc, effectsAtlas_, &error)) {
            notes_.noteOnce("the device would not give the effects' atlas a texture: " + error);
            return false;
        }
    }
    gpu_->uploadTexels(effectsAtlas_, frame.atlas.data(), frame.atlasWidth * 4, 0, 0, frame.atlasWidth,
                       frame.atlasHeight, 4, 0);
    atlasSerial_ = frame.atlasSerial;
    return true;
}

bool D3D12ModelPass::drawStreaks(const D3D12ModelFrame& frame, const std::vector<StreakRecord>& records,
                                 const std::array<uint32_t, 5>& counts)
{
    if (!programs_.model("vsTrailStreak") || !programs_.model("psTrailStreak") ||
        !stageArray(streakRecords_, records.data(), uint32_t(records.size() * 10))) {
        notes_.noteOnce("the device would not give the streaks their buffer");
        return false;
    }
    D3D12DrawState& d = *drawState_;
    bindFrameTargets(frame, false);
    d.depthTarget = nullptr;
    d.targetsChanged = true;
    d.depthStencil = presets_.off;
    setTexture(76, &streakRecords_);
    setTexture(56, prepareEffectsAtlas(frame) ? &effectsAtlas_ : nullptr);
    usePrograms("vsTrailStreak", "psTrailStreak");
    d.desc.inputLayout = 0;
    // Replacing, over, adding, taking away and adding again, as the console blends.
    const D3D12_BLEND_DESC* blends[5] = {&presets_.colourReplace, &presets_.premultipliedOverColour,
                                         &presets_.additiveColour, &presets_.reverseSubtract, &presets_.additiveColour};
    const float one[4] = {1, 1, 1, 1};
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    ModelTrailConstants trail;
    smokeMarchParams(trail, frame.eye, frame.metresPerUnit, 0, uint32_t(frame.viewport[2]),
                     uint32_t(frame.viewport[3]));
    for (uint32_t mode = 0; mode < 5; ++mode) {
        if (counts[mode] == 0)
            continue;
        trail.mtrFade[3] = float(mode);
        d.constants[10] = gpu_->uploadConstants(&trail, sizeof trail,
                                                std::max<uint32_t>(256, largest ? largest[10] : 0));
        d.setBlend(*blends[mode], one);
        // Six corners an instance, one instance a record.
        static_cast<void>(drawInstances(6, uint32_t(records.size())));
    }
    setTexture(76, nullptr);
    setTexture(56, nullptr);
    return true;
}

void D3D12ModelPass::drawSmokeFlamesStreaks(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame)
{
    state_.smoke = "nothing to draw";
    effectCounts_ = {};
    static const std::vector<TrailRecord> none;
    std::vector<TrailRecord> smoke;
    std::vector<std::pair<double, uint32_t>> scratch;
    buildTrailRecords(frame.puffs ? *frame.puffs : none, frame.ribbons ? *frame.ribbons : none, frame.origin, frame.eye,
                      smoke, scratch);
    std::vector<std::array<std::array<float, 4>, 3>> flames;
    for (const auto& flame : frame.flames)
        if (flame[2][3] > 0 && flame[1][3] > 0)
            flames.push_back(flame);
    std::vector<StreakRecord> streaks;
    std::array<uint32_t, 5> counts{};
    if (frame.streaks)
        collectStreaks(*frame.streaks, frame.eye, streaks, counts);
    if (smoke.empty() && flames.empty() && streaks.empty())
        return;
    if (!ensureResources(gpu, drawState)) {
        state_.smoke = "cannot draw: " + resourceFailure_;
        return;
    }
    prepareFrame(frame);
    drawEnvironment(frame);
    bindFrameBlocks(frame, false);
    bindSharedTextures();
    if (!bindDepthRead(frame, effectDepth_, false)) {
        state_.smoke = "no depth to march against";
        return;
    }
    state_.smoke.clear();
    D3D12DrawState& d = drawState;
    const uint32_t width = uint32_t(frame.viewport[2]), height = uint32_t(frame.viewport[3]);
    ModelTrailConstants trail;
    smokeMarchParams(trail, frame.eye, frame.metresPerUnit, 0, width, height);
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    d.constants[10] = gpu.uploadConstants(&trail, sizeof trail, std::max<uint32_t>(256, largest ? largest[10] : 0));
    const float one[4] = {1, 1, 1, 1};
    d.desc.raster = presets_.twoSided;
    d.depthStencil = presets_.off;

    if (!smoke.empty()) {
        const float clear[4] = {0, 0, 0, 0};
        const bool staged = stageArray(smokeRecords_, smoke.data(), uint32_t(smoke.size() * 6));
        if (!staged || !ensureTarget(gpu, (width + 1) / 2, (height + 1) / 2, DXGI_FORMAT_R16G16B16A16_FLOAT,
                                     smokeTarget_, false, clear)) {
            notes_.noteOnce("the device would not give the smoke its buffers");
            state_.smoke = "the device would not give the smoke its buffers";
        } else {
            clearTarget(smokeTarget_.texture, clear, 0);
            for (D3D12Texture*& t : d.targets)
                t = nullptr;
            d.targets[0] = &smokeTarget_.texture;
            d.depthTarget = nullptr;
            d.target0View = 0;
            d.targetsChanged = true;
            d.viewport = {0, 0, float(smokeTarget_.width), float(smokeTarget_.height), 0, 1};
            d.scissor = {screenScissor_.left / 2, screenScissor_.top / 2, (screenScissor_.right + 1) / 2,
                         (screenScissor_.bottom + 1) / 2};
            d.setBlend(presets_.premultipliedOver, one);
            setTexture(124, &smokeRecords_);
            usePrograms("vsTrail", "psTrail");
            d.desc.inputLayout = 0;
            // A box of 36 corners an instance, the instance naming its record.
            bool drawn = drawInstances(36, uint32_t(smoke.size()));
            if (!drawn)
                appendEffectNote(state_.smoke, "the smoke's draw was refused: " + d.failure);
            // The gathered smoke over the picture at its own size.
            bindFrameTargets(frame, false);
            d.depthTarget = nullptr;
            d.setBlend(presets_.premultipliedOver, one);
            setTexture(126, &smokeTarget_.texture);
            if (drawn && !drawFullScreenBlock(programs_.model("psTrailComposite"), presets_.off,
                                              programs_.model("vsModelFull"))) {
                appendEffectNote(state_.smoke, "the smoke's composite was refused: " + d.failure);
                drawn = false;
            }
            setTexture(126, nullptr);
            setTexture(124, nullptr);
            if (drawn)
                for (const TrailRecord& r : smoke)
                    (r.rows[5][3] > 0.5f ? effectCounts_.ribbons : effectCounts_.puffs)++;
        }
    }
    if (!flames.empty()) {
        if (!stageArray(flameRecords_, flames.data(), uint32_t(flames.size() * 3))) {
            notes_.noteOnce("the device would not give the flames their buffer");
            appendEffectNote(state_.smoke, "the device would not give the flames their buffer");
        } else {
            bindFrameTargets(frame, false);
            d.depthTarget = nullptr;
            d.targetsChanged = true;
            d.depthStencil = presets_.off;
            d.setBlend(presets_.additiveColour, one);
            setTexture(125, &flameRecords_);
            usePrograms("vsTrailFlame", "psTrailFlame");
            d.desc.inputLayout = 0;
            if (drawInstances(36, uint32_t(flames.size())))
                effectCounts_.flames = uint32_t(flames.size());
            else
                appendEffectNote(state_.smoke, "the flames' draw was refused: " + d.failure);
            setTexture(125, nullptr);
        }
    }
    if (!streaks.empty()) {
        if (drawStreaks(frame, streaks, counts))
            effectCounts_.streaks = uint32_t(streaks.size());
        else
            appendEffectNote(state_.smoke, "the device would not give the streaks their buffer");
    }
    setTexture(118, nullptr);
    setTexture(121, nullptr);
    releaseSlots(d);
}

} // namespace qv
