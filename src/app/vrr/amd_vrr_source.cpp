// The AMD driver's word on variable refresh, through the AMD Display Library.

#include "app/vrr/vrr_library.h"
#include "app/vrr/vrr_records.h"
#include "app/vrr/vrr_source.h"
#include "base/format_text.h"

#include <cstdlib>
#include <strings.h>
#include <vector>

namespace qv {

namespace {

// Zeroed memory for the library; nothing for a size of zero or less.
void* adlAlloc(int size)
{
    return size > 0 ? std::calloc(size_t(size), 1) : nullptr;
}

class AmdVrrSource final : public VrrSource {
public:
    ~AmdVrrSource() override
    {
        if (context_)
            endGuarded([&] { destroy_(context_); });
    }

    const char* vendor() const override { return "AMD"; }
    const char* apiName() const override { return "ADL2_Display_FreeSyncState_Get"; }

    bool open(std::string& error) override
    {
        vrr::AdlCreate create = nullptr;
        if (!library_.load(error) || !library_.resolve(apiName(), error, vrrEntry("ADL2_Main_Control_Create", create),
                                                       vrrEntry("ADL2_Main_Control_Destroy", destroy_),
                                                       vrrEntry("ADL2_Adapter_NumberOfAdapters_Get", adapterCount_),
                                                       vrrEntry("ADL2_Adapter_AdapterInfo_Get", adapterInfo_),
                                                       vrrEntry("ADL2_Display_DisplayInfo_Get", displayInfo_),
                                                       vrrEntry("ADL2_Display_FreeSyncState_Get", state_)))
            return false;
        cap_ = library_.entry<vrr::AdlFreeSyncCap>("ADL2_Display_FreeSync_Cap");
        int answer = 0;
        if (!guarded([&] { answer = create(adlAlloc, 1, &context_); }, error))
            return false;
        if (answer != 0 || !context_) {
            context_ = nullptr;
            error = library_.wouldNotBegin("ADL2_Main_Control_Create", std::to_string(answer));
            return false;
        }
        return true;
    }

    VrrState queryDisplay(const VrrDisplay& display, bool fresh, std::string& detail, std::string& reason) override
    {
        if (faulted)
            return VrrState::Unanswered;
        if (fresh)
            known_ = false;
        if (!known_ && !findIndices(display, reason))
            return VrrState::Unanswered;
        int capAnswer = -1;
        int stateAnswer = 0;
        int current = 0, defaults = 0, least = 0, most = 0;
        vrr::AdlFreeSyncCaps caps;
        if (!guarded(
                [&] {
                    if (cap_)
                        capAnswer = cap_(context_, adapterIndex_, displayIndex_, &caps);
                    stateAnswer = state_(context_, adapterIndex_, displayIndex_, &current, &defaults, &least, &most);
                },
                reason))
            return VrrState::Unanswered;
        if (stateAnswer != 0) {
            reason = formatCut(161, "ADL2_Display_FreeSyncState_Get answered %d for adapter %d, display %d",
                               stateAnswer, adapterIndex_, displayIndex_);
            known_ = false;
            adapterIndex_ = displayIndex_ = -1;
            return VrrState::Unanswered;
        }
        if (capAnswer != 0)
            detail = formatCut(257,
                               "adapter %d, display %d: state 0x%x (the driver's own default 0x%x); its "
                               "capabilities not given (%d)",
                               adapterIndex_, displayIndex_, current, defaults, capAnswer);
        else
            detail = formatCut(257,
                               "adapter %d, display %d: capabilities 0x%x, %.0f to %.0f Hz; state 0x%x (the "
                               "driver's own default 0x%x)",
                               adapterIndex_, displayIndex_, caps.caps, caps.leastMicroHz / 1e6, caps.mostMicroHz / 1e6,
                               current, defaults);
        if (capAnswer == 0 && !(caps.caps & 1))
            return VrrState::Off;
        return current != 0 ? VrrState::OnUnsaid : VrrState::Off;
    }

private:
    // One guarded search for the adapter and display that show the named display.
    bool findIndices(const VrrDisplay& display, std::string& reason)
    {
        int count = 0;
        int lastAnswer = 0;
        int adapter = -1, shown = -1;
        if (!guarded([&] { lastAnswer = search(display, count, adapter, shown); }, reason))
            return false;
        if (adapter < 0 || shown < 0) {
            if (lastAnswer != 0)
                reason = formatCut(97, "the AMD driver would not list its displays (answered %d)", lastAnswer);
            else
                reason = formatCut(257,
                                   "the AMD driver does not drive %s (%d adapter entries, none with that "
                                   "display connected)",
                                   display.name, count);
            return false;
        }
        adapterIndex_ = adapter;
        displayIndex_ = shown;
        known_ = true;
        return true;
    }

    // The last answer kept; count, adapter and shown as far as the search got.
    int search(const VrrDisplay& display, int& count, int& adapter, int& shown)
    {
        int answer = adapterCount_(context_, &count);
        if (answer != 0 || count < 1 || count > 256)
            return answer;
        std::vector<vrr::AdlAdapterRecord> adapters(size_t(count) + 1);
        answer = adapterInfo_(context_, adapters.data(), int(count * sizeof(vrr::AdlAdapterRecord)));
        if (answer != 0)
            return answer;
        for (int i = 0; i < count; ++i) {
            if (strncasecmp(adapters[size_t(i)].displayName, display.name, 256) == 0) {
                adapter = adapters[size_t(i)].adapterIndex;
                break;
            }
        }
        if (adapter < 0)
            return answer;
        int n = 0;
        void* infos = nullptr;
        answer = displayInfo_(context_, adapter, &n, &infos, 0);
        if (answer != 0)
            return answer;
        if (infos && n >= 1 && n <= 64) {
            const auto* records = static_cast<const vrr::AdlDisplayRecord*>(infos);
            for (int i = 0; i < n; ++i) {
                const vrr::AdlDisplayRecord& r = records[i];
                if ((r.value & 3) == 3 && r.logicalAdapterIndex == adapter) {
                    shown = r.logicalIndex;
                    break;
                }
            }
        }
        std::free(infos);
        return answer;
    }

    VrrLibrary library_{"AMD", "atiadlxx.dll"};
    void* context_ = nullptr;
    vrr::AdlDestroy destroy_ = nullptr;
    vrr::AdlAdapterCount adapterCount_ = nullptr;
    vrr::AdlAdapterInfo adapterInfo_ = nullptr;
    vrr::AdlDisplayInfo displayInfo_ = nullptr;
    vrr::AdlFreeSyncState state_ = nullptr;
    vrr::AdlFreeSyncCap cap_ = nullptr;
    int32_t adapterIndex_ = -1;
    int32_t displayIndex_ = -1;
    bool known_ = false;
};

} // namespace

std::unique_ptr<VrrSource> makeAmdVrrSource()
{
    return std::make_unique<AmdVrrSource>();
}

} // namespace qv
