#pragma once

// The pictures' loop's surroundings while it runs on the pictures' thread: the steady clock,
// and waits that the main thread's ask for the renderer ends at once.

#include "app/pacing/picture_env.h"
#include "app/pacing/picture_loop.h"

namespace qv {

class RenderLease;

class PictureLoop::LeaseEnv : public PictureEnv {
public:
    explicit LeaseEnv(RenderLease& lease) : lease_(lease) {}

    int64_t now() override;
    void turn() override {}
    bool waitUntil(double deadlineMs, bool spin) override;
    bool askedBack() override;

private:
    RenderLease& lease_;
};

} // namespace qv
