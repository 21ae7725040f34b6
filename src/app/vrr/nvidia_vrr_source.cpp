// The NVIDIA driver's word on variable refresh, through NVAPI.

#include "app/vrr/vrr_library.h"
#include "app/vrr/vrr_records.h"
#include "app/vrr/vrr_source.h"
#include "base/format_text.h"

namespace qv {

namespace {

class NvidiaVrrSource final : public VrrSource {
public:
    const char* vendor() const override { return "NVIDIA"; }
    const char* apiName() const override { return "NvAPI_Disp_GetVRRInfo"; }

    bool open(std::string& error) override
    {
        if (!library_.load(error))
            return false;
        const auto query = library_.entry<vrr::NvQueryInterface>("nvapi_QueryInterface");
        if (!query) {
            error = "the NVIDIA library has no nvapi_QueryInterface";
            return false;
        }
        bool all = false;
        int answer = 0;
        if (!guarded(
                [&] {
                    auto initialize = reinterpret_cast<vrr::NvInitialize>(query(vrr::nvInitializeId));
                    byName_ = reinterpret_cast<vrr::NvDisplayIdByName>(query(vrr::nvDisplayIdByNameId));
                    getVrrInfo_ = reinterpret_cast<vrr::NvGetVrrInfo>(query(vrr::nvGetVrrInfoId));
                    all = initialize && byName_ && getVrrInfo_;
                    if (all)
                        answer = initialize();
                },
                error))
            return false;
        if (!all) {
            error = "this NVIDIA driver has no NvAPI_Disp_GetVRRInfo (before release 525)";
            return false;
        }
        if (answer != 0) {
            error = formatCut(129, "NvAPI_Initialize answered %d (no NVIDIA GPU in use)", answer);
            return false;
        }
        return true;
    }

    VrrState queryDisplay(const VrrDisplay& display, bool fresh, std::string& detail, std::string& reason) override
    {
        if (faulted)
            return VrrState::Unanswered;
        if (fresh)
            displayIdKnown_ = false;
        if (!displayIdKnown_) {
            int answer = 0;
            if (!guarded([&] { answer = byName_(display.name, &displayId_); }, reason))
                return VrrState::Unanswered;
            if (answer != 0) {
                reason = formatCut(
                    257, "the NVIDIA driver does not drive %s (NvAPI_DISP_GetDisplayIdByDisplayName answered %d)",
                    display.name, answer);
                return VrrState::Unanswered;
            }
            displayIdKnown_ = true;
        }
        vrr::NvVrrInfo info;
        int answer = 0;
        if (!guarded([&] { answer = getVrrInfo_(displayId_, &info); }, reason))
            return VrrState::Unanswered;
        if (answer != 0) {
            displayIdKnown_ = false;
            reason = formatCut(65, "NvAPI_Disp_GetVRRInfo answered %d", answer);
            return VrrState::Unanswered;
        }
        detail = formatCut(33, "flags 0x%x", info.flags);
        if (info.flags & 1u)
            return VrrState::Active;
        if (info.flags & 0x10u)
            return VrrState::OnNotFollowing;
        return VrrState::Off;
    }

private:
    VrrLibrary library_{"NVIDIA", "nvapi64.dll"};
    vrr::NvDisplayIdByName byName_ = nullptr;
    vrr::NvGetVrrInfo getVrrInfo_ = nullptr;
    uint32_t displayId_ = 0;
    bool displayIdKnown_ = false;
};

} // namespace

std::unique_ptr<VrrSource> makeNvidiaVrrSource()
{
    return std::make_unique<NvidiaVrrSource>();
}

} // namespace qv
