#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "console/console_capture_hooks.h"
#include "render/capture/capture_records.h"
#include "render/capture/movie_on_display.h"

namespace qv {

class Gte;
class TitleModule;

// Index of a guest address in the per-word maps: RAM words, then scratchpad words;
// -1 for any other address.
int32_t storeMapIndex(uint32_t address);

// Records, while the title runs, where the pieces of each console frame came from: tags
// and last writers of memory words, four kept frames of GTE records, polygon links,
// uploads by content with the VRAM words they own, and the MDEC's movie frames. Its
// owner makes it and attaches it to the console with System::attachCapture.
class SceneCapture final : public ConsoleCaptureHooks {
public:
    static constexpr uint32_t mapWords = 0x80100;
    static constexpr std::size_t decodeCap = 32;
    static constexpr std::size_t mdecOutputCap = 64;
    // The tag counters restart from 1 at the frame end after either passes this, so a
    // tag never reaches bit 31 (which marks depth-cue tags) nor wraps to 0.
    static constexpr uint32_t tagRestart = 0x40000000;

    SceneCapture();
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    // Per-word tags and writers: the stores' side.
    uint32_t* wordTags() override { return tagMap.data(); }
    uint32_t* wordWriters() override { return writerMap.data(); }
    uint32_t wordTag(uint32_t address) const override;
    void setWordTag(uint32_t address, uint32_t tag) override;
    void recordStorePc(uint32_t address, uint32_t pc) override;
    uint32_t lastWriter(uint32_t address) const;

    // What the geometry engine tells it.
    uint32_t gteTag(uint32_t reg) const override;
    void setGteTag(uint32_t reg, uint32_t tag) override;
    void transformChanged(uint32_t controlRegister, uint32_t pc, uint32_t ra) override;
    void noteVertex(const Gte& gte, int vertex) override;
    void noteDepthCue(const Gte& gte, int64_t in1, int64_t in2, int64_t in3) override;
    void noteLightSetup(const Gte& gte, uint8_t opcode, uint8_t extra) override;
    void colourPushed() override;

    void takeBus(const Bus* machineBus) override { bus = machineBus; }
    // The kept frame (1 to 3) most of the last complete frame's linked links name with
    // their first chosen record, the lower on a tie; 4 when none does.
    uint32_t linkedDepth() const;

    // Records and tags.
    uint32_t locateTag(uint32_t tag) const;
    uint32_t locateCueTag(uint32_t tag) const;
    const CaptureVertex& recordAt(uint32_t located) const;
    // Whether the id names a record of its kept frame.
    bool hasRecord(uint32_t located) const;
    // The transform the record names, in the record's own kept frame.
    const CaptureTransform& transformOf(uint32_t located) const;

    // Uploads.
    bool continuesUpload(const CaptureUpload& previous, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                         uint64_t frame) const;

    // Movie decodes.
    void recordMdecOutput(uint32_t address, uint32_t words, uint64_t decodeId, uint64_t fingerprint,
                          uint32_t macroblocks, uint32_t depth) override;
    const MovieDecode* findDecode(uint64_t decodeId) const;
    bool isWholeMovieFrame(const MovieDecode& decode, int* reason = nullptr) const;
    const MovieDecode* movieFrameAt(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
    // The newest placed decode whose box lies inside the rectangle, when it is whole;
    // state (a MovieDisplay::State) and count (its words no longer movie output) say how.
    const MovieDecode* movieFrameIn(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t& state,
                                    uint32_t& count) const;
    // The answer for the rectangle: live from the decodes, or the recorded one in a replay.
    void movieOnDisplay(uint32_t x, uint32_t y, uint32_t width, uint32_t height, MovieDisplay& answer);

    // The GPU's side.
    void beginUpload(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void uploadWord(uint32_t word, uint32_t sourceAddress) override;
    void endUpload() override;
    uint32_t openUploadId() const override { return openUpload; }
    uint32_t* uploadMap() override { return vramOwner.data(); }
    void linkVertices(const PolygonWords& words, uint32_t sequence) override;
    void noteTextureSource(const Gpu& gpu, DrawCmd& cmd) override;
    void drawHook(const Gpu& gpu, const DrawCmd& cmd) override;
    void endFrame(const Display& display) override;

    std::array<CaptureFrame, 4> frames;
    std::vector<CaptureLink> links;
    std::vector<CaptureLink> lastLinks;
    uint64_t captureFrame = 0;
    TitleModule* title = nullptr;
    // The bus of the machine while attached, through which the title is asked.
    const Bus* bus = nullptr;
    uint32_t vertexTagId = 1;
    uint32_t sxyTags[3] = {};
    uint32_t cueTagId = 1;
    uint32_t rgbTags[3] = {};
    std::vector<uint32_t> tagMap;
    std::vector<uint32_t> writerMap;
    std::vector<CaptureUpload> uploads;
    // Keyed by content hash and rectangle shape: equal words in another shape are
    // another picture.
    std::unordered_map<uint64_t, uint32_t> uploadIndex;
    std::vector<uint32_t> vramOwner;
    CaptureDisplay display;
    uint32_t openUpload = 0;
    uint64_t uploadHash = 0;
    uint32_t uploadWords = 0;
    std::deque<MovieDecode> decodes;
    std::deque<MdecOutput> mdecOutputs;
    uint64_t openDecode = 0;
    uint16_t openRect[4] = {};
    struct MovieState {
        uint8_t mode = 0;
        std::vector<uint64_t> watched;
        // In a replay: the answer the trace recorded, and the askings about another rectangle.
        MovieDisplay recorded;
        uint32_t mismatches = 0;
    } movieState;
    uint8_t chained = 0;
    uint64_t chainHash = 0;
    uint32_t mergedUploads = 0;
    // Times the tag counters restarted.
    uint32_t tagRestarts = 0;
    std::function<void(SceneCapture&)> frameEndHook;
    std::function<void(const Gpu&, const DrawCmd&)> drawHookFn;
    uint32_t rotationPc = 0;
    uint32_t translationPc = 0;
    uint32_t rotationRa = 0;
    uint32_t translationRa = 0;

private:
    // Whether an MDEC upload last wrote the VRAM word.
    bool movieWord(uint32_t x, uint32_t y) const;
    // Asks the title what object the new transform draws: a new object is kept with the
    // frame under the transform's index, the same object as the transform before takes its.
    void askObject(CaptureFrame& frame, CaptureTransform& t);
    // Asks the title, at the frame's first transform, for its world block, its further
    // readings and the camera it rebuilt, all kept with the frame.
    void askFrame(CaptureFrame& frame);
    void tallyDepthCues(CaptureFrame& frame) const;
    void restartTags();
    void giveOwnedWords(uint32_t from, uint32_t to, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
};

// The uploadIndex key of content in a rectangle of this shape.
uint64_t uploadKey(uint64_t hash, uint16_t width, uint16_t height);

} // namespace qv
