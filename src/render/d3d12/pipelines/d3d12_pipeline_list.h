#pragma once
// The pipeline list: the pipelines the runs asked for, kept in a file beside the shader
// cache so that the next start can make them ahead of the first frames. The file is a
// 48-byte header ("QVPIPES1", payload size, the payload's two hash lanes, entry count, a
// reserved zero) and the entries one after another. The reader refuses a file whole at
// the first thing out of place: what a file may ask for is bounded (16 MiB of payload,
// 65,536 entries, four names of 200 characters and 4,096 description bytes each).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

struct PipelineListEntry {
    // Program names in stage order ("-" for an absent stage): one for a compute
    // pipeline, the vertex and pixel programs for a graphics one.
    std::vector<std::string> names;
    std::vector<uint8_t> description;
    uint32_t day = 0; // days since 1970-01-01 when a run last asked for it
    float makeMs = 0; // what the device took to make it; 0 when not measured
};

// False when there is no regular file (damaged false) or the file was refused (damaged
// true); the entries are empty then.
[[nodiscard]] bool readPipelineList(const std::filesystem::path& path, std::vector<PipelineListEntry>& entries,
                                    bool* damaged);
// Reads the list from bytes already in memory, with the same checks.
[[nodiscard]] bool parsePipelineList(const uint8_t* bytes, size_t size, std::vector<PipelineListEntry>& entries);
// Writes the entries the file can hold (an entry with more than four names, a longer
// description or a name the file cannot hold is left out; a make time outside 0 to
// 10,000,000 ms is written as 0) through a temporary file moved over the path. False,
// with the existing file untouched, when the file could not be written whole.
[[nodiscard]] bool writePipelineList(const std::filesystem::path& path, const std::vector<PipelineListEntry>& entries);

// Merges this run's entries into the list read: an entry with the same names and
// description takes the later day and this run's make time when it has one; others are
// appended in order.
void mergePipelineList(std::vector<PipelineListEntry>& list, const std::vector<PipelineListEntry>& run);
// Drops entries last used more than 30 days before today, then keeps the newest 1,024.
void prunePipelineList(std::vector<PipelineListEntry>& list, uint32_t today);
// Today's number: whole days since 1970-01-01 UTC.
uint32_t pipelineDay();

} // namespace qv
