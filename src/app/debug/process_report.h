#pragma once

// What the debugger learns of the program it talks to: the host line (process, program
// file, size and time) and the memory report of the process and the video memory.

#include <string>

namespace qv {

namespace plat {
struct ProcessFigures;
namespace gfx {
struct DxgiSetup;
}
} // namespace plat

// "host pid ...  size ...  built ...  exe ...": made on the first call, the same after.
const std::string& hostInfoLine();
// The process's memory, handles and window objects, then the video memory of each of the
// adapters (null: no DXGI factory can be made).
std::string memoryReport(const plat::gfx::DxgiSetup* adapters);
// The report from the figures given; null when the system would not give them.
std::string memoryReportText(const plat::ProcessFigures* figures, const plat::gfx::DxgiSetup* adapters);

} // namespace qv
