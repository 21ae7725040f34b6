#include "platform/stop_signals.h"

#include <SDL.h>

#include <csignal>

namespace qv::plat {

namespace {

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, so it has to be a static object a handler may set.
volatile std::sig_atomic_t askedToStop = 0;

extern "C" void onStopSignal(int signal)
{
    askedToStop = signal;
    std::signal(signal, SIG_DFL);
}

} // namespace

void catchStopSignals()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (const int signal : stopSignals)
        std::signal(signal, onStopSignal);
}

int stopSignal()
{
    return askedToStop;
}

const char* stopSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace qv::plat
