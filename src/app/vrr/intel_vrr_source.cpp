// The Intel driver's word on variable refresh, through the Intel Graphics Control Library.

#include "app/vrr/vrr_library.h"
#include "app/vrr/vrr_records.h"
#include "app/vrr/vrr_source.h"
#include "base/format_text.h"

#include <vector>

namespace qv {

namespace {

class IntelVrrSource final : public VrrSource {
public:
    ~IntelVrrSource() override
    {
        if (api_)
            endGuarded([&] { close_(api_); });
    }

    const char* vendor() const override { return "Intel"; }
    const char* apiName() const override { return "ctlGetDisplayProperties"; }

    bool open(std::string& error) override
    {
        vrr::CtlInit init = nullptr;
        if (!library_.load(error) ||
            !library_.resolve(
                apiName(), error, vrrEntry("ctlInit", init), vrrEntry("ctlClose", close_),
                vrrEntry("ctlEnumerateDevices", devices_), vrrEntry("ctlGetDeviceProperties", deviceProps_),
                vrrEntry("ctlEnumerateDisplayOutputs", outputs_), vrrEntry("ctlGetDisplayProperties", displayProps_)))
            return false;
        int answer = 0;
        vrr::CtlInitArgs args;
        if (!guarded([&] { answer = init(&args, &api_); }, error))
            return false;
        if (answer != 0 || !api_) {
            api_ = nullptr;
            error = library_.wouldNotBegin("ctlInit", formatCut(17, "0x%x", unsigned(answer)));
            return false;
        }
        return true;
    }

    VrrState queryDisplay(const VrrDisplay& display, bool fresh, std::string& detail, std::string& reason) override
    {
        if (faulted)
            return VrrState::Unanswered;
        if (fresh)
            output_ = nullptr;
        if (!output_) {
            if (!display.havePath) {
                reason = std::string("Windows gave no display path for ") + display.name +
                         " to ask the Intel driver by";
                return VrrState::Unanswered;
            }
            int answer = 0;
            uint32_t adapters = 0, outputs = 0;
            if (!guarded([&] { answer = findOutput(display, adapters, outputs); }, reason))
                return VrrState::Unanswered;
            if (!output_) {
                if (answer != 0)
                    reason = formatCut(97, "the Intel driver would not list its adapters (answered 0x%x)",
                                       unsigned(answer));
                else
                    reason = formatCut(257,
                                       "the Intel driver does not drive %s (%u adapters, %u outputs on the "
                                       "display's own, none active with target %u)",
                                       display.name, adapters, outputs, display.targetId);
                return VrrState::Unanswered;
            }
        }
        vrr::CtlDisplayProperties properties;
        int answer = 0;
        if (!guarded([&] { answer = displayProps_(output_, &properties); }, reason))
            return VrrState::Unanswered;
        if (answer != 0) {
            output_ = nullptr;
            reason = formatCut(65, "ctlGetDisplayProperties answered 0x%x", unsigned(answer));
            return VrrState::Unanswered;
        }
        detail = formatCut(97, "target %u: features supported 0x%x, enabled 0x%x", display.targetId,
                           properties.featuresSupported, properties.featuresEnabled);
        const uint32_t adaptiveSync = 1u << 3;
        if ((properties.featuresSupported & adaptiveSync) && (properties.featuresEnabled & adaptiveSync))
            return VrrState::OnUnsaid;
        return VrrState::Off;
    }

private:
    // The device enumeration's answer; the output found is kept.
    int findOutput(const VrrDisplay& display, uint32_t& adapters, uint32_t& outputs)
    {
        uint32_t count = 0;
        int answer = devices_(api_, &count, nullptr);
        if (answer != 0 || count < 1 || count > 16)
            return answer;
        std::vector<void*> devices(count + 1, nullptr);
        answer = devices_(api_, &count, devices.data());
        if (answer != 0)
            return answer;
        adapters = count;
        const uint64_t wanted = uint64_t(uint32_t(display.adapterLuidHigh)) << 32 | display.adapterLuidLow;
        for (uint32_t d = 0; d < count && !output_; ++d) {
            uint64_t luid = 0;
            vrr::CtlDeviceProperties device;
            device.deviceId = &luid;
            if (deviceProps_(devices[d], &device) != 0 || (luid != 0 && luid != wanted))
                continue;
            uint32_t n = 0;
            if (outputs_(devices[d], &n, nullptr) != 0 || n < 1 || n > 64)
                continue;
            std::vector<void*> handles(n + 1, nullptr);
            if (outputs_(devices[d], &n, handles.data()) != 0)
                continue;
            outputs += n;
            for (uint32_t o = 0; o < n; ++o) {
                vrr::CtlDisplayProperties properties;
                if (displayProps_(handles[o], &properties) == 0 && (properties.configFlags & 3) == 3 &&
                    properties.encoderTargetId == display.targetId) {
                    output_ = handles[o];
                    break;
                }
            }
        }
        return 0;
    }

    VrrLibrary library_{"Intel", "ControlLib.dll"};
    void* api_ = nullptr;
    vrr::CtlClose close_ = nullptr;
    vrr::CtlEnumerateDevices devices_ = nullptr;
    vrr::CtlDeviceProps deviceProps_ = nullptr;
    vrr::CtlEnumerateOutputs outputs_ = nullptr;
    vrr::CtlDisplayProps displayProps_ = nullptr;
    void* output_ = nullptr;
};

} // namespace

std::unique_ptr<VrrSource> makeIntelVrrSource()
{
    return std::make_unique<IntelVrrSource>();
}

} // namespace qv
