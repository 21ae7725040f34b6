#pragma once

#include "platform/gfx/shader_blob.h"
#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_cache.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

// The record of every program asked for in this process, which the programs report reads.
// Every field is guarded by the mutex.
struct ShaderLog {
    struct Entry {
        uint8_t group = 0;
        std::string entry;
        std::string target;
        const ShaderProgramSpec* row = nullptr; // null when the build's list does not name it
        bool ok = false;
        bool fromStore = false;
        bool stored = false;
        bool replaced = false;
        double ms = 0;
        size_t codeSize = 0;
    };

    std::mutex mutex;
    std::vector<Entry> programs;
    // The compile settings of the run, set by the backend when it starts: the flags, and
    // the define lines put in front of every program either backend compiles after them.
    bool strictShaders = false;
    bool shaderDebugInfo = false;
    std::string shaderDefines;
    // The Direct3D 11 advanced ground's compile worker.
    bool workerStarted = false;
    bool workerReady = false;
    uint32_t workerThreads = 0;
    size_t workerPrograms = 0;
    double workerReadyMs = 0;
    int64_t workerStartNs = 0;

    // The flags every compile of this run passes.
    uint32_t compileFlags() const;
    // Makes the define lines of a comma-separated list ("A, B=2") the text put in front of
    // every program compiled after it, and gives that text (takes the mutex).
    std::string setShaderDefines(const std::string& list);
    // Appends the entry for one compiled program (takes the mutex).
    void note(uint8_t group, const std::string& entry, const std::string& target, const CompileResult& result);
    // One line on the programs of a batch (takes the mutex): how many, how many came from
    // the cache named `cacheName`, how many were compiled here, whether some failed, and
    // their milliseconds. Programs the build's list does not name count in no batch.
    std::string summary(uint8_t batch, const std::string& cacheName);
};

// The shader cache folder and the log, which the backend that compiles keeps for its life.
struct ShaderLogHandle {
    const std::filesystem::path* folder = nullptr;
    std::shared_ptr<ShaderLog> log;

    // Compiles one program of a group through the cache and logs it.
    CompileResult compile(uint8_t group, const std::string& entry, const std::string& target) const;
    // The same, handing the program over as a blob in `out`; false with "shader <entry>: "
    // and the compiler's words, or the blob's failure.
    [[nodiscard]] bool compileShader(uint8_t group, const std::string& entry, const std::string& target,
                                     plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason) const;
    // The log's line for a batch, naming the cache by its folder.
    std::string summary(uint8_t batch) const;
};

} // namespace qv
