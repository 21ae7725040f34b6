#pragma once

#include "platform/gfx/shader_blob.h"
#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_cache.h"
#include "render/shaders/shader_log.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv {

// One program of a batch to compile: its description, its text, and what the compile gave.
struct ShaderJob {
    const ShaderProgramSpec* spec = nullptr;
    std::string source;
    CompileResult result;
};

// One batch of the Direct3D 11 backend's programs, compiled through the shader cache by
// worker threads while the backend goes on; the backend takes the programs once all are done.
class D3D11ShaderBatch {
public:
    // What the workers share: the jobs and two counters.
    struct State {
        State();
        // Compiles jobs until none is left; the worker that finishes the last one marks
        // the batch ready in the log.
        void work();

        std::filesystem::path folder;
        std::shared_ptr<ShaderLog> log;
        std::vector<ShaderJob> jobs;
        uint32_t flags = kShaderOptimise;
        std::string defines;
        std::atomic<uint64_t> nextJob{0};
        std::atomic<uint64_t> finished{0};
        int64_t startNs = 0;
    };

    D3D11ShaderBatch() = default;
    explicit D3D11ShaderBatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    D3D11ShaderBatch(D3D11ShaderBatch&&) = default;
    D3D11ShaderBatch& operator=(D3D11ShaderBatch&& other) noexcept;
    ~D3D11ShaderBatch();

    // Starts the threads that compile the list's rows of this batch, with the handle's
    // folder, log and compile flags. Throws the standard system error when a thread cannot
    // be started.
    static D3D11ShaderBatch start(uint8_t batch, uint32_t threads, const ShaderLogHandle& handle);

    // Puts the compiled program into `out`. False, with the reason, before the workers have
    // finished, for a program the batch does not hold, and for one that failed.
    [[nodiscard]] bool program(uint8_t group, const char* entry, const char* target,
                               plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason) const;
    // Whether the batch was started, and whether every program of it is compiled.
    bool started() const { return state_ != nullptr; }
    bool finished() const { return state_ && state_->finished.load() == state_->jobs.size(); }
    // Waits for the worker threads to end.
    void wait();

private:
    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

} // namespace qv
