#pragma once
// The checks a file passes before it is booted: a complete raw PlayStation disc, whose
// serial a title module claims and whose code is the code the lift was made from; and
// the sentences the player reads when one fails.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/title_module.h"

namespace qv {

class Disc;

namespace rec {
class Runtime;
}

// Whether the lift covers the disc that boots the boot file; a failure with a reason is
// code that differs, one without is a disc the lift has no program for.
using DiscAcceptance = std::function<bool(const std::string& bootFile, const DiscFileReader& readFile,
                                          std::string* reason, std::string* release)>;

struct DiscProbe {
    enum Status : int32_t { bootable = 0, notAnImage = 1, refused = 2 };
    int32_t status = notAnImage;
    std::string bootFile;
    int32_t kind = 0;
    std::string message;
};

// With status bootable the disc is left open on the image.
void probeDiscImage(DiscProbe& probe, Disc& disc, const std::filesystem::path& path, bool namedByCue);

// KVQD_582.13;1 gives KVQD-58213.
std::string discSerial(const std::string& bootFile);
// The serial a PlayStation 2 SYSTEM.CNF boots, empty when it names none.
std::string ps2DiscSerial(const std::string& systemCnf);

std::string unsupportedDiscText(const std::string& what);
std::string unsupportedVersionText(const std::string& title, const std::string& release);

// The acceptance test against the lifted programs registered in the runtime.
bool liftCoversDisc(const rec::Runtime& runtime, const std::string& bootFile, const DiscFileReader& readFile,
                    std::string* reason, std::string* release);
// The same test as the disc search and the disc change take it.
DiscAcceptance liftAcceptance(const rec::Runtime& runtime);

} // namespace qv
