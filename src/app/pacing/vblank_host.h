#pragma once

// What the frame pipeline asks the host during a vblank: whether the engine draws the
// title's world on a renderer, the driver's word on variable refresh and whether the window
// covers its monitor, and it tells the sound output whether the vblank is paced.

#include "app/pacing/vrr_state.h"

#include <string>

namespace qv {

class IRenderer;

class VblankHost {
public:
    virtual ~VblankHost() = default;
    // The engine draws the title's world on this renderer.
    virtual bool worldByEngine(IRenderer& renderer) = 0;
    // Asks the variable-refresh watch again about the window's display; its answer.
    virtual VrrState askVrr() = 0;
    // The window's client area holds the whole of its monitor.
    virtual bool coversItsMonitor() = 0;
    // The vblank counted for the sound's report, paced or not.
    virtual void noteSound(bool paced) = 0;
    // The variable-refresh watch's long line for the pacing report.
    virtual std::string driverWordText() = 0;
    // The world step's timings, for the report of a slow present that posed the world.
    virtual std::string timingsText() = 0;
    // After the vblank's frame went to the renderer: the run's notes in the performance
    // record, the pictures' thread's as given, and whether the driver was asked this vblank.
    virtual void notePerfState(const std::string& threadNote, bool driverAsked) = 0;
};

} // namespace qv
