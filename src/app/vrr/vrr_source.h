#pragma once

// The display drivers' word on variable refresh: one source per vendor library, each loaded
// at run time and asked only on the variable-refresh watch's query thread.

#include "app/pacing/vrr_state.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace qv {

// The display asked about.
struct VrrDisplay {
    char name[32] = {}; // the monitor's device name, cut to 31 characters
    bool havePath = false;
    uint32_t adapterLuidLow = 0;
    int32_t adapterLuidHigh = 0;
    uint32_t targetId = 0;
};

// Runs function(context); true when it returned, false when it raised. Every call into a
// vendor library goes through it, so a library that throws cannot take the run down.
bool callGuarded(void (*function)(void*), void* context);

class VrrSource {
public:
    virtual ~VrrSource() = default;
    virtual const char* vendor() const = 0;
    // The call that gives the state.
    virtual const char* apiName() const = 0;
    // Loads the library and begins it; false with the reason when the source cannot be asked.
    virtual bool open(std::string& error) = 0;
    // The driver's answer for the display; fresh makes the source find the display again.
    // detail describes an answer, reason says why there is none.
    virtual VrrState queryDisplay(const VrrDisplay& display, bool fresh, std::string& detail, std::string& reason) = 0;

    bool faulted = false;

protected:
    // Runs body guarded; on a fault marks the source faulted and says so in text.
    template <typename Body>
    bool guarded(Body&& body, std::string& text)
    {
        auto call = [](void* context) { (*static_cast<Body*>(context))(); };
        if (callGuarded(call, &body))
            return true;
        faulted = true;
        text = std::string("the ") + vendor() + " library faulted when asked and is not asked again";
        return false;
    }
    // Ends what the library began, guarded; a library that faulted is not asked even that.
    template <typename Body>
    void endGuarded(Body&& body)
    {
        std::string ignored;
        if (!faulted)
            static_cast<void>(guarded(std::forward<Body>(body), ignored));
    }
};

std::unique_ptr<VrrSource> makeNvidiaVrrSource();
std::unique_ptr<VrrSource> makeAmdVrrSource();
std::unique_ptr<VrrSource> makeIntelVrrSource();

// Names the window's monitor for the drivers; false when it has no name to ask by.
bool findVrrDisplay(const plat::Window& window, plat::MonitorId monitor, VrrDisplay& display);

} // namespace qv
