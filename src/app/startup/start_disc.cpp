#include "app/startup/start_disc.h"

#include <algorithm>
#include <cstdio>

#include "app/disc/disc_checks.h"
#include "app/disc/disc_search.h"
#include "app/startup/host_objects.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/window.h"

namespace qv {

namespace {

constexpr const char* searchHint = "Looking again every two seconds. Press Esc or close the window to quit.";
constexpr double searchEverySeconds = 2.0;
constexpr double fadeSeconds = 0.3;

} // namespace

bool fadeOutScreen(HostObjects& host, const std::function<bool()>& keepGoing)
{
    HostScreen& screen = host.screen;
    const double startLevel = screen.level;
    const int64_t start = plat::monotonicNs();
    for (;;) {
        if (!keepGoing())
            return false;
        const double level = std::max(0.0, startLevel - double(plat::monotonicNs() - start) / 1e9 / fadeSeconds);
        const bool painted = screen.paint(level);
        if (level <= 0.0)
            break;
        if (!painted)
            screen.window->waitForInput(20);
        else if (!screen.window->waitForCompositor())
            plat::sleepNs(1'000'000);
    }
    screen.mode = ScreenShown::nothing;
    screen.dirty = true;
    screen.paint(0.0);
    return true;
}

DiscWait waitForDisc(HostObjects& host, const SplashOptions& splash, const std::function<bool()>& keepGoing,
                     std::filesystem::path& image)
{
    const DiscOrder order;
    std::string lastText;
    DiscSearch search;
    for (;;) {
        search = findDiscImage(host.setup.titles, false, liftAcceptance(host.runtime), order);
        if (!search.image.empty())
            break;
        const std::string text = search.describe();
        if (text != lastText) {
            std::printf("%s\n", text.c_str());
            lastText = text;
        }
        if (splash.debugging)
            return DiscWait::givenUp;
        if (!host.screen.showMessage(search.message, search.details, searchHint, searchEverySeconds, keepGoing))
            return DiscWait::givenUp;
    }
    if (host.screen.window && host.screen.mode != ScreenShown::nothing && !fadeOutScreen(host, keepGoing))
        return DiscWait::closed;
    image = search.image;
    const std::string list = search.found.size() >= 2 ? search.listFound() : std::string();
    const std::u8string path = image.u8string();
    logStatus("disc", "%s", reinterpret_cast<const char*>(path.c_str()));
    std::fputs(list.c_str(), stdout);
    return DiscWait::found;
}

} // namespace qv
