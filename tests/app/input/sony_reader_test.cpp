#include "app/input/sony_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/input/pad_bits.h"
#include "platform/hid_fake.h"

namespace qv::sony {
namespace {

constexpr uint16_t sony = 0x054C;

plat::FakeHid::Device fakeDevice(const std::string& path, uint16_t product, uint16_t inputLength, uint16_t outputLength)
{
    plat::FakeHid::Device device;
    device.listing = {path, sony, product};
    device.caps = {1, 5, inputLength, outputLength, 64};
    return device;
}

std::vector<uint8_t> bluetoothDualSense(uint8_t leftX, uint16_t buttonsByte, bool damaged = false)
{
    std::vector<uint8_t> report(78, 0);
    report[0] = 0x31;
    for (size_t i = 2; i <= 5; ++i)
        report[i] = 0x80;
    report[2] = leftX;
    report[9] = uint8_t(buttonsByte);
    const uint32_t crc = crc32(0xA1, std::span<const uint8_t>(report).first(74)) ^ (damaged ? 0x100u : 0u);
    for (size_t i = 0; i < 4; ++i)
        report[74 + i] = uint8_t(crc >> (8 * i));
    return report;
}

std::vector<uint8_t> usbDualShock4(uint8_t buttonsByte)
{
    std::vector<uint8_t> report(64, 0x80);
    report[0] = 0x01;
    report[5] = buttonsByte;
    report[6] = report[7] = report[8] = report[9] = 0;
    return report;
}

class SonyReaderTest : public ::testing::Test {
protected:
    void SetUp() override { reader.timings = {20, 20, 20, 10}; }

    void start()
    {
        reader.start(
            [this] { return listCandidates(hid); },
            [this](const Candidate& c, Device& d, std::string& reason) { return openCandidate(hid, c, d, reason); });
    }

    // Waits for the reader to reach a state; the test fails when it never does.
    template <class Predicate>
    SharedState waitFor(Predicate done)
    {
        for (int i = 0; i < 5000; ++i) {
            const SharedState state = reader.snapshot();
            if (done(state))
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the reader never reached the state waited for";
        return reader.snapshot();
    }

    std::vector<std::vector<uint8_t>> waitForWrites(const std::string& path, size_t count)
    {
        for (int i = 0; i < 5000; ++i) {
            const auto written = hid.device(path).written;
            if (written.size() >= count)
                return written;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "fewer than " << count << " reports were written";
        return hid.device(path).written;
    }

    plat::FakeHid hid;
    Reader reader;
};

TEST_F(SonyReaderTest, BluetoothPadStreamsReportsAndRunsItsMotors)
{
    hid.add(fakeDevice("/dev/hidraw7", 0x0CE6, 78, 78));
    start();
    for (int i = 0; i < 4; ++i)
        hid.feed("/dev/hidraw7", bluetoothDualSense(0x10, 0x24));
    SharedState state = waitFor([](const SharedState& s) { return s.reportsRead == 4; });
    EXPECT_TRUE(state.present);
    EXPECT_TRUE(state.bluetooth);
    EXPECT_EQ(state.transportReason, "by its reports' size");
    EXPECT_EQ(state.lastReport, ReportKind::fullReport);
    EXPECT_EQ(state.pad.leftX, 0x10);
    EXPECT_EQ(state.pad.buttons, padCross | padDown);

    // After four good reports the score stays at 3 or more past a damaged one, which is
    // dropped and counted; the pad keeps its state.
    hid.feed("/dev/hidraw7", bluetoothDualSense(0xF0, 0x08, true));
    hid.feed("/dev/hidraw7", bluetoothDualSense(0x20, 0x08));
    state = waitFor([](const SharedState& s) { return s.reportsRead == 5; });
    EXPECT_EQ(state.reportsDropped, 1u);
    EXPECT_EQ(state.pad.leftX, 0x20);

    // No feature answer: the firmware is not read, so the newer rumble; the sequence counts up.
    ASSERT_TRUE(reader.requestMotors(200, 1));
    waitForWrites("/dev/hidraw7", 1);
    ASSERT_TRUE(reader.requestMotors(200, 0));
    const auto written = waitForWrites("/dev/hidraw7", 2);
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& report = written[i];
        ASSERT_EQ(report.size(), 78u);
        EXPECT_EQ(report[0], 0x31);
        EXPECT_EQ(report[1], uint8_t(i * 0x10));
        EXPECT_EQ(report[2], 0x10);
        EXPECT_EQ(report[3], 0x02);
        EXPECT_EQ(report[41], 0x04);
        EXPECT_EQ(report[5], i == 0 ? 1 : 0);
        EXPECT_EQ(report[6], 200);
        const uint32_t crc = crc32(0xA2, std::span<const uint8_t>(report).first(74));
        EXPECT_EQ(report[74] | report[75] << 8 | report[76] << 16 | uint32_t(report[77]) << 24, crc);
    }
    state = waitFor([](const SharedState& s) { return s.motorWrites == 2; });
    EXPECT_EQ(state.lastLarge, 200);
    EXPECT_FALSE(state.firmwareRead);
    EXPECT_TRUE(state.newerRumble);

    // Stopping while the motors run stops them.
    reader.stop();
    const auto last = hid.device("/dev/hidraw7").written;
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last.back()[5], 0);
    EXPECT_EQ(last.back()[6], 0);
    EXPECT_FALSE(reader.snapshot().lookedFor);
}

TEST_F(SonyReaderTest, PadThatNeverSendsAGoodChecksumIsReadAllTheSame)
{
    hid.add(fakeDevice("/dev/hidraw1", 0x0CE6, 78, 78));
    start();
    for (int i = 0; i < 5; ++i)
        hid.feed("/dev/hidraw1", bluetoothDualSense(uint8_t(0x30 + i), 0x08, true));
    const SharedState state = waitFor([](const SharedState& s) { return s.reportsRead == 5; });
    EXPECT_EQ(state.reportsDropped, 0u);
    EXPECT_EQ(state.pad.leftX, 0x34);
}

TEST_F(SonyReaderTest, UnpluggedPadIsClosedAndFoundAgain)
{
    hid.add(fakeDevice("/dev/hidraw2", 0x09CC, 64, 32));
    start();
    hid.feed("/dev/hidraw2", usbDualShock4(0x24));
    waitFor([](const SharedState& s) { return s.present; });
    hid.remove("/dev/hidraw2");
    SharedState state = waitFor([](const SharedState& s) { return !s.open; });
    EXPECT_FALSE(state.present);
    EXPECT_EQ(state.pad, PadReading{});

    hid.add(fakeDevice("/dev/hidraw2", 0x09CC, 64, 32));
    hid.feed("/dev/hidraw2", usbDualShock4(0x44));
    state = waitFor([](const SharedState& s) { return s.present; });
    EXPECT_EQ(state.pad.buttons, padCircle | padDown);
    EXPECT_FALSE(state.bluetooth);
}

TEST_F(SonyReaderTest, AdapterWithoutPadIsPassedOver)
{
    reader.timings.noPadPatienceMs = 200;
    hid.add(fakeDevice("/dev/hidraw3", 0x0BA0, 64, 32));
    std::vector<uint8_t> nothingPaired(64, 0);
    nothingPaired[0] = 0x01;
    nothingPaired[31] = 0x04;
    hid.feed("/dev/hidraw3", nothingPaired);
    start();
    SharedState state = waitFor([](const SharedState& s) { return s.reportsRead == 1; });
    EXPECT_TRUE(state.adapter);
    EXPECT_FALSE(state.present);
    EXPECT_EQ(state.lastReport, ReportKind::noPad);

    hid.add(fakeDevice("/dev/hidraw4", 0x05C4, 64, 32));
    hid.feed("/dev/hidraw4", usbDualShock4(0x88));
    state = waitFor([](const SharedState& s) { return s.present; });
    EXPECT_FALSE(state.adapter);
    EXPECT_EQ(state.pad.buttons, padTriangle);
    EXPECT_GE(state.passedOver, 1u);
    EXPECT_EQ(reader.status(), "");
}

TEST_F(SonyReaderTest, ReadOnlyPadIsReadWithoutMotors)
{
    plat::FakeHid::Device device = fakeDevice("/dev/hidraw5", 0x09CC, 64, 32);
    device.readOnly = true;
    hid.add(device);
    start();
    hid.feed("/dev/hidraw5", usbDualShock4(0x24));
    const SharedState state = waitFor([](const SharedState& s) { return s.present; });
    EXPECT_FALSE(state.writable);
    EXPECT_EQ(state.pad.buttons, padCross | padDown);
    EXPECT_EQ(reader.status(), "opened for reading only, so its motors stay still");
    ASSERT_TRUE(reader.requestMotors(255, 1));
    hid.feed("/dev/hidraw5", usbDualShock4(0x08));
    waitFor([](const SharedState& s) { return s.reportsRead == 2; });
    reader.stop();
    EXPECT_TRUE(hid.device("/dev/hidraw5").written.empty());
}

TEST_F(SonyReaderTest, DeviceHeldByAnotherProgramIsReported)
{
    plat::FakeHid::Device device = fakeDevice("/dev/hidraw6", 0x0CE6, 64, 48);
    device.openError = plat::hidAccessDenied;
    hid.add(device);
    start();
    waitFor([](const SharedState& s) { return s.statusChanges == 1; });
    EXPECT_EQ(reader.status(), "a DualSense is there and could not be opened: error 5 (another program holds it)");
}

TEST_F(SonyReaderTest, DualSenseFirmwareChoosesItsRumble)
{
    struct Case {
        const char* name;
        uint16_t product;
        std::vector<uint8_t> feature;
        uint8_t byte1, byte39;
    };
    std::vector<uint8_t> older(64, 0), newer(64, 0), otherId(64, 0);
    older[0] = newer[0] = 0x20;
    older[44] = 0x14, older[45] = 0x02;
    newer[44] = 0x15, newer[45] = 0x02;
    otherId[0] = 0x21;
    const Case cases[] = {
        {"0x0214", 0x0CE6, older, 0x03, 0x00},
        {"0x0215", 0x0CE6, newer, 0x02, 0x04},
        {"not read", 0x0CE6, otherId, 0x02, 0x04},
        {"edge", 0x0DF2, older, 0x02, 0x04},
    };
    for (const Case& c : cases) {
        plat::FakeHid fresh;
        plat::FakeHid::Device device = fakeDevice("/dev/hidraw8", c.product, 64, 48);
        device.feature = c.feature;
        fresh.add(device);
        Reader one;
        Device open;
        std::string reason;
        ASSERT_TRUE(openCandidate(fresh, listCandidates(fresh).at(0), open, reason)) << c.name;
        ASSERT_TRUE(one.writeMotors(open, 9, 1)) << c.name;
        const auto written = fresh.device("/dev/hidraw8").written;
        ASSERT_EQ(written.size(), 1u) << c.name;
        ASSERT_EQ(written[0].size(), 48u) << c.name;
        EXPECT_EQ(written[0][1], c.byte1) << c.name;
        EXPECT_EQ(written[0][39], c.byte39) << c.name;
        EXPECT_EQ(written[0][3], 1) << c.name;
        EXPECT_EQ(written[0][4], 9) << c.name;
    }
}

TEST_F(SonyReaderTest, FailedMotorWriteIsReported)
{
    plat::FakeHid::Device device = fakeDevice("/dev/hidraw9", 0x09CC, 64, 32);
    device.writeError = 31;
    hid.add(device);
    Device open;
    std::string reason;
    ASSERT_TRUE(openCandidate(hid, listCandidates(hid).at(0), open, reason));
    EXPECT_FALSE(reader.writeMotors(open, 255, 0));
    EXPECT_EQ(reader.status(), "its motors could not be written: error 31");
    EXPECT_EQ(reader.snapshot().motorWritesFailed, 1u);
}

TEST(SonyDevicesTest, OrderPutsPassedOverDevicesLastOldestFirst)
{
    const std::vector<Candidate> candidates = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
    const std::map<std::string, uint64_t> passedOver = {{"a", 30}, {"c", 10}, {"e", 10}};
    EXPECT_EQ(orderCandidates(candidates, passedOver, ""), (std::vector<size_t>{1, 3, 2, 4, 0}));
    EXPECT_EQ(orderCandidates(candidates, passedOver, "c"), (std::vector<size_t>{1, 3, 4, 0}));
}

TEST(SonyDevicesTest, TransportAndNamesOfCandidates)
{
    struct Case {
        std::string path;
        uint16_t product;
        uint16_t inputLength;
        std::string name;
        bool bluetooth;
        std::string reason;
    } const cases[] = {
        {"\\\\?\\HID#{00001124-0000-1000-8000-00805F9B34FB}_VID&0002054C_PID&09CC", 0x09CC, 64, "DualShock 4", true,
         "its path is the Bluetooth HID service's"},
        {"\\\\?\\HID#VID_054C&PID_0CE6&MI_03", 0x0CE6, 547, "DualSense", false, "its path names its USB ids"},
        {"/dev/hidraw0", 0x0BA0, 64, "DualShock 4 (wireless adapter)", false, "by its reports' size"},
        {"/dev/hidraw1", 0x0DF2, 78, "DualSense Edge", true, "by its reports' size"},
    };
    for (const Case& c : cases) {
        plat::FakeHid hid;
        hid.add(fakeDevice(c.path, c.product, c.inputLength, 32));
        plat::FakeHid::Device other = fakeDevice("/dev/other", 0x1234, 64, 32);
        hid.add(other);
        const std::vector<Candidate> listed = listCandidates(hid);
        ASSERT_EQ(listed.size(), 1u) << c.path;
        Device device;
        std::string reason;
        ASSERT_TRUE(openCandidate(hid, listed[0], device, reason)) << c.path;
        EXPECT_EQ(padName(device.kind, device.adapter, device.edge), c.name);
        EXPECT_EQ(device.bluetooth, c.bluetooth) << c.path;
        EXPECT_EQ(device.transportReason, c.reason) << c.path;
        EXPECT_TRUE(device.writable);
    }
}

TEST(SonyDevicesTest, DeviceThatIsNoPadIsSkippedSilently)
{
    plat::FakeHid hid;
    plat::FakeHid::Device device = fakeDevice("/dev/hidraw0", 0x05C4, 64, 32);
    device.caps.usage = 6; // a keyboard collection
    hid.add(device);
    Device open;
    std::string reason;
    EXPECT_FALSE(openCandidate(hid, listCandidates(hid).at(0), open, reason));
    EXPECT_TRUE(reason.empty());
}

} // namespace
} // namespace qv::sony
