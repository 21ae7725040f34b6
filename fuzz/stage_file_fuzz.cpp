// A stage folder's stage.txt, with its sky, sun record and sprite profile lines.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "input_file.h"
#include "render/stage/stage_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("stage.txt", data, size);
    qv::StageFrame frame;
    std::string reason;
    (void)qv::StageFrame::readStageTxt(std::filesystem::path(path).parent_path().string(), frame, &reason, nullptr);
    (void)qv::SkyRecord::hashOf(frame.sky);
    return 0;
}
