#pragma once

// The run's performance record: what each frame and present took and what the display did
// with them, one line of text each. The newest 160,000 lines stay in memory for the whole
// run; while a file is open each line is also written to it. Lines come from the main
// thread and the pictures' thread, so every line goes through one lock.

#include "app/pacing/pace_record.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class PerfRecord : public PaceRecord {
public:
    static constexpr size_t keptLimit = 160000;

    PerfRecord() = default;
    PerfRecord(const PerfRecord&) = delete;
    PerfRecord& operator=(const PerfRecord&) = delete;
    ~PerfRecord() override;

    void writeEvent(uint64_t frame, double ms, const std::string& text) override;
    void writeKindLine(char kind, uint64_t frame, double ms, const std::string& text) override;
    void setNote(const std::string& name, const std::string& value) override;
    void writePace(uint64_t frame, double ms, double lateMs, double waitedMs, bool lateTick, bool hasCommands,
                   double driftMs, double stepMs) override;
    void writePresent(const PresentLine& line) override;
    void writeHostWork(const VblankTimes& times) override;
    void writeLine(const std::string& line) override;

    // Opens the record file, closing one already open; it receives the notes and every kept line.
    [[nodiscard]] bool open(const std::string& path, std::string& reason);
    // Writes the notes and the kept lines to a new file, leaving an open file as it is.
    [[nodiscard]] bool save(const std::string& path, std::string& reason);
    // Closes the file; its summary, empty when none was open.
    std::string close();
    std::string status();
    std::string keptSpan();

    size_t keptCount();

private:
    std::mutex lock_;
    std::deque<std::string> kept_;
    std::vector<std::pair<std::string, std::string>> notes_;
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t lastFrame_ = 0;
    double lastMs_ = 0.0;
    uint64_t presents_ = 0;
    uint64_t events_ = 0;
    int32_t sinceFlush_ = 0;

    // These expect the lock held.
    void appendLine(std::string line);
    void appendEvent(uint64_t frame, double ms, const std::string& text);
    void writeHeader(std::FILE* file) const;
    std::string closeHeld();
    std::string spanHeld() const;
};

// The record's name beside another file: its extension replaced by ".psxperf".
std::string perfPathFor(const std::string& path);

} // namespace qv
