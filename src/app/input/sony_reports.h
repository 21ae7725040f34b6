#pragma once
// The input and output reports of the DualShock 4 and the DualSense, over USB and
// Bluetooth, and the CRC-32 that guards the Bluetooth ones.

#include <cstdint>
#include <span>
#include <vector>

namespace qv::sony {

inline constexpr uint8_t kindDualShock4 = 1;
inline constexpr uint8_t kindDualSense = 2;

enum class ReportKind : uint8_t { nothing = 0, noPad = 1, shortReport = 2, fullReport = 3 };

// A pad as its reports give it: console pad buttons, sticks as sent (0x80 centre, Y down).
struct PadReading {
    uint16_t buttons = 0;
    uint8_t leftX = 0x80, leftY = 0x80, rightX = 0x80, rightY = 0x80;
    uint8_t l2 = 0, r2 = 0;
    bool operator==(const PadReading&) const = default;
};

struct ParsedReport {
    ReportKind kind = ReportKind::nothing;
    bool bluetoothOnly = false;
    int checksum = 0; // +1 good, -1 bad, 0 not tested
    PadReading pad;
};

uint32_t crc32(uint8_t lead, std::span<const uint8_t> bytes);
// Whether the report's last four bytes hold the CRC of 0xA1 and the bytes before them.
bool checkReportCrc(std::span<const uint8_t> report);
uint16_t buttonsOfReport(uint8_t b0, uint8_t b1, uint8_t b2);
ParsedReport parseReport(uint8_t kind, bool adapter, bool bluetooth, std::span<const uint8_t> report);

struct MotorReportFormat {
    uint8_t kind = 0;
    bool bluetooth = false;
    bool newerRumble = true;
    uint8_t sequence = 0; // the Bluetooth DualSense's, 0 to 15
};

// The output report that runs the motors, as long as its layout; empty for another kind.
std::vector<uint8_t> motorReport(const MotorReportFormat& format, uint8_t large, uint8_t small);

} // namespace qv::sony
