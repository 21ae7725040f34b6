#include "platform/stop_signals.h"

#include "platform/window_sdl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace qv::plat {
namespace {

// In a child of its own, as the signal stays caught for the rest of its process: the first
// ask is kept and told once as the window's quit, with its signal; the second ends the process.
TEST(StopSignalsTest, TheFirstAskIsToldAsTheWindowsQuitAndASecondEndsTheProcess)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                catchStopSignals();
                if (stopSignal() != 0)
                    ::_exit(1);
                std::raise(signal);
                if (stopSignal() != signal)
                    ::_exit(2);
                SdlWindow window;
                WindowMessage message;
                if (!window.nextMessage(message) || message.kind != WindowMessage::Kind::Quit ||
                    message.signal != signal)
                    ::_exit(3);
                if (window.nextMessage(message) && message.kind == WindowMessage::Kind::Quit)
                    ::_exit(4);
                std::raise(signal);
                ::_exit(5);
            },
            testing::KilledBySignal(signal), "")
            << stopSignalName(signal);
    }
}

TEST(StopSignalsTest, EachSignalHasItsName)
{
    EXPECT_STREQ(stopSignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(stopSignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(stopSignalName(SIGHUP), "SIGHUP");
    EXPECT_STREQ(stopSignalName(SIGUSR1), "a signal");
}

} // namespace
} // namespace qv::plat
