// Reading a HID report descriptor for what the pads need of it: the top-level usage and
// the byte length of the longest input, output and feature report.

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/hid.h"

namespace qv::plat {

namespace {

struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

// Bits declared per report id for one direction; a descriptor with no ids uses id 0.
using ReportBits = std::map<uint32_t, uint64_t>;

uint16_t longestReport(const ReportBits& bits)
{
    uint64_t longest = 0;
    for (const auto& [id, count] : bits)
        longest = std::max<uint64_t>(longest, (count + 7) / 8 + 1);
    return uint16_t(std::min<uint64_t>(longest, 0xFFFF));
}

} // namespace

HidCaps capsOfDescriptor(std::span<const uint8_t> descriptor)
{
    HidCaps caps;
    Globals globals;
    // Push and pop nest; a hostile descriptor could push without end, so the stack is capped.
    std::vector<Globals> stack;
    constexpr size_t deepestStack = 64;
    std::array<ReportBits, 3> bits; // input, output, feature
    uint32_t firstUsage = 0;
    bool haveUsage = false;
    bool topSeen = false;
    size_t at = 0;
    while (at < descriptor.size()) {
        const uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) { // a long item: its data size follows, then its tag
            if (at + 2 >= descriptor.size())
                break;
            at += 3 + size_t(descriptor[at + 1]);
            continue;
        }
        const size_t size = (prefix & 3) == 3 ? 4 : size_t(prefix & 3);
        if (at + 1 + size > descriptor.size())
            break;
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= uint32_t(descriptor[at + 1 + i]) << (8 * i);
        at += 1 + size;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1) {
            switch (tag) {
            case 0: globals.usagePage = value; break;
            case 7: globals.reportSize = value; break;
            case 8: globals.reportId = value; break;
            case 9: globals.reportCount = value; break;
            case 10:
                if (stack.size() < deepestStack)
                    stack.push_back(globals);
                break;
            case 11:
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default: break;
            }
        } else if (type == 2) {
            if (tag == 0 && !haveUsage) {
                firstUsage = value;
                haveUsage = true;
            }
        } else if (type == 0) {
            const int direction = tag == 8 ? 0 : tag == 9 ? 1 : tag == 11 ? 2 : -1;
            if (direction >= 0)
                bits[size_t(direction)][globals.reportId] += uint64_t(globals.reportSize) * globals.reportCount;
            if (tag == 10 && !topSeen) { // the first collection names the device's usage
                topSeen = true;
                caps.usagePage = uint16_t(firstUsage > 0xFFFF ? firstUsage >> 16 : globals.usagePage);
                caps.usage = uint16_t(firstUsage);
            }
            haveUsage = false;
        }
    }
    caps.inputLength = longestReport(bits[0]);
    caps.outputLength = longestReport(bits[1]);
    caps.featureLength = longestReport(bits[2]);
    return caps;
}

} // namespace qv::plat
