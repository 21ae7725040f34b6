#include "console/gpu_trace.h"

#include <algorithm>
#include <bit>

#include "platform/log.h"

namespace qv {

static_assert(std::endian::native == std::endian::little, "trace words are written as the host holds them");

namespace {

constexpr char magic[14] = {'P', 'S', 'X', 'G', 'P', 'U', 'D', 'U', 'M', 'P', 'v', '1', 0, 0};
constexpr uint32_t formatVersion = 2;
constexpr std::string_view recorderNote = "Created by QUAV Veldan gpu trace recorder.";

} // namespace

GpuTrace::~GpuTrace()
{
    close();
}

bool GpuTrace::begin(const std::filesystem::path& path, std::string_view serial, bool pal, std::string& reason,
                     std::string_view release)
{
    close();
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = "cannot create " + path.string();
        return false;
    }
    filePath = path;
    marks = 0;
    words = 0;
    broken = false;
    buffer.clear();
    if (std::fwrite(magic, 1, sizeof magic, file) != sizeof magic) {
        broken = true;
        reason = "write failed on " + path.string();
        close();
        return false;
    }
    writeWords(version, &formatVersion, 1);
    writeText(serialText, serial.empty() ? std::string_view("UNKNOWN") : serial);
    writeText(regionText, pal ? "PAL" : "NTSC");
    writeText(noteText, recorderNote);
    if (!release.empty())
        writeText(noteText, "QUAV release=" + std::string(release));
    return true;
}

void GpuTrace::put(const void* bytes, std::size_t size)
{
    // An empty chunk has no payload to write, and may have no payload pointer at all.
    if (broken || !file || size == 0)
        return;
    if (std::fwrite(bytes, 1, size, file) != size) {
        broken = true;
        logStatusError("gpu trace", "write failed on %s", filePath.string().c_str());
    }
}

void GpuTrace::chunk(uint32_t type, const uint32_t* payload, std::size_t count)
{
    const uint32_t header = type << 24 | uint32_t(count);
    put(&header, sizeof header);
    put(payload, count * sizeof(uint32_t));
    if (type == gp0 || type == gp1)
        words += count;
}

void GpuTrace::writeWords(uint32_t type, const uint32_t* payload, std::size_t count)
{
    if (type != gp0)
        flush();
    if (count == 0) {
        chunk(type, payload, 0);
        return;
    }
    while (count > 0) {
        const std::size_t part = std::min<std::size_t>(count, maxChunkWords);
        chunk(type, payload, part);
        payload += part;
        count -= part;
    }
}

void GpuTrace::writeText(uint32_t type, std::string_view text)
{
    std::vector<uint32_t> padded((text.size() + 4) / 4, 0);
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(padded.data()));
    writeWords(type, padded.data(), padded.size());
}

void GpuTrace::bufferGp0(uint32_t word)
{
    buffer.push_back(word);
    if (buffer.size() * sizeof(uint32_t) > flushBytes)
        flush();
}

void GpuTrace::writeGp1(uint32_t word)
{
    writeWords(gp1, &word, 1);
}

void GpuTrace::noteVramRead(uint32_t count)
{
    writeWords(vramRead, &count, 1);
}

void GpuTrace::frameMark(uint64_t cycles)
{
    const uint32_t payload[2] = {uint32_t(cycles), uint32_t(cycles >> 32)};
    writeWords(frameMarkChunk, payload, 2);
    ++marks;
}

void GpuTrace::markStateEnd()
{
    writeWords(stateEnd, nullptr, 0);
}

void GpuTrace::flush()
{
    if (buffer.empty())
        return;
    writeWords(gp0, buffer.data(), buffer.size());
    buffer.clear();
}

void GpuTrace::writeBlock(const uint32_t* payload, std::size_t count)
{
    flush();
    writeWords(gp0, payload, count);
}

void GpuTrace::close()
{
    if (!file)
        return;
    flush();
    // Buffered bytes that cannot be written show only here.
    if (std::fclose(file) != 0 && !broken) {
        broken = true;
        logStatusError("gpu trace", "write failed on %s", filePath.string().c_str());
    }
    file = nullptr;
}

} // namespace qv
