#pragma once

// The host world as the frame's pacing and the `world` command reach it.

#include <functional>

#include "app/pacing/paced_world.h"

namespace qv {

struct HostObjects;
class System;

// Once a vblank, before the renderer takes its frame: the title's world asked, kept and
// stepped at the pacing's world time (without one, at the vblank's number). A vblank whose
// poses are scheduled waits for its stage folder, so that its pictures are the same in every run.
void stepWorld(HostObjects& host, System& machine, const std::function<double()>& worldTime = {},
               bool scheduled = false);
// The `world` command's answers, from the host world.
void addWorldReport(HostObjects& host);

// The host world as the frame pipeline steps it once a vblank.
class WorldRefresh final : public PacedWorld {
public:
    explicit WorldRefresh(HostObjects& host) : host_(host) {}
    // The world's time of the vblank: the function's, when the world stepped with it; else -1.
    double step(const std::function<double()>& worldTime, bool scheduled) override;
    // The machine's vblank, which the world's steps go up to; 0 without a machine.
    double timeline() override;

private:
    HostObjects& host_;
};

} // namespace qv
