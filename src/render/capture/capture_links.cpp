#include <algorithm>
#include <vector>

#include "console/gpu_words.h"
#include "render/capture/scene_capture.h"

// Links each polygon the GPU draws to the vertex records that made it: through the tags
// its words carry, and through the screen coordinates of the kept frames' vertices.
namespace qv {

namespace {

constexpr std::size_t candidateCap = 64;

uint32_t distance(uint32_t a, uint32_t b)
{
    return a > b ? a - b : b - a;
}

} // namespace

void SceneCapture::linkVertices(const PolygonWords& words, uint32_t sequence)
{
    CaptureLink link;
    const uint32_t count = std::min<uint32_t>(words.count, 4);
    link.count = uint8_t(count);
    link.command = sequence;
    const uint8_t all = uint8_t((1u << count) - 1);
    const std::vector<uint32_t>* candidates[4][4] = {};
    int16_t xs[4] = {}, ys[4] = {};
    for (uint32_t v = 0; v < count; ++v) {
        link.words[v] = words.positions[v];
        link.sources[v] = words.sources[v];
        link.colours[v] = words.colours[v] & 0xFFFFFF;
        xs[v] = int16_t(signExtend11(words.positions[v] & 0x7FF));
        ys[v] = int16_t(signExtend11((words.positions[v] >> 16) & 0x7FF));
        const uint32_t key = packXY(xs[v], ys[v]);
        std::size_t found = 0;
        for (uint32_t d = 0; d < 4; ++d) {
            const auto it = frames[d].coordMap.find(key);
            if (it != frames[d].coordMap.end() && !it->second.empty()) {
                candidates[v][d] = &it->second;
                found += it->second.size();
            }
        }
        if (found > 0)
            link.matched |= uint8_t(1u << v);
        if (found > 1)
            link.ambiguous |= uint8_t(1u << v);

        const uint32_t tag = words.positionTags[v];
        if (tag != 0 && !(tag & 0x80000000)) {
            const uint32_t located = locateTag(tag);
            if (located == noRecord) {
                link.staleMask |= uint8_t(1u << v);
            } else if (recordAt(located).sx == xs[v] && recordAt(located).sy == ys[v]) {
                link.tagged[v] = located;
                link.taggedMask |= uint8_t(1u << v);
            } else {
                link.wrongMask |= uint8_t(1u << v);
            }
        } else if (words.sources[v] != 0) {
            link.writers[v] = lastWriter(words.sources[v]);
        }

        const uint32_t colourTag = words.colourTags[v];
        if (colourTag & 0x80000000) {
            const uint32_t located = locateCueTag(colourTag);
            if (located == noRecord) {
                link.cueStale |= uint8_t(1u << v);
            } else {
                const CaptureCue& cue = frames[located >> 30].cues[located & 0x3FFFFFFF];
                const uint32_t c = link.colours[v];
                if (cue.output[0] == (c & 0xFF) && cue.output[1] == ((c >> 8) & 0xFF) &&
                    cue.output[2] == ((c >> 16) & 0xFF)) {
                    link.cueRecords[v] = located;
                    link.cueTagged |= uint8_t(1u << v);
                } else {
                    link.cueWrong |= uint8_t(1u << v);
                }
            }
        }
    }

    if (count > 0 && link.matched == all) {
        bool won = false;
        uint32_t bestSpread = 0;
        for (uint32_t d = 0; d < 4; ++d) {
            bool serves = true;
            for (uint32_t v = 0; v < count; ++v)
                serves = serves && candidates[v][d];
            if (!serves)
                continue;
            const std::vector<CaptureVertex>& records = frames[d].vertices;
            const std::vector<uint32_t>& first = *candidates[0][d];
            for (std::size_t c = 0; c < first.size() && c < candidateCap; ++c) {
                const uint32_t serial = records[first[c]].serial;
                uint32_t choice[4] = {first[c]};
                uint32_t least = serial, greatest = serial;
                for (uint32_t v = 1; v < count; ++v) {
                    const std::vector<uint32_t>& list = *candidates[v][d];
                    uint32_t pick = list[0];
                    for (uint32_t index : list)
                        if (distance(records[index].serial, serial) < distance(records[pick].serial, serial))
                            pick = index;
                    choice[v] = pick;
                    least = std::min(least, records[pick].serial);
                    greatest = std::max(greatest, records[pick].serial);
                }
                if (!won || greatest - least < bestSpread) {
                    won = true;
                    bestSpread = greatest - least;
                    link.depth = uint8_t(d);
                    for (uint32_t v = 0; v < count; ++v)
                        link.chosen[v] = locate(d, choice[v]);
                }
            }
        }
        if (won) {
            link.spread = int32_t(bestSpread);
        } else {
            link.depth = 255;
            link.spread = -1;
            for (uint32_t v = 0; v < count; ++v) {
                for (uint32_t d = 0; d < 4; ++d) {
                    if (candidates[v][d]) {
                        link.chosen[v] = locate(d, candidates[v][d]->back());
                        break;
                    }
                }
            }
        }
        std::copy(std::begin(link.chosen), std::end(link.chosen), link.coordRecords);
    }

    if (count > 0 && link.taggedMask == all) {
        link.linked = 1;
        const uint32_t depth = link.tagged[0] >> 30;
        bool oneFrame = true;
        uint32_t least = UINT32_MAX, greatest = 0;
        for (uint32_t v = 0; v < count; ++v) {
            link.chosen[v] = link.tagged[v];
            oneFrame = oneFrame && (link.tagged[v] >> 30) == depth;
            const uint32_t serial = recordAt(link.tagged[v]).serial;
            least = std::min(least, serial);
            greatest = std::max(greatest, serial);
        }
        link.depth = oneFrame ? uint8_t(depth) : 255;
        link.spread = oneFrame ? int32_t(greatest - least) : -1;
    }
    links.push_back(link);
}

} // namespace qv
