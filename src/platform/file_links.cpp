#include "platform/file_links.h"

#include <system_error>

namespace qv::plat {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int mostLinks = 40;

} // namespace

LinkEnd followLinks(const std::filesystem::path& path)
{
    LinkEnd end{path, false};
    std::error_code error;
    int followed = 0;
    while (std::filesystem::is_symlink(std::filesystem::symlink_status(end.path, error))) {
        if (++followed > mostLinks) {
            end.dangling = true;
            return end;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(end.path, error);
        if (error) {
            end.dangling = true;
            return end;
        }
        end.path = target.is_absolute() ? target : end.path.parent_path() / target;
    }
    end.dangling = followed > 0 && !std::filesystem::exists(std::filesystem::status(end.path, error));
    return end;
}

} // namespace qv::plat
