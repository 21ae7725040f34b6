#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Writes a GPU trace (.psxgpu): the magic "PSXGPUDUMPv1" and two zero bytes, then
// chunks of little-endian words, each a header (type << 24 | count) and its payload.
// GP0 words are buffered and written as one chunk before any other record, so the file
// keeps the order in which the GPU received its words. After a failed write the trace
// writes nothing more.
class GpuTrace {
public:
    enum ChunkType : uint32_t {
        gp0 = 0,
        gp1 = 1,
        frameMarkChunk = 2,
        vramRead = 3,
        stateEnd = 5,
        version = 6,
        serialText = 16,
        regionText = 17,
        noteText = 18,
    };
    static constexpr uint32_t maxChunkWords = 0xFFFFFF;
    // The buffer is flushed once it holds more than this many bytes.
    static constexpr std::size_t flushBytes = 0xFFFFF;

    GpuTrace() = default;
    ~GpuTrace();
    GpuTrace(const GpuTrace&) = delete;
    GpuTrace& operator=(const GpuTrace&) = delete;

    // Creates the file (replacing one of that name) and writes the magic, the version,
    // the serial ("UNKNOWN" when empty), the region, the recorder's note and, when given,
    // the release note.
    [[nodiscard]] bool begin(const std::filesystem::path& path, std::string_view serial, bool pal, std::string& reason,
                             std::string_view release);
    void writeWords(uint32_t type, const uint32_t* words, std::size_t count);
    void writeText(uint32_t type, std::string_view text);
    // A GP0 word into the buffer, flushed when the buffer grows past flushBytes.
    void bufferGp0(uint32_t word);
    void writeGp1(uint32_t word);
    void noteVramRead(uint32_t count);
    void frameMark(uint64_t cycles);
    void markStateEnd();
    void flush();
    void writeBlock(const uint32_t* words, std::size_t count);
    void close();

    // Words written in GP0 and GP1 chunks.
    uint64_t wordsWritten() const { return words; }
    uint64_t frameMarks() const { return marks; }
    bool failed() const { return broken; }
    const std::filesystem::path& path() const { return filePath; }

private:
    void put(const void* bytes, std::size_t size);
    void chunk(uint32_t type, const uint32_t* payload, std::size_t count);

    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    std::vector<uint32_t> buffer;
    uint64_t marks = 0;
    uint64_t words = 0;
    bool broken = false;
};

} // namespace qv
