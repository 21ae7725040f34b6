#include "fixture_files.h"
#include "formats/png_writer.h"
#include "test_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qv::test {

bool runImageFixtures(const std::string& arguments)
{
    std::string command = std::string("python3 '") + QV_SOURCE_DIR + "/tools/image_fixtures.py' " + arguments;
    return std::system(command.c_str()) == 0;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool writePngFile(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels)
{
    std::string bytes;
    if (!encodePng(pixels, width, height, channels, true, bytes))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

} // namespace qv::test
