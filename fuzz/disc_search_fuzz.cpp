// The disc search's scan of a cue sheet: the input is the only cue sheet of the searched
// folder, beside a small image its FILE lines may name; the search examines what it names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/disc_search.h"
#include "console/disc.h"
#include "input_file.h"

namespace {

// The searched folder, made once and made the current folder: the search starts there.
bool enterSearchedFolder()
{
    const std::filesystem::path probe = qv::fuzz::inputFolder().write("probe", "");
    const std::filesystem::path folder = probe.parent_path() / "search";
    std::filesystem::create_directories(folder / "sub");
    (void)qv::fuzz::inputFolder().write("search/sub/track.img", std::string(4 * qv::Disc::rawSectorSize, '\x11'));
    return ::chdir(folder.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool entered = enterSearchedFolder();
    if (!entered)
        return 0;
    (void)qv::fuzz::inputFolder().write("search/disc.cue", data, size);
    (void)qv::cueSheetFiles("disc.cue");
    const qv::DiscAcceptance acceptsAll = [](const std::string&, const qv::DiscFileReader&, std::string*,
                                             std::string*) { return true; };
    (void)qv::findDiscImage(true, acceptsAll, {});
    return 0;
}
