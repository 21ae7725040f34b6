#include "app/pictures/host_shots.h"

#include <algorithm>
#include <string_view>

namespace qv {

bool HostShots::shotCommand(const std::string& arguments, std::string& answer)
{
    static constexpr std::string_view windowWord = "window";
    const bool window = arguments.starts_with(windowWord) &&
                        (arguments.size() == windowWord.size() || arguments[windowWord.size()] == ' ');
    const std::string path = window ? arguments.substr(std::min(arguments.size(), windowWord.size() + 1)) : arguments;
    if (path.empty()) {
        answer = "shot [window] PATH.bmp|PATH.png";
        return false;
    }
    return take_(path, answer, window ? ShotPicture::window : ShotPicture::game);
}

} // namespace qv
