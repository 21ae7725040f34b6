// The disc search's scan of a cue sheet: the FILE entries it names, whether a data track
// follows each, and the complaint the search makes about each named file's format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/disc/disc_search.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("disc.cue", data, size);
    for (const qv::CueFile& file : qv::cueSheetFiles(path)) {
        int32_t kind = 0;
        (void)qv::formatComplaint(file.path, kind);
    }
    return 0;
}
