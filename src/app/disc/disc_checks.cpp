#include "app/disc/disc_checks.h"

#include "base/ascii_case.h"
#include "console/disc.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/system_cnf.h"
#include "platform/file_share.h"

#include <cstring>
#include <fstream>

namespace qv {

namespace {

constexpr uint8_t syncPattern[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::uintmax_t isoDescriptorOffset = 32768;
constexpr std::uintmax_t smallestIsoImage = 34816;

const char* const openElsewhereText = "The disc might be open in another program. Close it and try again";
const char* const unrecognizedText = "The start of the disc is not recognized";

void refuse(DiscProbe& probe, int32_t kind, const std::string& message)
{
    probe.status = DiscProbe::refused;
    probe.kind = kind;
    probe.message = message;
}

// A file that is not raw: an image of 2048-byte sectors, or no disc image at all.
void probeCookedImage(DiscProbe& probe, std::ifstream& in, std::uintmax_t size, bool isoExtension, bool namedByCue)
{
    char descriptor[6] = {};
    bool volume = false;
    if (size >= smallestIsoImage && size % Disc::userDataSize == 0) {
        in.clear();
        in.seekg(std::streamoff(isoDescriptorOffset));
        volume = in.read(descriptor, sizeof descriptor) && std::memcmp(descriptor + 1, "CD001", 5) == 0;
    }
    if (isoExtension || volume)
        refuse(probe, 5, ".iso is not supported. Use .cue and .bin format");
    else if (namedByCue)
        refuse(probe, 4, unrecognizedText);
}

void probeRawImage(DiscProbe& probe, Disc& disc, const std::filesystem::path& path, uint8_t modeByte,
                   std::uintmax_t size)
{
    if (plat::heldOpenForWriting(path))
        return refuse(probe, 6, openElsewhereText);
    if (modeByte == 1)
        return refuse(probe, 9, unrecognizedText);
    if (size % Disc::rawSectorSize != 0)
        return refuse(probe, 4, "The disc image is not complete");
    std::string reason;
    if (!disc.open(path, reason))
        return refuse(probe, 6, openElsewhereText);
    if (!disc.checkIso(reason))
        return refuse(probe, 4, unrecognizedText);
    std::vector<uint8_t> bytes;
    if (!disc.readFile("SYSTEM.CNF", bytes, Disc::systemCnfLimit))
        return refuse(probe, 9, unrecognizedText);
    const std::string text(bytes.begin(), bytes.end());
    if (text.size() > 4 && text.find("BOOT2") != std::string::npos) {
        const std::string serial = ps2DiscSerial(text);
        return refuse(probe, 3,
                      unsupportedDiscText(serial.empty() ? "a PlayStation 2 disc" : serial + ", a PlayStation 2 disc"));
    }
    const std::string bootFile = bootPathFromSystemCnf(bytes);
    if (bootFile.empty())
        return refuse(probe, 9, unrecognizedText);
    probe.status = DiscProbe::bootable;
    probe.bootFile = bootFile;
}

} // namespace

void probeDiscImage(DiscProbe& probe, Disc& disc, const std::filesystem::path& path, bool namedByCue)
{
    probe = DiscProbe{};
    // Said before anything opens the path: a pipe would block the open and the reads.
    switch (plat::hostFileKind(path)) {
    case plat::HostFileKind::Regular: break;
    case plat::HostFileKind::Missing: return refuse(probe, 6, "The disc image can't be found");
    case plat::HostFileKind::Folder: return refuse(probe, 6, "The disc image is a folder, not a file");
    case plat::HostFileKind::Special: return refuse(probe, 6, "The disc image is not a regular file");
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return refuse(probe, 6, openElsewhereText);
    uint8_t head[16] = {};
    const bool whole = bool(in.read(reinterpret_cast<char*>(head), sizeof head));
    const bool raw = whole && std::memcmp(head, syncPattern, sizeof syncPattern) == 0;
    if (!raw)
        return probeCookedImage(probe, in, size, toLower(path.extension().string()) == ".iso", namedByCue);
    in.close();
    probeRawImage(probe, disc, path, head[15], size);
}

std::string discSerial(const std::string& bootFile)
{
    std::string serial;
    for (char c : bootFile) {
        if (c == ';')
            break;
        if (c == '_')
            serial += '-';
        else if (c != '.')
            serial += c;
    }
    return serial;
}

std::string ps2DiscSerial(const std::string& systemCnf)
{
    const std::size_t found = systemCnf.size() > 6 ? systemCnf.find("cdrom0:") : std::string::npos;
    if (found == std::string::npos)
        return {};
    const std::size_t start = found + 7;
    const std::size_t end = systemCnf.find_first_of("\r\n;", start);
    std::string value = systemCnf.substr(start, end == std::string::npos ? std::string::npos : end - start);
    value.erase(0, std::min(value.find_first_not_of("\\/"), value.size()));
    return value.empty() ? std::string() : discSerial(value);
}

std::string unsupportedDiscText(const std::string& what)
{
    return "The disc is " + what + ". This is not supported";
}

std::string unsupportedVersionText(const std::string& title, const std::string& release)
{
    std::string text = "This version of " + title + " is not supported";
    if (!release.empty())
        text += ". Please provide the " + release + " version of the game";
    return text;
}

bool liftCoversDisc(const rec::Runtime& runtime, const std::string& bootFile, const DiscFileReader& readFile,
                    std::string* reason, std::string* release)
{
    const rec::LiftedProgram* program = runtime.findProgram(discSerial(bootFile));
    if (!program)
        return false;
    const std::string report = rec::verifyLiftAgainstDisc(*program, bootFile, readFile, nullptr, nullptr);
    if (reason)
        *reason = report;
    if (release)
        *release = program->release ? program->release : "";
    return report.empty();
}

DiscAcceptance liftAcceptance(const rec::Runtime& runtime)
{
    return [&runtime](const std::string& bootFile, const DiscFileReader& readFile, std::string* reason,
                      std::string* release) { return liftCoversDisc(runtime, bootFile, readFile, reason, release); };
}

} // namespace qv
