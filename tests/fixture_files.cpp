#include "fixture_files.h"
#include "test_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qv::test {

bool runImageFixtures(const std::string& arguments)
{
    std::string command = "python3 '" QV_SOURCE_DIR "/tools/image_fixtures.py' " + arguments;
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

} // namespace qv::test
