// The PlayStation pads' input reports, as each kind of pad and transport reads them, and
// the report descriptor a HID device declares its reports by. The first byte picks the
// pad's kind, adapter and transport; the rest is the report or descriptor.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/input/sony_reports.h"
#include "platform/hid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    (void)qv::sony::parseReport(uint8_t(pick & 3), (pick & 4) != 0, (pick & 8) != 0, rest);
    (void)qv::plat::capsOfDescriptor(rest);
    return 0;
}
