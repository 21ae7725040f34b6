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
    const uint64_t count = items.size();
    for (;;) {
        const uint64_t index = next.fetch_add(1);
        if (index >= count)
            return;
        Item& item = items[size_t(index)];
        item.result = compileShaderCached(folder, item.source, item.spec->entry, item.spec->target, flags, defines);
        log->note(item.spec->group, item.spec->entry, item.spec->target, item.result);
        if (done.fetch_add(1) + 1 == count) {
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
            state->items.push_back(Item{&spec, buildShaderSources(spec.group), {}});
    }
    {
        std::lock_guard lock(handle.log->mutex);
        state->flags = handle.log->compileFlags();
        state->defines = handle.log->defines;
        state->startNs = steadyNow();
        handle.log->workerStarted = true;
        handle.log->workerReady = false;
        handle.log->workerThreads = threads;
        handle.log->workerPrograms = state->items.size();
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
    if (!state_ || state_->done.load() != state_->items.size()) {
        if (reason)
            *reason = "the worker has not finished";
        return false;
    }
    for (const Item& item : state_->items) {
        if (item.spec->group != group || std::strcmp(item.spec->entry, entry) != 0 ||
            std::strcmp(item.spec->target, target) != 0)
            continue;
        if (item.result.ok)
            return blobFromText(item.result.code, out, reason);
        if (reason)
            *reason = std::string("shader ") + entry + ": " + item.result.error;
        return false;
    }
    if (reason)
        *reason = std::string("shader ") + entry + ": not in the worker's set (render/shaders/d3d11_shader_programs)";
    return false;
}

} // namespace qv
