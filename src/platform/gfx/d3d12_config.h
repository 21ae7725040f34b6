#pragma once
// How a software Direct3D 12 device is made: the adapter it reports, what it can do, its
// clocks, and the test's hands on it (the tally of live objects, scripted refusals and the
// debug layer's settings). The default is the floor the backend needs: shader model 6.6,
// resource binding tier 3 and enhanced barriers, without the optional features.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/failure_script.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/video_memory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qv::plat::gfx {

struct D3d12AdapterInfo {
    std::string description = "Software Direct3D 12 adapter";
    uint32_t vendorId = 0x1414;
    uint64_t dedicatedVideoMemory = uint64_t(4) << 30;
    uint32_t luidLow = 0x5130;
    int32_t luidHigh = 0;
    // The account of the adapter's memory the device's executor counts into.
    std::shared_ptr<AdapterMemory> memory = std::make_shared<AdapterMemory>();
};

// What the debug layer was asked for before the device was made (through
// getDebugInterface12): the layer itself, GPU validation, and the removal data.
struct D3d12DebugSettings {
    bool debugLayer = false;
    bool gpuValidation = false;
    bool autoBreadcrumbs = false;
    bool pageFaults = false;
    bool breadcrumbContexts = false;
};

struct D3d12Config {
    D3d12AdapterInfo adapter;
    uint32_t shaderModel = 0x66; // D3D_SHADER_MODEL
    uint32_t bindingTier = 3;    // D3D12_RESOURCE_BINDING_TIER
    bool enhancedBarriers = true;
    // Inline ray tracing (tier 1.1, 1.2 for micromaps), variable-rate shading with its rate
    // image, mesh shaders, GPU upload heaps and 64-bit atomics; with them the feature
    // level is 12_2, else 12_1.
    bool allOptionalFeatures = false;
    // Variable-rate shading's tier when the optional features are on: tier 1 takes one
    // rate per draw only; tier 2 adds the rate combiners and the rate image.
    uint32_t shadingRateTier = 2;
    // The ray tracing tier when the optional features are on and no executor is installed
    // (D3D12_RAYTRACING_TIER).
    uint32_t raytracingTier = 12;
    // Keeps the tier while an executor runs the device's work, for tests whose compute work
    // feeds structure builds the device makes itself; ray-query programs still cannot run.
    bool rayTracingUnderExecutor = false;
    // The queues' timestamp frequency while no executor keeps a clock (an executor that
    // does tells its own). The device keeps no clock of its own: its timestamps step by
    // ticksPerStamp a query, a count and not a time, so by default it tells no frequency
    // (GetTimestampFrequency fails) and no span reads as measured; a test that scripts a
    // clock gives one.
    uint64_t timestampFrequency = 0;
    uint64_t ticksPerStamp = 1000; // between two timestamps the device writes
    // The SDK version the device tells through its configuration interface; 0: the
    // device does not answer that interface.
    uint32_t sdkVersion = D3D12_SDK_VERSION;

    // The tier CheckFeatureSupport tells and the lists keep to (0 without the features).
    uint32_t shadingRate() const { return allOptionalFeatures ? shadingRateTier : 0; }

    std::shared_ptr<ObjectTally> tally = std::make_shared<ObjectTally>();
    std::shared_ptr<FailureScript> script = std::make_shared<FailureScript>();
    std::shared_ptr<D3d12DebugSettings> debug = std::make_shared<D3d12DebugSettings>();
};

} // namespace qv::plat::gfx
