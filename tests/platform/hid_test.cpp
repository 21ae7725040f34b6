#include "platform/hid.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace qv::plat {
namespace {

// A game pad's report descriptor: input report 1 of 63 bytes, output report 5 of 31
// bytes, feature report 0x20 of 63 bytes.
std::vector<uint8_t> padDescriptor()
{
    return {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,             // usage page 1, usage 5, application collection
            0x85, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, // report 1: 63 bytes in
            0x85, 0x05, 0x95, 0x1F, 0x91, 0x02,             // report 5: 31 bytes out
            0x85, 0x20, 0x95, 0x3F, 0xB1, 0x02,             // report 0x20: 63 bytes of feature
            0xC0};
}

TEST(HidDescriptorTest, CapsOfDescriptors)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        HidCaps caps;
    };
    std::vector<uint8_t> truncated = padDescriptor();
    truncated.resize(13); // cut inside the input item
    const Case cases[] = {
        {"pad", padDescriptor(), {1, 5, 64, 32, 64}},
        {"no report ids",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x04, 0x95, 0x03, 0x81, 0x02, 0xC0},
         {1, 4, 3, 0, 0}},
        {"pushed and popped",
         {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x10, 0xB4, 0x81, 0x02, 0xC0},
         {1, 5, 3, 0, 0}},
        {"long item skipped",
         {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0},
         {1, 5, 0, 0, 0}},
        {"truncated", truncated, {1, 5, 0, 0, 0}},
        {"empty", {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const HidCaps caps = capsOfDescriptor(c.descriptor);
        EXPECT_EQ(caps.usagePage, c.caps.usagePage) << c.name;
        EXPECT_EQ(caps.usage, c.caps.usage) << c.name;
        EXPECT_EQ(caps.inputLength, c.caps.inputLength) << c.name;
        EXPECT_EQ(caps.outputLength, c.caps.outputLength) << c.name;
        EXPECT_EQ(caps.featureLength, c.caps.featureLength) << c.name;
    }
}

// A real hidraw device made through uhid: a USB DualShock 4's ids with the descriptor above.
class UhidPad {
public:
    bool create(std::string& reason)
    {
        fd_ = open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            reason = std::string("/dev/uhid could not be opened (") + std::strerror(errno) + ")";
            return false;
        }
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(event.u.create2.name), "hid test pad");
        const std::vector<uint8_t> descriptor = padDescriptor();
        std::memcpy(event.u.create2.rd_data, descriptor.data(), descriptor.size());
        event.u.create2.rd_size = uint16_t(descriptor.size());
        event.u.create2.bus = 0x03;
        event.u.create2.vendor = 0x054C;
        event.u.create2.product = 0x09CC;
        if (::write(fd_, &event, sizeof event) != ssize_t(sizeof event)) {
            reason = "uhid refused to make the device";
            return false;
        }
        return true;
    }

    void input(const std::vector<uint8_t>& report)
    {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = uint16_t(report.size());
        std::memcpy(event.u.input2.data, report.data(), report.size());
        ASSERT_EQ(::write(fd_, &event, sizeof event), ssize_t(sizeof event));
    }

    // The next output report the device was sent, skipping uhid's other events.
    std::vector<uint8_t> output()
    {
        for (int i = 0; i < 100; ++i) {
            pollfd waitFor{fd_, POLLIN, 0};
            if (poll(&waitFor, 1, 50) <= 0)
                continue;
            uhid_event event{};
            if (::read(fd_, &event, sizeof event) <= 0)
                break;
            if (event.type == UHID_OUTPUT)
                return {event.u.output.data, event.u.output.data + event.u.output.size};
        }
        return {};
    }

    ~UhidPad()
    {
        if (fd_ >= 0) {
            uhid_event event{};
            event.type = UHID_DESTROY;
            (void)::write(fd_, &event, sizeof event);
            close(fd_);
        }
    }

private:
    int fd_ = -1;
};

TEST(HidLinuxTest, ReadsAndWritesARealHidrawDevice)
{
    UhidPad pad;
    std::string reason;
    if (!pad.create(reason))
        GTEST_SKIP() << "no real hidraw device can be made here: " << reason << "; the fake HID covers the reader";
    std::unique_ptr<Hid> hid = makeLinuxHid();
    std::string path;
    for (int i = 0; i < 200 && path.empty(); ++i) {
        for (const HidListing& listing : hid->list())
            if (listing.vendor == 0x054C && listing.product == 0x09CC)
                path = listing.path;
        if (path.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(path.empty()) << "the uhid device never showed up under /sys/class/hidraw";
    uint32_t error = 0;
    std::unique_ptr<HidDevice> device;
    for (int i = 0; i < 200 && !device; ++i) {
        device = hid->open(path, true, error);
        if (!device)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(device) << "error " << error;
    const HidCaps caps = device->caps();
    EXPECT_EQ(caps.usage, 5);
    EXPECT_EQ(caps.inputLength, 64);

    std::vector<uint8_t> report(64, 0x80);
    report[0] = 0x01;
    pad.input(report);
    std::vector<uint8_t> buffer(64);
    int got = 0;
    for (int i = 0; i < 100 && got == 0; ++i)
        got = device->read(buffer, 50);
    ASSERT_EQ(got, 64);
    EXPECT_EQ(buffer, report);

    const std::vector<uint8_t> motors = {0x05, 0x01, 0, 0, 0x22, 0xAA};
    ASSERT_TRUE(device->write(motors, error));
    EXPECT_EQ(pad.output(), motors);
}

TEST(HidLinuxTest, MissingFoldersListNothing)
{
    const std::unique_ptr<Hid> hid = makeLinuxHid("/nonexistent/hidraw", "/nonexistent");
    EXPECT_TRUE(hid->list().empty());
    uint32_t error = 0;
    EXPECT_FALSE(hid->open("/nonexistent/hidraw0", true, error));
    EXPECT_NE(error, 0u);
}

} // namespace
} // namespace qv::plat
