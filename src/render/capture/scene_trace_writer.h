#pragma once

// Records, frame by frame, what the scene capture knew about each console frame and what the
// host answered about it into a scene trace (.psxscene) beside a GPU trace. It writes from
// the capture's per-frame hook and from the host's world step, both on the main thread.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/title_world.h"
#include "render/capture/mesh_identity.h"

namespace qv {

class SceneCapture;
class TitleModule;
struct DrawCmd;

// The machine's memories that the title module reads for its HUD answers; null without a
// machine.
struct TraceMemories {
    const uint8_t* ram = nullptr;
    const uint8_t* scratchpad = nullptr;
    const uint16_t* vram = nullptr;
};

// The host's wide view: true with the factor when one is in force.
using WideViewSource = std::function<bool(float& factor)>;

// What a trace holds so far, as its stop line reports it.
struct SceneTraceCounts {
    uint64_t frames = 0;
    // The magic included.
    uint64_t bytes = 0;
    uint64_t transforms = 0;
    uint64_t vertices = 0;
    uint64_t links = 0;
    uint64_t depthCues = 0;
    uint64_t hudReads = 0;
    uint64_t objectReads = 0;
    uint64_t stageFolders = 0;
    uint64_t groundAnswers = 0;
    uint64_t mapsWhole = 0;
    uint64_t worldAnswers = 0;
    uint64_t worldHudReads = 0;
};

// The scene trace's path beside a GPU trace: its extension (from a last "." after the last
// "/" or "\") replaced by ".psxscene", or ".psxscene" appended.
std::string sceneTracePath(const std::string& gpuTracePath);

class SceneTraceWriter {
public:
    SceneTraceWriter() = default;
    ~SceneTraceWriter();
    SceneTraceWriter(const SceneTraceWriter&) = delete;
    SceneTraceWriter& operator=(const SceneTraceWriter&) = delete;

    // Closes a file already open, makes the file and writes its opening packets; the game
    // name is the disc's boot file, "UNKNOWN" when empty.
    [[nodiscard]] bool open(const std::string& path, const std::string& game, std::string& reason);
    // Opens the trace beside the GPU trace and hooks it on the capture; the message says
    // where it records and what it reads, or why it cannot. On failure nothing is hooked.
    [[nodiscard]] bool start(SceneCapture& capture, const std::vector<DrawCmd>* commands,
                             const std::string& gpuTracePath, const std::string& game, std::string* message,
                             const TraceMemories& hud, WideViewSource wideView);
    void attach(SceneCapture& capture, const std::vector<DrawCmd>* commands);
    // Puts the capture's earlier hook back and forgets the capture and what was read from it.
    void detach();
    // The stop line, detached and closed; empty when no file was open.
    std::string stop();

    // The frame just finished (depth 0 of the capture); nothing while no file is open or
    // after a write failed.
    void writeFrame(SceneCapture& capture);
    // The title's world answer of the frame (null: none); only after a frame was written.
    void writeWorld(const TitleWorld* world);

    // A payload longer than a packet holds is cut into packets of the same type.
    void writePacket(uint32_t type, const uint32_t* words, std::size_t count);
    void writeString(uint32_t type, const std::string& text);

    bool recording() const { return file != nullptr; }
    bool failed() const { return broken; }
    const std::string& path() const { return filePath; }
    const SceneTraceCounts& counts() const { return tally; }

private:
    void put(const void* bytes, std::size_t size);
    void close();
    void writeTransforms(const SceneCapture& capture);
    // The frame's title objects with their lists, lit transforms and exact poses; nothing
    // for a frame without objects.
    void writeObjects(const SceneCapture& capture);
    // The title's world block of the frame, as its scene answer, with the world camera it
    // answered (none here); only for a frame the title answered.
    void writeSceneAnswer(const SceneCapture& capture);
    // The title's repeats of its ground and its own map of it, the map written whole only
    // when it differs from the one last written whole.
    void writeGround(const SceneCapture& capture);
    void writeRecords(const SceneCapture& capture);
    void writeCommandTags(const SceneCapture& capture);
    void writeCues(const SceneCapture& capture);
    void writeLinks(const SceneCapture& capture);
    void writeDisplay(const SceneCapture& capture);
    void writeWideView();
    void writeMovie(SceneCapture& capture);
    // The title's HUD answer asked about the frame's commands (question 0) or, with none,
    // about the world (question 1); `previous` is the answer's state handed back next time.
    void writeHud(uint32_t type, uint8_t question, const std::vector<DrawCmd>* commands,
                  std::vector<uint8_t>& previous);
    void writeStage(const SceneCapture& capture);

    std::FILE* file = nullptr;
    std::string filePath;
    bool broken = false;
    SceneTraceCounts tally;
    const std::vector<DrawCmd>* drawCommands = nullptr;
    SceneCapture* capture = nullptr;
    std::function<void(SceneCapture&)> chainedHook;
    MeshIdentity digest;
    // The title module asked about the HUD: set when the capture has one and the machine's
    // memories were given.
    TitleModule* hudReader = nullptr;
    TraceMemories hudMemories;
    // The second byte list of the title's last frame and world answers.
    std::vector<uint8_t> previousHud;
    std::vector<uint8_t> previousWorldHud;
    WideViewSource wideView;
    // Movie-frame entries last written, one per decode number.
    std::vector<std::vector<uint32_t>> movieEntries;
    bool hasGroundMap = false;
    std::vector<uint16_t> previousGroundMap;
    bool hasWorld = false;
    TitleWorld previousWorld;
    std::vector<uint32_t> previousWorldWords;
    // Reused from frame to frame.
    std::vector<uint32_t> words;
    std::vector<uint32_t> moreWords;
    std::vector<uint32_t> entryWords;
    std::vector<uint16_t> maskRunScratch;
};

} // namespace qv
