#include "render/capture/scene_trace_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/log.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_file.h"
#include "render/capture/world_encoding.h"

namespace qv {

// The words go to the file as the machine holds them.
static_assert(std::endian::native == std::endian::little, "scene traces are written little-endian");

std::string sceneTracePath(const std::string& gpuTracePath)
{
    const std::size_t dot = gpuTracePath.rfind('.');
    const std::size_t slash = gpuTracePath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return gpuTracePath + ".psxscene";
    return gpuTracePath.substr(0, dot) + ".psxscene";
}

SceneTraceWriter::~SceneTraceWriter()
{
    detach();
    close();
}

void SceneTraceWriter::close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool SceneTraceWriter::open(const std::string& path, const std::string& game, std::string& reason)
{
    close();
    broken = false;
    filePath = path;
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = "cannot create " + path;
        return false;
    }
    // The magic is flushed at once, so that a file that cannot be written fails here.
    if (std::fwrite(scene_trace::magic, 1, sizeof scene_trace::magic, file) != sizeof scene_trace::magic ||
        std::fflush(file) != 0) {
        close();
        reason = "write failed on " + path;
        return false;
    }
    tally = SceneTraceCounts{};
    tally.bytes = sizeof scene_trace::magic;
    movieEntries.clear();
    hasGroundMap = false;
    previousGroundMap.clear();
    hasWorld = false;
    previousWorld = TitleWorld{};
    previousWorldWords.clear();
    writeString(scene_trace::gameName, game.empty() ? std::string("UNKNOWN") : game);
    writeString(scene_trace::notePacket, scene_trace::note);
    writePacket(scene_trace::startPacket, nullptr, 0);
    return true;
}

bool SceneTraceWriter::start(SceneCapture& target, const std::vector<DrawCmd>* commands,
                             const std::string& gpuTracePath, const std::string& game, std::string* message,
                             const TraceMemories& hud, WideViewSource wide)
{
    const std::string path = sceneTracePath(gpuTracePath);
    std::string reason;
    if (!open(path, game, reason)) {
        if (message)
            *message = "[scene trace] " + reason;
        return false;
    }
    detach();
    attach(target, commands);
    if (target.title && hud.ram) {
        hudReader = target.title;
        hudMemories = hud;
        previousHud.clear();
        previousWorldHud.clear();
    }
    wideView = std::move(wide);
    if (message) {
        *message = "[scene trace] recording to " + path;
        if (hudReader && drawCommands)
            *message += ", with the title's HUD reads";
        if (target.title)
            *message += ", with the title's object reads";
        if (target.title && target.bus)
            *message += ", with the title's stage folder and ground";
        if (wideView)
            *message += ", with the host's wide view";
    }
    return true;
}

void SceneTraceWriter::attach(SceneCapture& target, const std::vector<DrawCmd>* commands)
{
    capture = &target;
    drawCommands = commands;
    chainedHook = std::move(target.frameEndHook);
    target.frameEndHook = [this](SceneCapture& finished) {
        if (chainedHook)
            chainedHook(finished);
        writeFrame(finished);
    };
}

void SceneTraceWriter::detach()
{
    if (!capture)
        return;
    capture->frameEndHook = std::move(chainedHook);
    chainedHook = nullptr;
    capture = nullptr;
    drawCommands = nullptr;
    hudReader = nullptr;
    hudMemories = TraceMemories{};
    previousHud.clear();
    previousWorldHud.clear();
    wideView = nullptr;
}

std::string SceneTraceWriter::stop()
{
    if (!file) {
        detach();
        return {};
    }
    char line[1024];
    std::snprintf(line, sizeof line,
                  "[scene trace] stopped: %llu frames, %llu links, %llu vertices, %llu depth cues, %llu HUD reads, "
                  "%llu object reads, %llu world answers, %llu ground answers (%llu maps whole), %.1f MB -> %s",
                  static_cast<unsigned long long>(tally.frames), static_cast<unsigned long long>(tally.links),
                  static_cast<unsigned long long>(tally.vertices), static_cast<unsigned long long>(tally.depthCues),
                  static_cast<unsigned long long>(tally.hudReads), static_cast<unsigned long long>(tally.objectReads),
                  static_cast<unsigned long long>(tally.worldAnswers),
                  static_cast<unsigned long long>(tally.groundAnswers),
                  static_cast<unsigned long long>(tally.mapsWhole), double(tally.bytes) / 1048576.0, filePath.c_str());
    detach();
    close();
    return line;
}

void SceneTraceWriter::put(const void* bytes, std::size_t size)
{
    if (broken || !file || size == 0)
        return;
    if (std::fwrite(bytes, 1, size, file) != size) {
        broken = true;
        logStatusError("scene trace", "write failed on %s", filePath.c_str());
    }
}

void SceneTraceWriter::writePacket(uint32_t type, const uint32_t* payload, std::size_t count)
{
    std::size_t done = 0;
    do {
        if (broken || !file)
            return;
        const uint32_t part = uint32_t(std::min<std::size_t>(count - done, scene_trace::maxPacketWords));
        const uint32_t head = scene_trace::header(type, part);
        put(&head, sizeof head);
        if (part)
            put(payload + done, std::size_t(part) * 4);
        if (broken)
            return;
        tally.bytes += 4 + 4 * uint64_t(part);
        done += part;
    } while (done < count);
}

void SceneTraceWriter::writeString(uint32_t type, const std::string& text)
{
    words.assign(scene_trace::textWords(text.size()), 0);
    std::memcpy(words.data(), text.data(), text.size());
    writePacket(type, words.data(), words.size());
}

void SceneTraceWriter::writeWorld(const TitleWorld* world)
{
    if (!file || broken || tally.frames == 0)
        return;
    if (world) {
        encodeWorld(world, moreWords, nullptr);
        if (!hasWorld)
            words = moreWords;
        else if (moreWords == previousWorldWords)
            words.assign({worldMarker, worldMarker});
        else
            encodeWorld(world, words, &previousWorld);
        previousWorld = *world;
        previousWorldWords.swap(moreWords);
        hasWorld = true;
    } else {
        words.assign({worldMarker, 0});
        hasWorld = false;
        previousWorld = TitleWorld{};
        previousWorldWords.clear();
    }
    writePacket(scene_trace::world, words.data(), words.size());
    ++tally.worldAnswers;
    if (world && hudReader)
        writeHud(scene_trace::worldHud, 1, nullptr, previousWorldHud);
}

} // namespace qv
