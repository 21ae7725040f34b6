#pragma once

// The video memory of the machine's adapters as DXGI 1.4 tells it: what the work of the
// devices made on each adapter holds, of the budget the adapter gives the process.

#include <string>

namespace qv {

namespace plat::gfx {
struct DxgiSetup;
}

// "video memory on NAME: local ... MB of a ... MB budget, non-local ... MB of ... MB\n" for
// each adapter, in the order a factory over them lists them, whose devices hold memory now;
// "video memory: none on any adapter\n" when none does, and "video memory: no DXGI
// factory\n" without adapters to make a factory over (null).
std::string videoMemoryReport(const plat::gfx::DxgiSetup* adapters);

} // namespace qv
