#pragma once
// The vendor link device creation loads when DLSS or Reflex is wanted: it must be loaded
// before the device is made, since the direct queue is made on the device it hands back.
// This build has no such link on its platform: its loader says why, and the code around it
// is driven by tests through this interface.

#include "platform/gfx/d3d12_api.h"

#include <filesystem>
#include <string>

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
};

// The link as this platform has it: the interposer is looked for beside the program, and
// when it lies there it still would not load, being a Windows library.
class AbsentStreamline final : public D3D12Streamline {
public:
    explicit AbsentStreamline(std::filesystem::path programFolder) : folder_(std::move(programFolder)) {}
    bool load(bool dlss, bool reflex, std::string& reason) override;
    ID3D12Device10* queueDevice(ID3D12Device10* device) override { return device; }
    bool startDlss(ID3D12Device10* device, std::string& reason) override;
    bool startReflex(ID3D12Device10* device, std::string& reason) override;

private:
    std::filesystem::path folder_;
};

} // namespace qv
