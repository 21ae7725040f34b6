#pragma once
// The backend's one link to NVIDIA Streamline: loading and starting it beside the program,
// handing it the device, fetching DLSS's,
// Ray Reconstruction's, Reflex's and PC Latency's functions, the per-frame DLSS exchange
// (d3d12_dlss.cpp) and the Streamline report line. Lives as long as the backend. On this
// platform the interposer is never there: the link says so and everything else is driven
// by tests through a fake interposer.

#include "platform/gfx/dxgi_adapter.h"
#include "platform/streamline.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct DlssInputs;

// A Streamline result in words.
std::string streamlineResultText(plat::sl::Result result);

class StreamlineLink final : public D3D12Streamline {
public:
    // The program's folder, Streamline's only plug-in path; the signature check of the
    // interposer's file (this platform's unless a test gives another).
    explicit StreamlineLink(std::filesystem::path programFolder,
                            plat::sl::SignatureCheck check = plat::sl::checkSignature);
    ~StreamlineLink() override;
    StreamlineLink(const StreamlineLink&) = delete;
    StreamlineLink& operator=(const StreamlineLink&) = delete;

    // Loads and starts Streamline; true when already loaded.
    [[nodiscard]] bool loadStreamline(std::string& reason, bool dlss, bool reflex);
    // The device to make the direct queue on: the upgraded one when Streamline took it.
    ID3D12Device10* upgradeDeviceForStreamline(ID3D12Device10* device);
    // The factory to make the window's swap chain with: once loaded, the one Streamline hands
    // back for the factory given (asked once a factory, and held); else, or when it hands back
    // none, the factory given, the refusal in the device text.
    plat::gfx::DxgiFactory* upgradeFactoryForStreamline(plat::gfx::DxgiFactory* factory);
    [[nodiscard]] bool startDlssOn(ID3D12Device10* device, std::string& reason);
    [[nodiscard]] bool startReflexOn(ID3D12Device10* device, std::string& reason);
    void shutdown();

    // One frame's DLSS exchange on the frame's command list: true when upscaled or skipped.
    [[nodiscard]] bool evaluateDlss(D3D12Gpu& gpu, const DlssInputs& request, bool skip, std::string& reason);

    // Reflex through the link: the mode (2 boost, 1 low latency, anything else off),
    // turning it on (false with the reason when the driver has no low-latency mode), a
    // marker for a frame index, the driver's sleep for one and its state.
    bool setReflexMode(int32_t mode) override;
    [[nodiscard]] bool turnOnReflex(uint32_t mode, std::string& reason) override;
    bool setMarker(uint32_t frameIndex, uint32_t marker);
    [[nodiscard]] bool reflexSleep(uint32_t frameIndex) override;
    [[nodiscard]] bool reflexState(plat::sl::ReflexState& state) const override;
    bool reflexReady() const { return reflexSleep_ && reflexSetOptions_ && reflexGetState_ && pclSetMarker_; }

    // Streamline's log callback: errors and warnings kept, at most six.
    static void streamlineLogMessage(int32_t level, const char* message);

    std::string describe() const;

    bool loaded() const { return loaded_; }
    bool dlssReady() const { return dlssReady_; }
    bool rayReconstructionReady() const { return rrReady_; }
    const std::string& rayReconstructionText() const { return rrText_; }
    const std::string& deviceText() const { return deviceText_; }
    uint64_t evaluates() const { return evaluates_; }
    uint64_t skipped() const { return skipped_; }
    uint64_t exposureHanded() const { return exposureHanded_; }
    uint64_t rayReconstructionEvaluates() const { return rrEvaluates_; }
    bool rayReconstructionLast() const { return rrLast_; }
    uint8_t lastQuality() const { return lastQuality_; }
    char lastPreset() const { return lastPreset_; }
    std::vector<std::string> lastMessages() const;

    // The device layer's interface.
    bool load(bool dlss, bool reflex, std::string& reason) override { return loadStreamline(reason, dlss, reflex); }
    ID3D12Device10* queueDevice(ID3D12Device10* device) override { return upgradeDeviceForStreamline(device); }
    bool startDlss(ID3D12Device10* device, std::string& reason) override { return startDlssOn(device, reason); }
    bool startReflex(ID3D12Device10* device, std::string& reason) override { return startReflexOn(device, reason); }
    bool setReflexMarker(uint32_t frameIndex, int32_t marker) override
    {
        return setMarker(frameIndex, uint32_t(marker));
    }

private:
    [[nodiscard]] bool setDevice(ID3D12Device10* device, std::string& reason);
    template <class F>
    [[nodiscard]] bool featureFunction(uint32_t feature, const char* name, F& out) const;
    plat::sl::AdapterInfo adapterOf(ID3D12Device10* device);
    plat::sl::FrameToken* tokenOf(uint32_t frameIndex) const;

    plat::sl::Interposer module_;
    std::filesystem::path folder_;
    std::wstring folderWide_;
    plat::sl::SignatureCheck check_;
    bool loaded_ = false;
    bool dlssReady_ = false;
    bool deviceSet_ = false;
    std::string deviceText_;
    D3D12Held<ID3D12Device10> upgradedDevice_;
    plat::gfx::DxgiFactory* factoryAsked_ = nullptr; // the plain factory last upgraded
    plat::gfx::Ref<plat::gfx::DxgiFactory> upgradedFactory_;
    uint64_t evaluates_ = 0;
    uint64_t skipped_ = 0;
    uint64_t dlssMemory_ = 0;
    uint64_t exposureHanded_ = 0;
    uint64_t rrEvaluates_ = 0;
    uint64_t rrMemory_ = 0;
    bool rrReady_ = false;
    bool rrLast_ = false;
    std::string rrText_;
    uint8_t lastQuality_ = 0;
    char lastPreset_ = 0;
    std::vector<std::string> messages_;
    mutable std::mutex messageLock_;
    plat::sl::DlssSetOptions dlssSetOptions_ = nullptr;
    plat::sl::DlssGetState dlssGetState_ = nullptr;
    plat::sl::RayReconstructionSetOptions rrSetOptions_ = nullptr;
    plat::sl::RayReconstructionGetState rrGetState_ = nullptr;
    bool dlssAsked_ = false;
    bool reflexAsked_ = false;
    plat::sl::ReflexSleep reflexSleep_ = nullptr;
    plat::sl::ReflexSetOptions reflexSetOptions_ = nullptr;
    plat::sl::ReflexGetState reflexGetState_ = nullptr;
    plat::sl::PcLatencySetMarker pclSetMarker_ = nullptr;
    LUID luid_{};
};

} // namespace qv
