#include "app/input/sony_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "app/input/pad_bits.h"

namespace qv::sony {
namespace {

// A report of the given id and size with bytes set at offsets.
std::vector<uint8_t> makeReport(uint8_t id, size_t size, std::initializer_list<std::pair<size_t, uint8_t>> bytes)
{
    std::vector<uint8_t> report(size, 0);
    report[0] = id;
    for (const auto& [at, value] : bytes)
        report[at] = value;
    return report;
}

// Stores the input report CRC in the last four bytes; damaged flips one of them.
std::vector<uint8_t> sealed(std::vector<uint8_t> report, bool damaged = false)
{
    const size_t body = report.size() - 4;
    const uint32_t crc = crc32(0xA1, std::span<const uint8_t>(report).first(body)) ^ (damaged ? 1u : 0u);
    for (size_t i = 0; i < 4; ++i)
        report[body + i] = uint8_t(crc >> (8 * i));
    return report;
}

TEST(SonyReportsTest, CrcIsTheStandardCrc32)
{
    const std::string rest = "23456789";
    EXPECT_EQ(crc32('1', {reinterpret_cast<const uint8_t*>(rest.data()), rest.size()}), 0xCBF43926u);
    EXPECT_TRUE(checkReportCrc(sealed(makeReport(0x31, 78, {{5, 9}}))));
    EXPECT_FALSE(checkReportCrc(sealed(makeReport(0x31, 78, {{5, 9}}), true)));
    EXPECT_FALSE(checkReportCrc(std::vector<uint8_t>{1, 2, 3}));
}

TEST(SonyReportsTest, ButtonsOfReport)
{
    struct Case {
        uint8_t b0, b1, b2;
        uint16_t buttons;
    } const cases[] = {
        {0x00, 0, 0, padUp},
        {0x01, 0, 0, padUp | padRight},
        {0x03, 0, 0, padDown | padRight},
        {0x05, 0, 0, padDown | padLeft},
        {0x07, 0, 0, padUp | padLeft},
        {0x08, 0, 0, 0},
        {0x0F, 0, 0, 0},
        {0xF8, 0, 0, padSquare | padCross | padCircle | padTriangle},
        {0x08, 0x01 | 0x02, 0, padL1 | padR1},
        {0x08, 0x0C, 0, 0}, // the trigger buttons come from the trigger bytes
        {0x08, 0x10, 0, padSelect},
        {0x08, 0x20 | 0x40 | 0x80, 0, padStart | padL3 | padR3},
        {0x08, 0, 0x02, padSelect}, // the touch pad's click
        {0x08, 0, 0x01, 0},         // the PS button
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonsOfReport(c.b0, c.b1, c.b2), c.buttons) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
}

TEST(SonyReportsTest, ParseReportLayouts)
{
    struct Case {
        const char* name;
        uint8_t kind;
        bool adapter, bluetooth;
        std::vector<uint8_t> report;
        ReportKind result;
        bool bluetoothOnly;
        ReportCheck checksum;
        PadReading pad;
    };
    const PadReading neutral;
    const PadReading zeroed{0, 0, 0, 0, 0, 0, 0}; // a pad report of zero bytes, no button held
    const PadReading sample{padCross | padL1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const Case cases[] = {
        {"too short", kindDualShock4, false, false, makeReport(0x01, 9, {}), ReportKind::nothing, false,
         ReportCheck::untested, neutral},
        {"ds4 usb", kindDualShock4, false, false,
         makeReport(0x01, 64, {{1, 0x11}, {2, 0x22}, {3, 0x33}, {4, 0x44}, {5, 0x28}, {6, 0x01}, {8, 0x55}, {9, 0x66}}),
         ReportKind::fullReport, false, ReportCheck::untested, sample},
        {"ds4 bluetooth short", kindDualShock4, false, true,
         makeReport(0x01, 10, {{1, 0x11}, {2, 0x22}, {3, 0x33}, {4, 0x44}, {5, 0x28}, {6, 0x01}, {8, 0x55}, {9, 0x66}}),
         ReportKind::shortReport, false, ReportCheck::untested, sample},
        {"ds4 adapter without pad", kindDualShock4, true, false, makeReport(0x01, 64, {{31, 0x04}}), ReportKind::noPad,
         false, ReportCheck::untested, neutral},
        {"ds4 adapter short", kindDualShock4, true, false, makeReport(0x01, 63, {}), ReportKind::noPad, false,
         ReportCheck::untested, neutral},
        {"ds4 adapter with pad", kindDualShock4, true, false, makeReport(0x01, 64, {{5, 0x08}}), ReportKind::fullReport,
         false, ReportCheck::untested, zeroed},
        {"ds4 0x11", kindDualShock4, false, false,
         sealed(makeReport(
             0x11, 78,
             {{1, 0x80}, {3, 0x11}, {4, 0x22}, {5, 0x33}, {6, 0x44}, {7, 0x28}, {8, 0x01}, {10, 0x55}, {11, 0x66}})),
         ReportKind::fullReport, true, ReportCheck::good, sample},
        {"ds4 0x11 damaged", kindDualShock4, false, true, sealed(makeReport(0x11, 78, {{1, 0x80}, {7, 0x08}}), true),
         ReportKind::fullReport, true, ReportCheck::bad, zeroed},
        {"ds4 0x12 untested", kindDualShock4, false, true, makeReport(0x12, 78, {{1, 0x80}, {7, 0x08}}),
         ReportKind::fullReport, true, ReportCheck::untested, zeroed},
        {"ds4 0x11 without its flag", kindDualShock4, false, true, sealed(makeReport(0x11, 78, {})),
         ReportKind::nothing, false, ReportCheck::untested, neutral},
        {"ds4 0x11 short", kindDualShock4, false, true, makeReport(0x11, 77, {{1, 0x80}}), ReportKind::nothing, false,
         ReportCheck::untested, neutral},
        {"ds4 0x1a", kindDualShock4, false, true, makeReport(0x1A, 78, {{1, 0x80}}), ReportKind::nothing, false,
         ReportCheck::untested, neutral},
        {"dualsense bluetooth short", kindDualSense, false, true,
         makeReport(0x01, 10, {{1, 0x11}, {2, 0x22}, {3, 0x33}, {4, 0x44}, {5, 0x28}, {6, 0x01}, {8, 0x55}, {9, 0x66}}),
         ReportKind::shortReport, false, ReportCheck::untested, sample},
        {"dualsense usb", kindDualSense, false, false,
         makeReport(0x01, 64, {{1, 0x11}, {2, 0x22}, {3, 0x33}, {4, 0x44}, {5, 0x55}, {6, 0x66}, {8, 0x28}, {9, 0x01}}),
         ReportKind::fullReport, false, ReportCheck::untested, sample},
        {"dualsense usb short", kindDualSense, false, false, makeReport(0x01, 63, {}), ReportKind::nothing, false,
         ReportCheck::untested, neutral},
        {"dualsense 0x31", kindDualSense, false, false,
         sealed(makeReport(0x31, 78,
                           {{2, 0x11}, {3, 0x22}, {4, 0x33}, {5, 0x44}, {6, 0x55}, {7, 0x66}, {9, 0x28}, {10, 0x01}})),
         ReportKind::fullReport, true, ReportCheck::good, sample},
        {"dualsense 0x31 damaged", kindDualSense, false, true, sealed(makeReport(0x31, 78, {{9, 0x08}}), true),
         ReportKind::fullReport, true, ReportCheck::bad, zeroed},
        {"other kind", 3, false, false, makeReport(0x01, 64, {}), ReportKind::nothing, false, ReportCheck::untested,
         neutral},
    };
    for (const Case& c : cases) {
        const ParsedReport parsed = parseReport(c.kind, c.adapter, c.bluetooth, c.report);
        EXPECT_EQ(parsed.kind, c.result) << c.name;
        EXPECT_EQ(parsed.bluetoothOnly, c.bluetoothOnly) << c.name;
        EXPECT_EQ(parsed.checksum, c.checksum) << c.name;
        EXPECT_EQ(parsed.pad, c.pad) << c.name;
    }
}

TEST(SonyReportsTest, MotorReportsAreByteExact)
{
    struct Case {
        const char* name;
        MotorReportFormat format;
        size_t length;
        std::vector<std::pair<size_t, uint8_t>> bytes; // every byte not listed is 0
        bool checksum;
    } const cases[] = {
        {"ds4 usb", {kindDualShock4, false, true, 0}, 32, {{0, 0x05}, {1, 0x01}, {4, 0x22}, {5, 0xAA}}, false},
        {"ds4 bluetooth",
         {kindDualShock4, true, true, 5},
         78,
         {{0, 0x11}, {1, 0xC4}, {3, 0x01}, {6, 0x22}, {7, 0xAA}},
         true},
        {"dualsense usb newer",
         {kindDualSense, false, true, 0},
         48,
         {{0, 0x02}, {1, 0x02}, {3, 0x22}, {4, 0xAA}, {39, 0x04}},
         false},
        {"dualsense usb first",
         {kindDualSense, false, false, 0},
         48,
         {{0, 0x02}, {1, 0x03}, {3, 0x22}, {4, 0xAA}},
         false},
        {"dualsense bluetooth newer",
         {kindDualSense, true, true, 15},
         78,
         {{0, 0x31}, {1, 0xF0}, {2, 0x10}, {3, 0x02}, {5, 0x22}, {6, 0xAA}, {41, 0x04}},
         true},
        {"dualsense bluetooth first",
         {kindDualSense, true, false, 1},
         78,
         {{0, 0x31}, {1, 0x10}, {2, 0x10}, {3, 0x03}, {5, 0x22}, {6, 0xAA}},
         true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> report = motorReport(c.format, 0xAA, 0x22);
        ASSERT_EQ(report.size(), c.length) << c.name;
        std::vector<uint8_t> expected(c.length, 0);
        for (const auto& [at, value] : c.bytes)
            expected[at] = value;
        if (c.checksum) {
            const uint32_t crc = crc32(0xA2, std::span<const uint8_t>(expected).first(74));
            for (size_t i = 0; i < 4; ++i)
                expected[74 + i] = uint8_t(crc >> (8 * i));
        }
        EXPECT_EQ(report, expected) << c.name;
    }
    EXPECT_TRUE(motorReport({3, false, true, 0}, 1, 1).empty());
}

} // namespace
} // namespace qv::sony
