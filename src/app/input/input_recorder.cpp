#include "app/input/input_recorder.h"

#include "base/hash64.h"
#include "platform/log.h"
#include "platform/os.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

using ull = unsigned long long;

const char kCommentBlock[] =
    "\n# f FRAME BUTTONS A0 A1 A2 A3  the pad from this frame on (buttons hex, axes as the pad holds them)\n"
    "# h FRAME HASH                 the machine at this frame's boundary, before the pad is read\n"
    "# t FRAME SECONDS              wall-clock time since boot, every 300 frames\n"
    "# m FRAME SECONDS NOTE         a mark (M or F2 in a player, `input mark` from the debugger)\n"
    "# ask FRAME NAME WORD          what the host asked of the title's game from this frame on "
    "(TitleModule::changeGame)\n";

constexpr uint64_t timeEvery = 300;

// The program copied beside the recordings; no program of ours comes near this.
constexpr plat::FileCap programCap{"a program", 1ull << 30};

void writePad(std::FILE* file, const PadRecord& r)
{
    std::fprintf(file, "f %llu %04X %02X %02X %02X %02X\n", ull(r.frame), unsigned(r.pad.buttons),
                 unsigned(r.pad.axes[0]), unsigned(r.pad.axes[1]), unsigned(r.pad.axes[2]), unsigned(r.pad.axes[3]));
}

void writeHash(std::FILE* file, const FrameHash& h)
{
    std::fprintf(file, "h %llu %016llX\n", ull(h.frame), ull(h.hash));
}

void writeTime(std::FILE* file, const FrameTime& t)
{
    std::fprintf(file, "t %llu %.1f\n", ull(t.frame), t.seconds);
}

void writeMark(std::FILE* file, const InputMark& m)
{
    std::fprintf(file, "m %llu %.1f %s\n", ull(m.frame), m.seconds, m.note.c_str());
}

void writeAsk(std::FILE* file, const InputAsk& a)
{
    std::fprintf(file, "ask %llu %s %s\n", ull(a.frame), a.name.c_str(), a.word.c_str());
}

// Cuts the extension after the last folder separator and appends another.
std::string withExtension(const std::string& path, const char* extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + extension;
}

} // namespace

std::string inputPathFor(const std::string& path)
{
    return withExtension(path, ".psxinput");
}

InputRecorder::~InputRecorder()
{
    for (OpenFile& open : files_)
        std::fclose(open.file);
}

double InputRecorder::secondsNow() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
}

void InputRecorder::recordFrame(uint64_t frame, PadState& pad, uint64_t fingerprint)
{
    currentFrame = frame;
    if (replaying)
        replayFrame(frame, pad, fingerprint);
    if (!historyOn)
        return;
    const bool changed = !lastPadValid || !(pad == lastPad);
    if (changed) {
        padChanges.push_back({frame, pad});
        lastPad = pad;
        lastPadValid = true;
    }
    fingerprints.push_back({frame, fingerprint});
    const bool timed = frame % timeEvery == 0;
    if (timed)
        times.push_back({frame, secondsNow()});
    for (OpenFile& open : files_) {
        if (changed)
            writePad(open.file, padChanges.back());
        writeHash(open.file, fingerprints.back());
        if (timed)
            writeTime(open.file, times.back());
        std::fflush(open.file);
    }
}

void InputRecorder::writeHistory(std::FILE* file) const
{
    size_t nextAsk = 0, nextPad = 0, nextTime = 0, nextMark = 0;
    for (const FrameHash& h : fingerprints) {
        for (; nextAsk < asks.size() && asks[nextAsk].frame <= h.frame; ++nextAsk)
            writeAsk(file, asks[nextAsk]);
        for (; nextPad < padChanges.size() && padChanges[nextPad].frame <= h.frame; ++nextPad)
            writePad(file, padChanges[nextPad]);
        writeHash(file, h);
        for (; nextTime < times.size() && times[nextTime].frame <= h.frame; ++nextTime)
            writeTime(file, times[nextTime]);
        for (; nextMark < marks.size() && marks[nextMark].frame <= h.frame; ++nextMark)
            writeMark(file, marks[nextMark]);
    }
    for (; nextAsk < asks.size(); ++nextAsk)
        writeAsk(file, asks[nextAsk]);
}

bool InputRecorder::openFile(const std::string& path, int64_t traceFrom, std::string& reason, bool makeNew)
{
    if (!historyOn) {
        reason = "no input history is being kept";
        return false;
    }
    static_cast<void>(closeFile(path));
    // "x" fails the open when anything is there, without a window between a look and it.
    std::FILE* file = std::fopen(path.c_str(), makeNew ? "wbx" : "wb");
    if (!file) {
        reason = errno == EEXIST ? path + " is there already and is left as it is" : "cannot write " + path;
        return false;
    }
    const std::string copy = exeCopyPath();
    std::fprintf(file, "quav-input 2\nhost %s\nexe %s\nexe_copy %s\ndisc %s\nprogressive %d\nanalog %d\n", host.c_str(),
                 exe.c_str(), copy.c_str(), disc.c_str(), progressive, analog);
    if (traceFrom >= 0)
        std::fprintf(file, "trace_from %lld\n", static_cast<long long>(traceFrom));
    std::fputs("card_image ", file);
    if (cardImage.empty()) {
        std::fputs("none", file);
    } else {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        hex.reserve(cardImage.size() * 2);
        for (uint8_t byte : cardImage) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        std::fwrite(hex.data(), 1, hex.size(), file);
    }
    std::fputs(kCommentBlock, file);
    writeHistory(file);
    std::fflush(file);
    files_.push_back({path, file});
    return true;
}

std::string InputRecorder::closeFile(const std::string& path)
{
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (it->path != path)
            continue;
        std::fprintf(it->file, "end %llu\n", ull(currentFrame));
        std::fclose(it->file);
        files_.erase(it);
        char line[512];
        std::snprintf(line, sizeof line, "[input] %s: frames %llu..%llu from boot, %zu input changes, %zu marks",
                      path.c_str(), ull(fingerprints.empty() ? 0 : fingerprints.front().frame), ull(currentFrame),
                      padChanges.size(), marks.size());
        return line;
    }
    return {};
}

void InputRecorder::mark(uint64_t frame, const std::string& note)
{
    if (!historyOn)
        return;
    marks.push_back({frame, secondsNow(), note});
    for (OpenFile& open : files_) {
        writeMark(open.file, marks.back());
        std::fflush(open.file);
    }
    logLine("input", "mark %zu at frame %llu%s%s", marks.size(), ull(frame), note.empty() ? "" : ": ", note.c_str());
}

void InputRecorder::ask(uint64_t frame, const std::string& name, const std::string& word)
{
    if (!historyOn)
        return;
    for (auto it = asks.rbegin(); it != asks.rend(); ++it)
        if (it->name == name) {
            if (it->word == word)
                return;
            break;
        }
    asks.push_back({frame, name, word});
    for (OpenFile& open : files_) {
        writeAsk(open.file, asks.back());
        std::fflush(open.file);
    }
}

std::string InputRecorder::exeCopyPath()
{
    if (!exeCopy.empty())
        return exeCopy;
    if (exe.empty())
        return "-";
    namespace fs = std::filesystem;
    std::string bytes;
    std::string reason;
    if (!plat::readWholeFile(exe, programCap, bytes, reason))
        return exeCopy = "(not copied: " + reason + ")";
    const uint64_t hash = hash64(bytes.data(), bytes.size(), 0);
    const fs::path program(exe);
    char name[160];
    std::snprintf(name, sizeof name, "%s-%016llX%s", program.stem().string().c_str(), ull(hash),
                  program.extension().string().c_str());
    const fs::path& folder = exeCopyFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path copy = folder / name;
    // A copy cut short by a kill leaves only its temporary; the name holds a whole copy or
    // nothing, and one whose bytes are not the program's is made again.
    plat::removeStaleTemporaries(folder, name);
    std::string kept;
    std::string ignored;
    if (plat::readWholeFile(copy, programCap, kept, ignored) && kept == bytes)
        return exeCopy = copy.string();
    if (!plat::writeFileAtomic(copy, bytes, reason, plat::Existing::replaceName))
        return exeCopy = "(not copied: " + reason + ")";
    return exeCopy = copy.string();
}

} // namespace qv
