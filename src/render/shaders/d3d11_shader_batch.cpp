#include "render/shaders/d3d11_shader_batch.h"

#include "render/shaders/program_blob.h"
#include "render/shaders/shader_sources.h"

#include <chrono>
#include <cstring>

namespace qv {

namespace {

int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

D3D11ShaderBatch::State::State() : folder(shaderCacheFolder()) {}

void D3D11ShaderBatch::State::work()
{
    const uint64_t count = jobs.size();
    for (;;) {
        const uint64_t index = nextJob.fetch_add(1);
        if (index >= count)
            return;
        ShaderJob& job = jobs[size_t(index)];
        job.result = compileShaderCached(folder, job.source, job.spec->entry, job.spec->target, flags, defines);
        log->note(job.spec->group, job.spec->entry, job.spec->target, job.result);
        if (finished.fetch_add(1) + 1 == count) {
            std::lock_guard lock(log->mutex);
            log->workerReady = true;
            log->workerReadyMs = double(steadyNow() - startNs) / 1e6;
        }
    }
}

D3D11ShaderBatch& D3D11ShaderBatch::operator=(D3D11ShaderBatch&& other) noexcept
{
    if (this != &other) {
        wait();
        state_ = std::move(other.state_);
        threads_ = std::move(other.threads_);
    }
    return *this;
}

D3D11ShaderBatch::~D3D11ShaderBatch()
{
    wait();
}

void D3D11ShaderBatch::wait()
{
    for (std::thread& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();
}

D3D11ShaderBatch D3D11ShaderBatch::start(uint8_t batch, uint32_t threads, const ShaderLogHandle& handle)
{
    auto state = std::make_shared<State>();
    state->folder = *handle.folder;
    state->log = handle.log;
    for (const ShaderProgramSpec& spec : kShaderPrograms) {
        if (spec.batch == batch)
            state->jobs.push_back(ShaderJob{&spec, buildShaderSources(spec.group), {}});
    }
    {
        std::lock_guard lock(handle.log->mutex);
        state->flags = handle.log->compileFlags();
        state->defines = handle.log->shaderDefines;
        state->startNs = steadyNow();
        handle.log->workerStarted = true;
        handle.log->workerReady = false;
        handle.log->workerThreads = threads;
        handle.log->workerPrograms = state->jobs.size();
        handle.log->workerReadyMs = 0;
        handle.log->workerStartNs = state->startNs;
    }
    // Made before the threads, so that a thread that cannot start leaves the others joined.
    D3D11ShaderBatch started(state);
    for (uint32_t i = 0; i < threads; ++i)
        started.threads_.emplace_back([state] { state->work(); });
    return started;
}

bool D3D11ShaderBatch::program(uint8_t group, const char* entry, const char* target,
                               plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* reason) const
{
    if (!state_ || state_->finished.load() != state_->jobs.size()) {
        if (reason)
            *reason = "the worker has not finished";
        return false;
    }
    for (const ShaderJob& job : state_->jobs) {
        if (job.spec->group != group || std::strcmp(job.spec->entry, entry) != 0 ||
            std::strcmp(job.spec->target, target) != 0)
            continue;
        if (job.result.ok)
            return blobFromBytes(job.result.code, out, reason);
        if (reason)
            *reason = std::string("shader ") + entry + ": " + job.result.error;
        return false;
    }
    if (reason)
        *reason = std::string("shader ") + entry + ": not in the worker's set (render/shaders/d3d11_shader_programs)";
    return false;
}

} // namespace qv
