#pragma once

// For the pacing's tests: a performance record that keeps what it is told as text lines,
// a renderer whose refresh rate, sync intervals and lost device are set by the test, and a
// world whose steps, timeline and posing the test gives.

#include "app/pacing/pace_record.h"
#include "render/renderer.h"

#include "app/pacing/paced_world.h"
#include "fake_renderer.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qv::test {

class RecordedPace : public PaceRecord {
public:
    std::vector<std::string> events; // the texts only
    std::vector<std::string> notes;  // "name: text"
    std::vector<std::string> paces;  // "frame waited late"
    std::vector<PresentLine> presents;
    std::vector<VblankTimes> times;
    std::vector<std::string> kindLines; // "kind text"
    std::vector<std::string> lines;     // the present log's own lines

    void writeEvent(uint64_t, double, const std::string& text) override { events.push_back(text); }
    void writeKindLine(char kind, uint64_t, double, const std::string& text) override
    {
        kindLines.push_back(std::string(1, kind) + " " + text);
    }
    void setNote(const std::string& name, const std::string& text) override { notes.push_back(name + ": " + text); }
    void writePace(uint64_t frame, double, double, double waitedMs, bool lateTick, bool, double, double) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "%llu %.3f %d", (unsigned long long)frame, waitedMs, int(lateTick));
        paces.push_back(line);
    }
    void writePresent(const PresentLine& line) override { presents.push_back(line); }
    void writeHostWork(const VblankTimes& t) override { times.push_back(t); }
    void writeLine(const std::string& line) override { lines.push_back(line); }
};

class PacedRenderer : public FakeRenderer {
public:
    PacedRenderer(const std::string& name, std::shared_ptr<CallLog> log, std::set<std::string> supported = {})
        : FakeRenderer(name, std::move(log), std::move(supported))
    {}

    PresentCaps presentCaps() const override { return caps; }
    PresentStats presentStats() const override { return stats; }
    bool waitForRoom(double) override { return room; }
    bool prerender(const PresentAsk&) override
    {
        ++prerenders;
        return true;
    }
    void setLowLatency(bool on) override { lowLatency.push_back(on); }

    PresentCaps caps;
    PresentStats stats;
    bool room = true; // the display has room for another picture
    int prerenders = 0;
    std::vector<bool> lowLatency; // each mode the pacer set
};

class FakeWorld : public PacedWorld {
public:
    double step(const std::function<double()>& worldTime, bool scheduled) override
    {
        return stepWith ? stepWith(worldTime, scheduled) : -1.0;
    }
    double timeline() override { return timelineAt; }

    // The world's answer to a step; none: it did not step active.
    std::function<double(const std::function<double()>& worldTime, bool scheduled)> stepWith;
    double timelineAt = 0.0;
};

} // namespace qv::test
