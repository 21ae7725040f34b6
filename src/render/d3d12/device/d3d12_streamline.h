#pragma once
// The vendor link device creation loads when DLSS or Reflex is wanted: it must be loaded
// before the device is made, since the direct queue is made on the device it hands back.
// StreamlineLink (d3d12_streamline_link.h) is the link; tests of device creation script
// their own.

#include "platform/gfx/d3d12_api.h"

#include <string>

namespace qv::plat::sl {
struct ReflexState;
} // namespace qv::plat::sl

namespace qv {

class D3D12Streamline {
public:
    virtual ~D3D12Streamline() = default;
    // false, with the reason, when it cannot be had.
    [[nodiscard]] virtual bool load(bool dlss, bool reflex, std::string& reason) = 0;
    // The device the direct queue is made on, once loaded.
    virtual ID3D12Device10* queueDevice(ID3D12Device10* device) = 0;
    [[nodiscard]] virtual bool startDlss(ID3D12Device10* device, std::string& reason) = 0;
    [[nodiscard]] virtual bool startReflex(ID3D12Device10* device, std::string& reason) = 0;
    // A latency marker (0 simulation start to 5 present end) for the frame's token, and
    // Reflex's mode (0 off, 1 low latency, 2 with boost); false when the link refused.
    virtual bool setReflexMarker(uint32_t /*frameIndex*/, int32_t /*marker*/) { return false; }
    virtual bool setReflexMode(int32_t /*mode*/) { return false; }
    // Reflex's low-latency mode set and checked (false, with the reason, when the driver
    // has none); the driver's sleep until the frame of the index should begin; its state.
    virtual bool turnOnReflex(uint32_t /*mode*/, std::string& reason)
    {
        reason = "slReflexSetOptions refused";
        return false;
    }
    virtual bool reflexSleep(uint32_t /*frameIndex*/) { return false; }
    virtual bool reflexState(plat::sl::ReflexState& /*state*/) const { return false; }
};

} // namespace qv
