#include "platform/hid_fake.h"

#include <algorithm>
#include <chrono>

namespace qv::plat {

class FakeHidDevice final : public HidDevice {
public:
    FakeHidDevice(FakeHid& hid, std::string path, HidCaps caps) : hid_(hid), path_(std::move(path)), caps_(caps) {}

    int read(std::span<uint8_t> buffer, int timeoutMs) override
    {
        std::unique_lock held(hid_.lock_);
        FakeHid::Device& device = hid_.devices_[path_];
        hid_.fed_.wait_for(held, std::chrono::milliseconds(timeoutMs),
                           [&] { return device.gone || !device.reports.empty(); });
        if (device.gone)
            return -1;
        if (device.reports.empty())
            return 0;
        const std::vector<uint8_t> report = std::move(device.reports.front());
        device.reports.pop_front();
        const size_t count = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), count, buffer.begin());
        return int(count);
    }

    bool write(std::span<const uint8_t> report, uint32_t& error) override
    {
        std::lock_guard held(hid_.lock_);
        FakeHid::Device& device = hid_.devices_[path_];
        if (device.gone || device.writeError) {
            error = device.gone ? 1167 : device.writeError;
            return false;
        }
        device.written.emplace_back(report.begin(), report.end());
        return true;
    }

    bool getFeature(std::span<uint8_t> buffer) override
    {
        std::lock_guard held(hid_.lock_);
        const FakeHid::Device& device = hid_.devices_[path_];
        if (device.gone || device.feature.empty())
            return false;
        std::fill(buffer.begin(), buffer.end(), 0);
        std::copy_n(device.feature.begin(), std::min(device.feature.size(), buffer.size()), buffer.begin());
        return true;
    }

    HidCaps caps() const override { return caps_; }

private:
    FakeHid& hid_;
    std::string path_;
    HidCaps caps_;
};

void FakeHid::add(Device device)
{
    std::lock_guard held(lock_);
    const std::string path = device.listing.path;
    order_.erase(std::remove(order_.begin(), order_.end(), path), order_.end());
    order_.push_back(path);
    devices_[path] = std::move(device);
}

void FakeHid::remove(const std::string& path)
{
    std::lock_guard held(lock_);
    devices_[path].gone = true;
    order_.erase(std::remove(order_.begin(), order_.end(), path), order_.end());
    fed_.notify_all();
}

void FakeHid::feed(const std::string& path, std::vector<uint8_t> report)
{
    std::lock_guard held(lock_);
    devices_[path].reports.push_back(std::move(report));
    fed_.notify_all();
}

FakeHid::Device FakeHid::device(const std::string& path)
{
    std::lock_guard held(lock_);
    return devices_[path];
}

std::vector<HidListing> FakeHid::list()
{
    std::lock_guard held(lock_);
    std::vector<HidListing> listed;
    for (const std::string& path : order_)
        listed.push_back(devices_[path].listing);
    return listed;
}

std::unique_ptr<HidDevice> FakeHid::open(const std::string& path, bool writable, uint32_t& error)
{
    std::lock_guard held(lock_);
    const auto found = devices_.find(path);
    if (found == devices_.end() || found->second.gone) {
        error = 2;
        return nullptr;
    }
    Device& device = found->second;
    if (device.openError || (writable && device.readOnly)) {
        error = device.openError ? device.openError : hidAccessDenied;
        return nullptr;
    }
    ++device.opens;
    return std::make_unique<FakeHidDevice>(*this, path, device.caps);
}

} // namespace qv::plat
