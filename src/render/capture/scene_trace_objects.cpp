// The title's objects of a captured frame: their records, the lists the title kept with
// them, the lit transforms and the objects' exact poses. Written only for a frame with
// objects.

#include <algorithm>
#include <bit>
#include <cstring>

#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_file.h"
#include "render/capture/scene_trace_writer.h"

namespace qv {

namespace {

// A text as the record's block of that many bytes keeps it: at most one byte fewer, then
// zeros, appended as words.
void pushBlock(std::vector<uint32_t>& out, const std::string& text, std::size_t bytes)
{
    const std::size_t at = out.size();
    out.resize(at + bytes / 4, 0);
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), bytes - 1));
}

void pushFloats(std::vector<uint32_t>& out, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(std::bit_cast<uint32_t>(values[i]));
}

// Bit 0 the title's control values came with it, bit 1 it is paused, bit 2 a new object
// (the capture keeps a record only for those), bit 3 drawn from a farther record.
uint32_t objectFlags(const TitleObject& object)
{
    return uint32_t(object.hasControlValues != 0) | uint32_t(object.paused != 0) << 1 | 1u << 2 |
           uint32_t(object.fromFartherRecord != 0) << 3;
}

constexpr std::size_t namedSlots = 12;

} // namespace

void SceneTraceWriter::writeObjects(const SceneCapture& source)
{
    const CaptureFrame& frame = source.frames[0];
    if (frame.objects.empty())
        return;
    words.clear();
    words.push_back(uint32_t(frame.objects.size()));
    words.push_back(uint32_t(frame.transforms.size()));
    bool parts = false, groups = false;
    for (const TitleObject& object : frame.objects) {
        words.push_back(uint32_t(object.modelKey));
        words.push_back(uint32_t(object.modelKey >> 32));
        words.insert(words.end(), {object.transform, object.id, object.shift, objectFlags(object),
                                   uint32_t(object.namedValues.size()), uint32_t(object.body)});
        pushBlock(words, object.unvouched, 64);
        for (std::size_t slot = 0; slot < namedSlots; ++slot) {
            if (slot < object.namedValues.size()) {
                pushBlock(words, object.namedValues[slot].first, 16);
                words.push_back(std::bit_cast<uint32_t>(object.namedValues[slot].second));
            } else {
                words.insert(words.end(), 5, 0);
            }
        }
        parts = parts || !object.fartherFaces.empty();
        groups = groups || object.hasViewPosition || object.hasViewRotation;
    }
    for (const CaptureTransform& t : frame.transforms)
        words.push_back(uint32_t(t.object));
    writePacket(scene_trace::titleObjects, words.data(), words.size());
    tally.objectReads += frame.objects.size();

    if (parts) {
        words.clear();
        for (std::size_t i = 0; i < frame.objects.size(); ++i) {
            for (const TextureSample& place : frame.objects[i].fartherFaces) {
                uint32_t box = 0;
                std::memcpy(&box, place.box, 4);
                words.insert(words.end(), {uint32_t(i), place.page, scene_trace::halves(place.clutX, place.clutY),
                                           uint32_t(place.count) | uint32_t(place.depth) << 16, box});
            }
        }
        writePacket(scene_trace::objectParts, words.data(), words.size());
    }

    const auto lit = [](const CaptureTransform& t) { return t.lighting.set != 0; };
    if (std::any_of(frame.transforms.begin(), frame.transforms.end(), lit)) {
        words.clear();
        for (std::size_t i = 0; i < frame.transforms.size(); ++i) {
            const LightingBlock& light = frame.transforms[i].lighting;
            if (!light.set)
                continue;
            words.push_back(uint32_t(i));
            int16_t matrices[18];
            std::copy(std::begin(light.light), std::end(light.light), matrices);
            std::copy(std::begin(light.lightColour), std::end(light.lightColour), matrices + 9);
            for (int k = 0; k < 18; k += 2)
                words.push_back(scene_trace::halves(matrices[k], matrices[k + 1]));
            words.insert(words.end(), {uint32_t(light.back[0]), uint32_t(light.back[1]), uint32_t(light.back[2])});
            // The operation the light was first seen under and its run of squares, at most 3.
            const uint32_t operation = (light.command[0] & 0x3Fu) | uint32_t(std::min<uint8_t>(light.command[1], 3))
                                                                        << 6;
            words.push_back(uint32_t(light.material[0]) | uint32_t(light.material[1]) << 8 |
                            uint32_t(light.material[2]) << 16 | operation << 24);
        }
        writePacket(scene_trace::litTransforms, words.data(), words.size());
    }

    if (groups) {
        words.clear();
        for (const TitleObject& object : frame.objects) {
            words.push_back(uint32_t(object.hasViewPosition) | uint32_t(object.hasViewRotation) << 1);
            const float none[9] = {};
            pushFloats(words, object.hasViewPosition ? object.viewPosition : none, 3);
            pushFloats(words, object.hasViewRotation ? object.viewRotation : none, 9);
        }
        writePacket(scene_trace::objectGroups, words.data(), words.size());
    }
}

} // namespace qv
