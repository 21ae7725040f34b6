// HID devices over Linux's hidraw: listed from sysfs (the vendor and product are in the
// HID device's uevent), the report descriptor read through the hidraw ioctls.

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/hid.h"

namespace qv::plat {

namespace {

uint32_t errorOf(int error)
{
    if (error == EACCES || error == EPERM)
        return hidAccessDenied;
    if (error == EBUSY)
        return hidSharingViolation;
    return uint32_t(error);
}

class LinuxHidDevice final : public HidDevice {
public:
    LinuxHidDevice(int fd, HidCaps caps) : fd_(fd), caps_(caps) {}
    ~LinuxHidDevice() override { close(fd_); }

    int read(std::span<uint8_t> buffer, int timeoutMs) override
    {
        pollfd waitFor{fd_, POLLIN, 0};
        const int ready = poll(&waitFor, 1, timeoutMs);
        if (ready < 0)
            return errno == EINTR ? 0 : -1;
        if (ready == 0)
            return 0;
        if (waitFor.revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0)
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        return int(got);
    }

    bool write(std::span<const uint8_t> report, uint32_t& error) override
    {
        const ssize_t put = ::write(fd_, report.data(), report.size());
        if (put == ssize_t(report.size()))
            return true;
        error = put < 0 ? errorOf(errno) : uint32_t(EIO);
        return false;
    }

    bool getFeature(std::span<uint8_t> buffer) override
    {
        return ioctl(fd_, HIDIOCGFEATURE(buffer.size()), buffer.data()) >= 0;
    }

    HidCaps caps() const override { return caps_; }

private:
    int fd_;
    HidCaps caps_;
};

class LinuxHid final : public Hid {
public:
    LinuxHid(std::string sysClass, std::string devices) : sysClass_(std::move(sysClass)), devices_(std::move(devices))
    {}

    std::vector<HidListing> list() override
    {
        std::vector<HidListing> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(sysClass_, error)) {
            std::ifstream uevent(entry.path() / "device" / "uevent");
            std::string line;
            while (std::getline(uevent, line)) {
                unsigned bus = 0, vendor = 0, product = 0;
                if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &vendor, &product) == 3) {
                    found.push_back(
                        {devices_ + "/" + entry.path().filename().string(), uint16_t(vendor), uint16_t(product)});
                    break;
                }
            }
        }
        return found;
    }

    std::unique_ptr<HidDevice> open(const std::string& path, bool writable, uint32_t& error) override
    {
        const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = errorOf(errno);
            return nullptr;
        }
        int size = 0;
        hidraw_report_descriptor descriptor{};
        if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
            error = errorOf(errno);
            close(fd);
            return nullptr;
        }
        descriptor.size = uint32_t(size);
        if (ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
            error = errorOf(errno);
            close(fd);
            return nullptr;
        }
        return std::make_unique<LinuxHidDevice>(fd, capsOfDescriptor({descriptor.value, size_t(size)}));
    }

private:
    std::string sysClass_;
    std::string devices_;
};

} // namespace

std::unique_ptr<Hid> makeLinuxHid(const std::string& sysClassFolder, const std::string& deviceFolder)
{
    return std::make_unique<LinuxHid>(sysClassFolder, deviceFolder);
}

} // namespace qv::plat
