#pragma once

// A display pacer in virtual time with one renderer whose refresh, sync intervals, room and
// lost device the test sets, and a performance record that keeps what the pacer writes.

#include "app/display/presentation.h"
#include "app/pacing/display_pacer.h"

#include "app/pace_fakes.h"
#include "app/virtual_frame_source.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// The pacer's clock source that also keeps the timer-resolution asks.
class AskingSource : public VirtualFrameSource {
public:
    using VirtualFrameSource::VirtualFrameSource;
    bool keepTimerResolution(bool keep) override
    {
        asks.push_back(keep);
        return keep;
    }
    std::vector<bool> asks;
};

struct PacerFixture {
    AskingSource source{3'000'000'000};
    DisplayPacer pacer{source};
    Presentation set;
    std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();
    PacedRenderer* renderer;
    RecordedPace record;

    PacerFixture()
    {
        renderer = addRenderer("d3d11");
        pacer.attach(set, &record, nullptr, nullptr);
    }

    PacedRenderer* addRenderer(const std::string& name)
    {
        auto made = std::make_unique<PacedRenderer>(name, calls);
        PacedRenderer* kept = made.get();
        set.add(std::move(made));
        return kept;
    }

    // A display refreshing at hz from the pretend compositor, reported by each present too.
    void display(double hz)
    {
        source.periodMs = hz > 0 ? 1000.0 / hz : 0.0;
        renderer->stats.refreshHz = int32_t(hz + 0.5);
    }

    // One paced vblank of the modern pacing as the vblank's pacing drives it; the ms waited.
    double vblank(uint64_t frame, bool vsync = true, double worldTime = -1.0)
    {
        pacer.setWorldMode(true);
        pacer.beginFrame(frame, vsync, worldTime, true);
        return pacer.waitTick();
    }

    // The kinds and intervals of the presents recorded from `from` on, as "w1 a1 ...".
    std::string presentsFrom(size_t from) const
    {
        std::string text;
        for (size_t i = from; i < record.presents.size(); ++i) {
            if (!text.empty())
                text += ' ';
            text += char(record.presents[i].kind);
            text += std::to_string(record.presents[i].interval);
        }
        return text;
    }
};

} // namespace qv::test
