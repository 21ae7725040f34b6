#pragma once

// The records and entry points of the vendor libraries as the variable-refresh sources use
// them: only the fields those sources read or fill are named.

#include <cstdint>

namespace qv::vrr {

// NVAPI
using NvQueryInterface = void* (*)(uint32_t id);
using NvInitialize = int (*)();
using NvDisplayIdByName = int (*)(const char* name, uint32_t* displayId);
using NvGetVrrInfo = int (*)(uint32_t displayId, void* info);
inline constexpr uint32_t nvInitializeId = 0x150E828;
inline constexpr uint32_t nvDisplayIdByNameId = 0xAE457190;
inline constexpr uint32_t nvGetVrrInfoId = 0xDF8FDA57;
struct NvVrrInfo {
    uint32_t version = 0x10018; // version 1, 24 bytes
    uint32_t flags = 0;         // bit 0 enabled for the window, bit 4 the display in its mode
    uint8_t rest[16] = {};
    uint8_t room[256] = {};
};

// ADL
using AdlAlloc = void* (*)(int size);
using AdlCreate = int (*)(AdlAlloc alloc, int connectedOnly, void** context);
using AdlDestroy = int (*)(void* context);
using AdlAdapterCount = int (*)(void* context, int* count);
using AdlAdapterInfo = int (*)(void* context, void* infos, int bytes);
using AdlDisplayInfo = int (*)(void* context, int adapter, int* count, void** infos, int force);
using AdlFreeSyncState = int (*)(void* context, int adapter, int display, int* current, int* defaults,
                                 int* leastMicroHz, int* mostMicroHz);
using AdlFreeSyncCap = int (*)(void* context, int adapter, int display, void* caps);
struct AdlAdapterRecord {
    int32_t size = 0;
    int32_t adapterIndex = 0;
    char udid[256] = {};
    int32_t bus = 0, device = 0, function = 0, vendorId = 0;
    char adapterName[256] = {};
    char displayName[256] = {};
    int32_t present = 0, exist = 0;
    char driverPath[256] = {};
    char driverPathExt[256] = {};
    char pnp[256] = {};
    int32_t osDisplayIndex = 0;
};
static_assert(sizeof(AdlAdapterRecord) == 1572);
struct AdlDisplayRecord {
    int32_t logicalIndex = 0;
    int32_t physicalIndex = 0;
    int32_t logicalAdapterIndex = 0;
    int32_t physicalAdapterIndex = 0;
    int32_t controllerIndex = 0;
    char name[256] = {};
    char manufacturer[256] = {};
    int32_t type = 0, outputType = 0, connector = 0, mask = 0;
    int32_t value = 0; // bit 0 connected, bit 1 mapped
};
struct AdlFreeSyncCaps {
    int32_t caps = 0; // bit 0 supported
    int32_t leastMicroHz = 0;
    int32_t mostMicroHz = 0;
    uint8_t labelIndex = 0;
    char reserved[3] = {};
    int32_t more[4] = {};
};

// IGCL
struct CtlInitArgs {
    uint32_t size = 36;
    uint8_t version = 0;
    uint32_t appVersion = 0x10001;
    uint32_t flags = 0;
    uint32_t supportedVersion = 0;
    uint8_t applicationId[16] = {};
};
struct CtlDeviceProperties {
    uint32_t size = 320;
    uint8_t version = 0;
    void* deviceId = nullptr; // the adapter LUID, 8 bytes
    uint32_t deviceIdSize = 8;
    uint8_t rest[296] = {};
};
struct CtlDisplayProperties {
    uint32_t size = 200;
    uint8_t version = 0;
    uint32_t encoderTargetId = 0; // Windows' display-encoder target id
    uint32_t configFlags = 0;     // bit 0 active, bit 1 attached
    uint32_t featuresEnabled = 0; // bit 3 adaptive sync
    uint32_t featuresSupported = 0;
    uint8_t rest[176] = {};
};
using CtlInit = int (*)(CtlInitArgs* args, void** api);
using CtlClose = int (*)(void* api);
using CtlEnumerateDevices = int (*)(void* api, uint32_t* count, void** devices);
using CtlDeviceProps = int (*)(void* device, CtlDeviceProperties* properties);
using CtlEnumerateOutputs = int (*)(void* device, uint32_t* count, void** outputs);
using CtlDisplayProps = int (*)(void* output, CtlDisplayProperties* properties);

} // namespace qv::vrr
