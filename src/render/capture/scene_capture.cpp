#include "render/capture/scene_capture.h"

#include <algorithm>

#include "cpu/bus.h"
#include "world/sun/sun_capture.h"

namespace qv {

namespace {

constexpr uint32_t ramWords = 0x80000;
constexpr uint32_t cueTagBit = 0x80000000;

} // namespace

int32_t storeMapIndex(uint32_t address)
{
    const uint32_t masked = Bus::maskAddress(address);
    if (masked < 0x800000)
        return int32_t((masked >> 2) & 0x7FFFF);
    if (masked >= Bus::scratchpadBase && masked < Bus::scratchpadBase + Bus::scratchpadSize)
        return int32_t(ramWords + ((masked - Bus::scratchpadBase) >> 2));
    return -1;
}

void CaptureFrame::clear()
{
    transforms.clear();
    vertices.clear();
    cues.clear();
    objects.clear();
    hasWorld = false;
    world = WorldBlock{};
    ground.repeats.clear();
    ground.hasMap = false;
    ground.map.clear();
    cueHistory = DepthCueHistory{};
    coordMap.clear();
    display = CaptureDisplay{};
    vertexSerial = 0;
    firstVertexTag = 0;
    firstCueTag = 0;
    transformDirty = 1;
    pendingLighting = LightingBlock{};
    pendingLightingCount = 0;
    rebuiltCamera = RebuiltCamera{};
    readings = TitleFrameReadings{};
}

SceneCapture::SceneCapture() : tagMap(mapWords, 0), writerMap(mapWords, 0), uploads(1), vramOwner(1024 * 512, 0) {}

uint32_t SceneCapture::linkedDepth() const
{
    // The first chosen record of each linked link; the kept frame most of them point into
    // (a link's depths are one behind the kept frames, and the oldest cannot be read).
    std::vector<uint32_t> words;
    words.reserve(lastLinks.size());
    for (const CaptureLink& link : lastLinks)
        if (link.linked)
            words.push_back(link.chosen[0]);
    return uint32_t(dominantWordClass(words));
}

uint32_t SceneCapture::wordTag(uint32_t address) const
{
    const int32_t index = storeMapIndex(address);
    return index < 0 ? 0 : tagMap[uint32_t(index)];
}

void SceneCapture::setWordTag(uint32_t address, uint32_t tag)
{
    const int32_t index = storeMapIndex(address);
    if (index >= 0)
        tagMap[uint32_t(index)] = tag;
}

void SceneCapture::recordStorePc(uint32_t address, uint32_t pc)
{
    const int32_t index = storeMapIndex(address);
    if (index >= 0)
        writerMap[uint32_t(index)] = pc;
}

uint32_t SceneCapture::lastWriter(uint32_t address) const
{
    const int32_t index = storeMapIndex(address);
    return index < 0 ? 0 : writerMap[uint32_t(index)];
}

uint32_t SceneCapture::gteTag(uint32_t reg) const
{
    switch (reg) {
    case 12:
    case 13:
    case 14: return sxyTags[reg - 12];
    case 15: return sxyTags[2];
    case 20:
    case 21:
    case 22: return rgbTags[reg - 20];
    default: return 0;
    }
}

void SceneCapture::setGteTag(uint32_t reg, uint32_t tag)
{
    if (reg >= 12 && reg <= 14) {
        sxyTags[reg - 12] = tag;
    } else if (reg == 15) {
        sxyTags[0] = sxyTags[1];
        sxyTags[1] = sxyTags[2];
        sxyTags[2] = tag;
    } else if (reg >= 20 && reg <= 22) {
        rgbTags[reg - 20] = tag;
    }
}

uint32_t SceneCapture::locateTag(uint32_t tag) const
{
    if (tag == 0 || (tag & cueTagBit))
        return noRecord;
    for (uint32_t depth = 0; depth < 4; ++depth) {
        const CaptureFrame& f = frames[depth];
        if (f.firstVertexTag != 0 && tag >= f.firstVertexTag && tag - f.firstVertexTag < f.vertices.size())
            return locate(depth, tag - f.firstVertexTag);
    }
    return noRecord;
}

uint32_t SceneCapture::locateCueTag(uint32_t tag) const
{
    if (!(tag & cueTagBit))
        return noRecord;
    const uint32_t id = tag & ~cueTagBit;
    for (uint32_t depth = 0; depth < 4; ++depth) {
        const CaptureFrame& f = frames[depth];
        if (f.firstCueTag != 0 && id >= f.firstCueTag && id - f.firstCueTag < f.cues.size())
            return locate(depth, id - f.firstCueTag);
    }
    return noRecord;
}

const CaptureVertex& SceneCapture::recordAt(uint32_t located) const
{
    return frames[located >> 30].vertices[located & 0x3FFFFFFF];
}

bool SceneCapture::hasRecord(uint32_t located) const
{
    return located != noRecord && (located & 0x3FFFFFFF) < frames[located >> 30].vertices.size();
}

const CaptureTransform& SceneCapture::transformOf(uint32_t located) const
{
    return frames[located >> 30].transforms[recordAt(located).transform];
}

void SceneCapture::drawHook(const Gpu& gpu, const DrawCmd& cmd)
{
    if (drawHookFn)
        drawHookFn(gpu, cmd);
}

void SceneCapture::tallyDepthCues(CaptureFrame& frame) const
{
    for (DepthCue& setup : frame.cueHistory.setups)
        setup.agree = setup.against = 0;
    for (const CaptureCue& cue : frame.cues) {
        if (cue.vertexSerial == 0 || cue.vertexSerial > frame.vertices.size())
            continue;
        const double sz = frame.vertices[cue.vertexSerial - 1].sz;
        if (sz <= 0)
            continue;
        for (DepthCue& setup : frame.cueHistory.setups) {
            if (setup.uses == 0 || !std::equal(std::begin(setup.farColour), std::end(setup.farColour), cue.farColour))
                continue;
            const double expected = (double(setup.h) * setup.dqa * 65536.0 / sz + setup.dqb) / 4096.0;
            bool agrees;
            if (cue.ir0 <= 0)
                agrees = expected <= 1024;
            else if (cue.ir0 >= 4096)
                agrees = expected >= 3072;
            else
                agrees = std::abs(cue.ir0 - expected) <= 1024;
            if (!agrees)
                ++setup.against;
            else if (cue.ir0 > 0)
                ++setup.agree;
        }
    }
}

void SceneCapture::endFrame(const Display& state)
{
    display = {state.width,  state.height, uint8_t(state.interlace), uint8_t(state.colour24),
               state.startX, state.startY, uint8_t(state.pal),       0};
    CaptureFrame& finished = frames[0];
    finished.display = display;
    tallyDepthCues(finished);
    if (frameEndHook)
        frameEndHook(*this);
    std::rotate(frames.begin(), frames.begin() + 3, frames.end());
    frames[0].clear();
    if (vertexTagId >= tagRestart || cueTagId >= tagRestart)
        restartTags();
    frames[0].firstVertexTag = vertexTagId;
    std::swap(links, lastLinks);
    links.clear();
    ++captureFrame;
}

// Restarting the counters is safe once no tag of the old numbering can be met again:
// the words and FIFOs that carry tags are cleared, and the kept frames' first tags all
// lie above every new tag for as long as they are kept.
void SceneCapture::restartTags()
{
    std::fill(tagMap.begin(), tagMap.end(), 0);
    std::fill(std::begin(sxyTags), std::end(sxyTags), 0);
    std::fill(std::begin(rgbTags), std::end(rgbTags), 0);
    vertexTagId = 1;
    cueTagId = 1;
    ++tagRestarts;
}

} // namespace qv
