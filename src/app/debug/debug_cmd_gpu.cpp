// The GPU and video memory commands: the GPU's report, the display lists with the code that
// wrote each command, the picture on display and all of video memory as picture files, and
// raw dumps of video memory and RAM.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/debug/client_path.h"
#include "app/debug/debug_words.h"
#include "app/debug/draw_cmd_text.h"
#include "console/gpu_trace.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"
#include "render/image/picture_file.h"

namespace qv {

namespace {

constexpr std::size_t listDefault = 200;
constexpr std::size_t topOpcodes = 12;

uint32_t xrgbOf(uint16_t v)
{
    return uint32_t(v & 0x1F) << 19 | uint32_t((v >> 5) & 0x1F) << 11 | uint32_t((v >> 10) & 0x1F) << 3;
}

void gpuReport(const System& machine, std::string& out)
{
    const Gpu& gpu = machine.gpu;
    const GpuDisplayState& display = gpu.display;
    appendLine(out, "display %ux%u at %u,%u  %s%s%s  field %d  status %08X", unsigned(display.width),
               unsigned(display.height), unsigned(display.startX), unsigned(display.startY),
               display.colour24 ? "24-bit" : "15-bit", display.interlace ? " interlaced" : "",
               display.enabled ? "" : " (display off)", gpu.oddField ? 1 : 0, gpu.readStatus());
    appendLine(out, "clip %d,%d..%d,%d  offset %d,%d", gpu.draw.areaX1, gpu.draw.areaY1, gpu.draw.areaX2,
               gpu.draw.areaY2, gpu.draw.offsetX, gpu.draw.offsetY);
    const GpuCounts& counts = gpu.counts;
    appendLine(out,
               "primitives %" PRIu64 "  gp0 words %" PRIu64 "  commands %" PRIu64 "  vram writes %" PRIu64
               " reads %" PRIu64 "  unknown %" PRIu64 " (last %08X)",
               counts.drawCommands, counts.gp0Words, counts.packets, counts.uploadWords, counts.readWords,
               counts.unrecognised, counts.lastUnrecognised);
    appendLine(out, "prim pixels %" PRIu64 "  black %" PRIu64 "  mask rejected %" PRIu64 "  field-skip prims %" PRIu64,
               counts.pixelsPlotted, counts.blackPixels, counts.maskRefused, counts.skippedDraws);
    appendLine(out, "display list: %zu primitives now, %zu at the last vsync", gpu.frameDraws.size(),
               gpu.publishedDraws.size());
    const std::string trace = gpu.trace() ? gpu.trace()->path().string() : "off";
    appendLine(out, "capture %s  blame %s  trace %s", gpu.capture() ? "on" : "off",
               gpu.packetRecording() ? "on" : "off", trace.c_str());
    std::vector<std::pair<uint64_t, unsigned>> used;
    for (unsigned op = 0; op < 256; ++op)
        if (counts.opcodes[op] > 0)
            used.emplace_back(counts.opcodes[op], op);
    // Highest count first; equal counts in opcode order.
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string line = "top GP0 opcodes:";
    for (std::size_t i = 0; i < used.size() && i < topOpcodes; ++i) {
        char item[32];
        std::snprintf(item, sizeof item, " %02X:%" PRIu64, used[i].second, used[i].first);
        line += item;
    }
    appendLine(out, "%s", line.c_str());
}

// The store that wrote a command of the last vsync's list, 0 when unknown: the last writer
// of the RAM word its first word was read from, while a capture keeps the writers.
uint32_t commandWriter(const System& machine, const DrawCmd& cmd)
{
    if (cmd.sourceAddress == 0 || !machine.bus.writerMap)
        return 0;
    const int32_t index = storeMapIndex(cmd.sourceAddress);
    return index < 0 ? 0 : machine.bus.writerMap[index];
}

bool listCommand(const System& machine, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const bool current = words.size() > 1 && words[1] == "cur";
    const std::size_t first = current ? 2 : 1;
    uint64_t from = 0;
    uint64_t count = listDefault;
    if ((words.size() > first && !parseNumber(words[first], &from)) ||
        (words.size() > first + 1 && !parseNumber(words[first + 1], &count))) {
        err = "list [cur] [FROM N]";
        return false;
    }
    const std::vector<DrawCmd>& list = current ? machine.gpu.frameDraws : machine.gpu.publishedDraws;
    appendLine(out, "%zu primitives (%s)", list.size(), current ? "now" : "at the last vsync");
    for (uint64_t j = from; j < list.size() && j - from < count; ++j) {
        std::string line;
        describeDrawCmd(line, list[j]);
        const uint32_t writer = current ? 0 : commandWriter(machine, list[j]);
        if (writer != 0 && !line.empty() && line.back() == '\n') {
            char note[24];
            std::snprintf(note, sizeof note, "  by %08X\n", writer);
            line.pop_back();
            line += note;
        }
        out += line;
    }
    return true;
}

// The bytes as the whole of a file a client named: the path rule and the run's own-files
// rule first; false with the failure.
bool writeClientFile(RunFiles& files, const std::vector<std::string>& words, std::string_view bytes, std::string& err)
{
    const std::string path = joinWords(words, 1);
    if (path.empty()) {
        err = words[0] + " PATH";
        return false;
    }
    return checkClientPath(path, err) && files.write(path, bytes, err);
}

void writeClientPicture(RunFiles& files, const std::vector<std::string>& words, const std::vector<uint32_t>& pixels,
                        uint32_t width, uint32_t height, std::string& out, std::string& err)
{
    std::string bytes;
    if (!encodePicture(joinWords(words, 1), pixels, width, height, 24, bytes, err) ||
        !writeClientFile(files, words, bytes, err))
        return;
    appendLine(out, "wrote %s (%ux%u)", joinWords(words, 1).c_str(), width, height);
}

} // namespace

bool DebugServer::cmdGpu(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& word = words[0];
    if (word != "gpu" && word != "list" && word != "screen" && word != "vram" && word != "vramraw" && word != "ramraw")
        return false;
    if (!system) {
        err = "no machine attached";
        return true;
    }
    const Gpu& gpu = system->gpu;
    if (word == "gpu") {
        gpuReport(*system, out);
    } else if (word == "list") {
        listCommand(*system, words, out, err);
    } else if (word == "screen") {
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        int32_t height = 0;
        gpu.displayToXrgb(pixels, width, height);
        writeClientPicture(writtenFiles, words, pixels, width, uint32_t(height), out, err);
    } else if (word == "vram") {
        std::vector<uint32_t> pixels(Vram::pixelCount);
        for (uint32_t i = 0; i < Vram::pixelCount; ++i)
            pixels[i] = xrgbOf(gpu.vram[i]);
        writeClientPicture(writtenFiles, words, pixels, Vram::width, Vram::height, out, err);
    } else if (word == "vramraw") {
        std::string bytes(Vram::pixelCount * 2, '\0');
        for (uint32_t i = 0; i < Vram::pixelCount; ++i) {
            bytes[2 * i] = char(uint8_t(gpu.vram[i]));
            bytes[2 * i + 1] = char(uint8_t(gpu.vram[i] >> 8));
        }
        if (writeClientFile(writtenFiles, words, bytes, err))
            appendLine(out, "wrote %s (%ux%u x 16-bit)", joinWords(words, 1).c_str(), Vram::width, Vram::height);
    } else {
        std::string bytes(system->bus.ram.begin(), system->bus.ram.end());
        bytes.append(system->bus.scratchpad.begin(), system->bus.scratchpad.end());
        if (writeClientFile(writtenFiles, words, bytes, err))
            appendLine(out, "wrote %s (%u bytes of RAM from 80000000, then %u of scratchpad from 1F800000)",
                       joinWords(words, 1).c_str(), Bus::ramSize, Bus::scratchpadSize);
    }
    return true;
}

} // namespace qv
