#include "app/input/sony_reports.h"

#include "app/input/pad_bits.h"
#include "formats/crc32.h"

namespace qv::sony {

namespace {

uint32_t readLe32(std::span<const uint8_t> bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The byte offsets of one report layout: sticks LX LY RX RY, triggers L2 R2, button bytes.
struct Layout {
    size_t lx, ly, rx, ry, l2, r2, buttons;
};

PadReading readPad(std::span<const uint8_t> r, const Layout& at)
{
    PadReading pad;
    pad.leftX = r[at.lx];
    pad.leftY = r[at.ly];
    pad.rightX = r[at.rx];
    pad.rightY = r[at.ry];
    pad.l2 = r[at.l2];
    pad.r2 = r[at.r2];
    pad.buttons = buttonsOfReport(r[at.buttons], r[at.buttons + 1], r[at.buttons + 2]);
    return pad;
}

constexpr size_t bluetoothLength = 78;

} // namespace

uint32_t crc32(uint8_t lead, std::span<const uint8_t> bytes)
{
    const uint32_t led = qv::crc32(&lead, 1, 0xFFFFFFFFu);
    return ~qv::crc32(bytes.data(), bytes.size(), led);
}

bool checkReportCrc(std::span<const uint8_t> report)
{
    if (report.size() < 4)
        return false;
    const size_t body = report.size() - 4;
    return crc32(0xA1, report.first(body)) == readLe32(report.subspan(body));
}

uint16_t buttonsOfReport(uint8_t b0, uint8_t b1, uint8_t b2)
{
    // The hat's eight directions from up, clockwise.
    static constexpr uint16_t hat[8] = {
        padUp, padUp | padRight, padRight, padDown | padRight, padDown, padDown | padLeft, padLeft, padUp | padLeft,
    };
    uint16_t buttons = (b0 & 0x08) ? 0 : hat[b0 & 0x07];
    if (b0 & 0x10)
        buttons |= padSquare;
    if (b0 & 0x20)
        buttons |= padCross;
    if (b0 & 0x40)
        buttons |= padCircle;
    if (b0 & 0x80)
        buttons |= padTriangle;
    if (b1 & 0x01)
        buttons |= padL1;
    if (b1 & 0x02)
        buttons |= padR1;
    if (b1 & 0x10)
        buttons |= padSelect;
    if (b1 & 0x20)
        buttons |= padStart;
    if (b1 & 0x40)
        buttons |= padL3;
    if (b1 & 0x80)
        buttons |= padR3;
    if (b2 & 0x02)
        buttons |= padSelect; // the touch pad's click
    return buttons;
}

ParsedReport parseReport(uint8_t kind, bool adapter, bool bluetooth, std::span<const uint8_t> report)
{
    ParsedReport parsed;
    if (report.size() < 10)
        return parsed;
    const uint8_t id = report[0];
    const size_t size = report.size();
    if (kind == kindDualShock4) {
        if (id == 0x01) {
            if (adapter && (size < 64 || (report[31] & 0x04))) {
                parsed.kind = ReportKind::noPad;
                return parsed;
            }
            parsed.kind = bluetooth ? ReportKind::shortReport : ReportKind::fullReport;
            parsed.pad = readPad(report, {1, 2, 3, 4, 8, 9, 5});
        } else if (id >= 0x11 && id <= 0x19 && size >= bluetoothLength && (report[1] & 0x80)) {
            parsed.kind = ReportKind::fullReport;
            parsed.bluetoothOnly = true;
            if (id == 0x11)
                parsed.checksum = checkReportCrc(report) ? ReportCheck::good : ReportCheck::bad;
            parsed.pad = readPad(report, {3, 4, 5, 6, 10, 11, 7});
        }
    } else if (kind == kindDualSense) {
        if (id == 0x01 && bluetooth) {
            parsed.kind = ReportKind::shortReport;
            parsed.pad = readPad(report, {1, 2, 3, 4, 8, 9, 5});
        } else if (id == 0x01 && size >= 64) {
            parsed.kind = ReportKind::fullReport;
            parsed.pad = readPad(report, {1, 2, 3, 4, 5, 6, 8});
        } else if (id == 0x31 && size >= bluetoothLength) {
            parsed.kind = ReportKind::fullReport;
            parsed.bluetoothOnly = true;
            parsed.checksum = checkReportCrc(report) ? ReportCheck::good : ReportCheck::bad;
            parsed.pad = readPad(report, {2, 3, 4, 5, 6, 7, 9});
        }
    }
    return parsed;
}

std::vector<uint8_t> motorReport(const MotorReportFormat& format, uint8_t large, uint8_t small)
{
    std::vector<uint8_t> r(bluetoothLength, 0);
    if (format.kind == kindDualShock4 && !format.bluetooth) {
        r[0] = 0x05, r[1] = 0x01, r[4] = small, r[5] = large;
        r.resize(32);
        return r;
    }
    if (format.kind == kindDualShock4) {
        r[0] = 0x11, r[1] = 0xC4, r[3] = 0x01, r[6] = small, r[7] = large;
    } else if (format.kind == kindDualSense) {
        // The Bluetooth report is the USB one moved up two bytes behind its sequence and 0x10.
        const size_t shift = format.bluetooth ? 2 : 0;
        r[0] = format.bluetooth ? 0x31 : 0x02;
        if (format.bluetooth)
            r[1] = uint8_t((format.sequence & 0x0F) << 4), r[2] = 0x10;
        r[1 + shift] = format.newerRumble ? 0x02 : 0x03;
        if (format.newerRumble)
            r[39 + shift] = 0x04;
        r[3 + shift] = small;
        r[4 + shift] = large;
        if (!format.bluetooth) {
            r.resize(48);
            return r;
        }
    } else {
        return {};
    }
    const uint32_t crc = crc32(0xA2, std::span(r).first(74));
    for (int i = 0; i < 4; ++i)
        r[74 + size_t(i)] = uint8_t(crc >> (8 * i));
    return r;
}

} // namespace qv::sony
