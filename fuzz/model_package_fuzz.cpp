// A model package: its aircraft.txt, and, after a line "===", its glTF document, read whole
// with the package's extras, console palette, liveries, binding and geometry. Without the
// line the test package's own glTF is used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/memory_package.h"
#include "model/model_package.h"
#include "model/package_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n===\n");
    auto package = std::make_shared<qv::test::MemoryPackage>("pk");
    const std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H',
                                          'D',  'R', 0,   0,   0,  2,  0,  0,  0, 2, 8, 6,  0,   0};
    package->files = qv::test::packageFiles(picture, picture, picture);
    package->put("aircraft.txt", input.substr(0, split));
    if (split != std::string::npos)
        package->put("plane.gltf", input.substr(split + 5));
    qv::PackageServices services;
    services.resolve = [package](const std::string& name, qv::PackageResolution& out) {
        out.source = package;
        return name == "pk";
    };
    // The palette's indices: a 2 x 2 picture of the file's first four bytes.
    services.decodePng = [](const std::vector<uint8_t>& bytes, const std::string&, std::vector<uint32_t>& pixels,
                            int32_t& width, int32_t& height, std::string& reason) {
        if (bytes.size() < 4) {
            reason = "short";
            return false;
        }
        pixels.assign(bytes.begin(), bytes.begin() + 4);
        width = height = 2;
        return true;
    };
    qv::ModelPackage read;
    std::string reason;
    (void)qv::readModelPackage("pk", read, &reason, false, services);
    return 0;
}
