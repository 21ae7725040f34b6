#include "app/input/sony_reader.h"

#include <algorithm>

#include "platform/clock.h"

namespace qv::sony {

namespace {

int64_t nowMs()
{
    return plat::monotonicNs() / 1'000'000;
}

// The longest a read waits before the loop looks again at the stop event and the motor
// request: short, so a new request reaches the pad within a frame.
constexpr int readSliceMs = 8;

constexpr size_t firmwareReport = 0x20;
constexpr uint16_t firmwareNewerRumble = 0x0215;

} // namespace

void Reader::start(ListFunction list, OpenFunction open)
{
    if (running())
        return;
    stop_.reset();
    list_ = std::move(list);
    open_ = std::move(open);
    passedOver_.clear();
    {
        std::lock_guard held(lock_);
        shared_ = SharedState{};
        shared_.lookedFor = true;
        status_.clear();
        requestLarge_ = requestSmall_ = 0;
    }
    thread_ = std::thread([this] { run(); });
}

void Reader::stop()
{
    if (!running())
        return;
    stop_.set();
    thread_.join();
    std::lock_guard held(lock_);
    shared_.lookedFor = shared_.open = shared_.present = false;
    shared_.pad = PadReading{};
}

SharedState Reader::snapshot()
{
    std::lock_guard held(lock_);
    return shared_;
}

std::string Reader::status()
{
    std::lock_guard held(lock_);
    return status_;
}

void Reader::setStatus(const std::string& text)
{
    std::lock_guard held(lock_);
    if (text != status_) {
        status_ = text;
        ++shared_.statusChanges;
    }
}

bool Reader::requestMotors(uint8_t large, uint8_t small)
{
    std::lock_guard held(lock_);
    if (large == requestLarge_ && small == requestSmall_)
        return false;
    requestLarge_ = large;
    requestSmall_ = small;
    return true;
}

void Reader::run()
{
    std::string justPassedOver;
    for (;;) {
        Device device;
        if (!openNext(device, justPassedOver)) {
            justPassedOver.clear();
            if (stop_.wait(int64_t(timings.searchIntervalMs) * 1'000'000))
                return;
            continue;
        }
        const Served result = serve(device);
        device.handle.reset();
        {
            std::lock_guard held(lock_);
            shared_.open = shared_.present = false;
            shared_.pad = PadReading{};
            shared_.lastReport = ReportKind::nothing;
        }
        if (result == Served::stopped)
            return;
        if (result == Served::noPad) {
            passedOver_[device.path] = uint64_t(nowMs());
            justPassedOver = device.path;
            continue;
        }
        justPassedOver.clear();
        if (stop_.wait(int64_t(timings.searchIntervalMs) * 1'000'000))
            return;
    }
}

bool Reader::openNext(Device& device, const std::string& justPassedOver)
{
    const std::vector<Candidate> candidates = list_ ? list_() : std::vector<Candidate>{};
    std::erase_if(passedOver_, [&](const auto& entry) {
        return std::none_of(candidates.begin(), candidates.end(),
                            [&](const Candidate& c) { return c.path == entry.first; });
    });
    for (size_t index : orderCandidates(candidates, passedOver_, justPassedOver)) {
        std::string reason;
        if (open_(candidates[index], device, reason))
            return true;
        if (!reason.empty())
            setStatus(reason);
    }
    return false;
}

Reader::Served Reader::serve(Device& device)
{
    {
        std::lock_guard held(lock_);
        shared_.open = true;
        shared_.present = false;
        shared_.kind = device.kind;
        shared_.adapter = device.adapter;
        shared_.edge = device.edge;
        shared_.bluetooth = device.bluetooth;
        shared_.transportReason = device.transportReason;
        shared_.writable = device.writable;
        shared_.lastReport = ReportKind::nothing;
        shared_.reportsRead = 0;
        shared_.reportsDropped = 0;
        shared_.motorWrites = shared_.motorWritesFailed = 0;
        shared_.lastLarge = shared_.lastSmall = 0;
        shared_.firmwareRead = false;
        shared_.firmwareVersion = 0;
        shared_.newerRumble = false;
    }
    sequence_ = 0;
    firmwareAsked_ = firmwareRead_ = false;
    firmwareVersion_ = 0;
    checksumScore_ = 0;
    const int64_t opened = nowMs();
    timing_ = Timing{opened, opened, opened};

    std::vector<uint8_t> buffer(std::max<size_t>(device.inputLength, 10));
    const int slice = int(std::min<uint32_t>(timings.waitSliceMs, readSliceMs));
    Served result = Served::gone;
    for (;;) {
        if (stop_.wait(0)) {
            result = Served::stopped;
            break;
        }
        if (device.writable) {
            uint8_t large, small;
            {
                std::lock_guard held(lock_);
                large = requestLarge_;
                small = requestSmall_;
            }
            if ((large != timing_.ackedLarge || small != timing_.ackedSmall) && nowMs() >= timing_.nextWriteMs)
                (void)writeMotors(device, large, small);
        }
        const int64_t now = nowMs();
        if (now - timing_.lastPadMs >= int64_t(timings.noPadPatienceMs) && now >= timing_.nextCheckMs) {
            timing_.nextCheckMs = now + timings.searchIntervalMs;
            const std::vector<Candidate> listed = list_ ? list_() : std::vector<Candidate>{};
            if (std::any_of(listed.begin(), listed.end(), [&](const Candidate& c) { return c.path != device.path; })) {
                setStatus("a PlayStation device sent no pad, so another was tried");
                {
                    std::lock_guard held(lock_);
                    ++shared_.passedOver;
                }
                result = Served::noPad;
                break;
            }
        }
        const int got = device.handle->read(buffer, slice);
        if (got < 0) {
            result = Served::gone;
            break;
        }
        if (got > 0)
            takeReport(device, std::span<const uint8_t>(buffer).first(size_t(got)));
    }
    if (result != Served::gone && device.writable && (timing_.ackedLarge || timing_.ackedSmall))
        (void)writeMotors(device, 0, 0);
    return result;
}

void Reader::takeReport(Device& device, std::span<const uint8_t> report)
{
    const ParsedReport parsed = parseReport(device.kind, device.adapter, device.bluetooth, report);
    if (parsed.kind == ReportKind::nothing)
        return;
    if (parsed.bluetoothOnly && !device.bluetooth) {
        device.bluetooth = true;
        device.transportReason = "it sent a report only Bluetooth carries";
    }
    bool arrived = false;
    {
        std::lock_guard held(lock_);
        shared_.bluetooth = device.bluetooth;
        shared_.transportReason = device.transportReason;
        if (parsed.checksum > 0) {
            checksumScore_ = std::min(checksumScore_ + 1, 100);
        } else if (parsed.checksum < 0) {
            if (checksumScore_ > 0)
                --checksumScore_;
            if (checksumScore_ >= 3) {
                ++shared_.reportsDropped;
                return;
            }
        }
        ++shared_.reportsRead;
        shared_.lastReport = parsed.kind;
        if (parsed.kind == ReportKind::noPad) {
            shared_.present = false;
            shared_.pad = PadReading{};
        } else {
            arrived = !shared_.present;
            shared_.present = true;
            shared_.pad = parsed.pad;
            timing_.lastPadMs = nowMs();
        }
    }
    if (arrived)
        setStatus(device.writable ? "" : "opened for reading only, so its motors stay still");
}

bool Reader::writeMotors(Device& device, uint8_t large, uint8_t small)
{
    if (device.kind == kindDualSense && !firmwareAsked_)
        readFirmware(device);
    const bool newer = device.edge || !firmwareRead_ || firmwareVersion_ >= firmwareNewerRumble;
    std::vector<uint8_t> report = motorReport({device.kind, device.bluetooth, newer, sequence_}, large, small);
    if (report.empty())
        return false;
    if (device.kind == kindDualSense && device.bluetooth)
        sequence_ = uint8_t((sequence_ + 1) % 16);
    const size_t length = device.outputLength ? device.outputLength : report.size();
    report.resize(length, 0);
    {
        std::lock_guard held(lock_);
        shared_.firmwareRead = firmwareRead_;
        shared_.firmwareVersion = firmwareVersion_;
        shared_.newerRumble = newer;
    }
    timing_.inFlightLarge = large;
    timing_.inFlightSmall = small;
    // hidraw writes complete before they return, so the write is done here.
    uint32_t error = 0;
    const bool written = device.handle->write(report, error);
    writeDone(written, error);
    return written;
}

void Reader::writeDone(bool succeeded, uint32_t error)
{
    if (succeeded) {
        timing_.ackedLarge = timing_.inFlightLarge;
        timing_.ackedSmall = timing_.inFlightSmall;
    } else {
        timing_.nextWriteMs = nowMs() + timings.writeHoldOffMs;
    }
    {
        std::lock_guard held(lock_);
        if (succeeded) {
            ++shared_.motorWrites;
            shared_.lastLarge = timing_.inFlightLarge;
            shared_.lastSmall = timing_.inFlightSmall;
        } else {
            ++shared_.motorWritesFailed;
        }
    }
    if (!succeeded)
        setStatus("its motors could not be written: error " + std::to_string(error));
}

void Reader::readFirmware(Device& device)
{
    firmwareAsked_ = true;
    if (device.edge)
        return;
    std::vector<uint8_t> buffer(std::max<size_t>(device.featureLength, 64), 0);
    buffer[0] = uint8_t(firmwareReport);
    if (device.handle->getFeature(buffer) && buffer[0] == firmwareReport) {
        firmwareRead_ = true;
        firmwareVersion_ = uint16_t(buffer[44] | buffer[45] << 8);
    }
}

} // namespace qv::sony
