// Putting a disc into the console and its program into memory.
#include <cstdio>

#include "console/exe_header.h"
#include "console/system.h"
#include "console/system_cnf.h"

namespace qv {

namespace {

constexpr uint32_t defaultStack = 0x801FFF00;

} // namespace

std::string bootPathFromSystemCnf(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() <= 5)
        return {};
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t found = text.find("cdrom:");
    if (found == std::string::npos)
        return {};
    const std::size_t start = found + 6;
    const std::size_t end = text.find_first_of("\r\n;", start);
    std::string path = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t first = path.find_first_not_of("\\/");
    path.erase(0, first == std::string::npos ? path.size() : first);
    return path;
}

bool System::loadDisc(const std::string& path, std::string& reason)
{
    discImagePath = path;
    return disc.open(path, reason) && disc.checkIso(reason);
}

bool System::changeDisc(const std::string& path, std::string& reason)
{
    if (!cdrom.lidOpen()) {
        reason = "the drive's lid is closed: open it first";
        return false;
    }
    return loadDisc(path, reason);
}

bool System::bootDisc(std::string& reason)
{
    bootPath = "PSX.EXE";
    std::vector<uint8_t> bytes;
    std::string cnfReason;
    if (disc.readFile("SYSTEM.CNF", bytes, Disc::systemCnfLimit, &cnfReason)) {
        std::string named = bootPathFromSystemCnf(bytes);
        if (!named.empty())
            bootPath = std::move(named);
    } else if (const Disc::DirEntry* cnf = disc.findFile("SYSTEM.CNF"); cnf && cnf->size > Disc::systemCnfLimit) {
        reason = cnfReason;
        return false;
    }
    std::string exeReason;
    if (!disc.readFile(bootPath, bytes, Disc::programLimit, &exeReason)) {
        reason = "cannot read " + bootPath + ": " + exeReason;
        return false;
    }
    return loadExe(bytes, reason);
}

bool System::loadExe(const std::vector<uint8_t>& bytes, std::string& reason)
{
    ExeHeader header;
    if (!readExeHeader(bytes, header)) {
        reason = bootPath + " is not a PS-X EXE";
        return false;
    }
    exe.entry = header.entry;
    exe.gp = header.gp;
    exe.textAddress = header.textAddress;
    exe.textSize = header.textSize;
    exe.stackAddress = header.stackAddress;
    if (!header.textFits(bytes.size())) {
        reason = "truncated text segment";
        return false;
    }
    if (!bus.copyIn(exe.textAddress, bytes.data() + ExeHeader::size, exe.textSize)) {
        char where[64];
        std::snprintf(where, sizeof where, "%u bytes at 0x%08X", exe.textSize, exe.textAddress);
        reason = "the text of " + bootPath + " (" + where + ") does not fit in RAM";
        return false;
    }
    bios.initKernelTables();
    mdec.reset();
    cpu.reset(exe.entry, exe.stackAddress != 0 ? exe.stackAddress : defaultStack, exe.gp);
    return true;
}

} // namespace qv
