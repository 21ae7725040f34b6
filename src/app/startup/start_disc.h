#pragma once

// Start-up's disc: the image "--image" names, or the one the search finds, searched for
// again every two seconds while the message screen says why none was taken.

#include <filesystem>
#include <functional>
#include <string>

namespace qv {

struct HostObjects;
struct SplashOptions;

enum class DiscWait {
    found,
    closed,  // the window closed while the message screen faded out: a clean end
    givenUp, // Esc, a closed window or debugging while no disc was found
};

// Searches until a disc is taken; prints each new text of the search and "disc: PATH".
DiscWait waitForDisc(HostObjects& host, const SplashOptions& splash, const std::function<bool()>& keepGoing,
                     std::filesystem::path& image);

// Fades the message screen out from its level; false when the window closed meanwhile.
bool fadeOutScreen(HostObjects& host, const std::function<bool()>& keepGoing);

} // namespace qv
