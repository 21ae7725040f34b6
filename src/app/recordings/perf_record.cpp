#include "app/recordings/perf_record.h"

#include "app/input/input_recorder.h"

#include <cstdio>
#include <string_view>

namespace qv {

namespace {

using ull = unsigned long long;

constexpr int32_t flushEvery = 600;
constexpr std::string_view inputExtension = ".psxinput";

const char* const phaseNames[5] = {"the window's messages", "the sound", "the advanced stage and the disc",
                                   "the world's step", "the game's frame built"};
const char* const stagePartNames[4] = {"the stage folder's read", "the gate's step and the settings' reload",
                                       "the settings applied", "the disc"};

} // namespace

std::string perfPathFor(const std::string& path)
{
    // The same rule as the input recording's name, with the record's own extension.
    const std::string input = inputPathFor(path);
    return input.substr(0, input.size() - inputExtension.size()) + ".psxperf";
}

PerfRecord::~PerfRecord()
{
    if (file_)
        std::fclose(file_);
}

void PerfRecord::appendLine(std::string line)
{
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        if (++sinceFlush_ >= flushEvery) {
            std::fflush(file_);
            sinceFlush_ = 0;
        }
    }
    kept_.push_back(std::move(line));
    if (kept_.size() > keptLimit)
        kept_.pop_front();
}

void PerfRecord::appendEvent(uint64_t frame, double ms, const std::string& text)
{
    char head[64];
    std::snprintf(head, sizeof head, "e %llu %.3f ", ull(frame), ms);
    appendLine(head + text);
    ++events_;
}

void PerfRecord::writeEvent(uint64_t frame, double ms, const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock_);
    appendEvent(frame, ms, text);
}

void PerfRecord::writeKindLine(char kind, uint64_t frame, double ms, const std::string& text)
{
    char head[64];
    std::snprintf(head, sizeof head, "%c %llu %.3f ", kind, ull(frame), ms);
    std::lock_guard<std::mutex> hold(lock_);
    appendLine(head + text);
}

void PerfRecord::writeLine(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock_);
    appendLine(line);
}

void PerfRecord::setNote(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& note : notes_) {
        if (note.first != name)
            continue;
        if (note.second != value) {
            note.second = value;
            appendEvent(lastFrame_, lastMs_, name + " " + value);
        }
        return;
    }
    notes_.emplace_back(name, value);
    if (file_)
        std::fprintf(file_, "# %s %s\n", name.c_str(), value.c_str());
}

void PerfRecord::writePace(uint64_t frame, double ms, double lateMs, double waitedMs, bool lateTick, bool hasCommands,
                           double driftMs, double stepMs)
{
    char line[160];
    std::snprintf(line, sizeof line, "v %llu %.3f %.3f %.3f %d %d %.4f %.4f", ull(frame), ms, lateMs, waitedMs,
                  lateTick ? 1 : 0, hasCommands ? 1 : 0, driftMs, stepMs);
    std::lock_guard<std::mutex> hold(lock_);
    lastFrame_ = frame;
    lastMs_ = ms;
    appendLine(line);
}

void PerfRecord::writePresent(const PresentLine& p)
{
    char line[220];
    std::snprintf(line, sizeof line, "p %llu %llu %.3f %c %d %.4f %.3f %.3f %.3f %d", ull(p.presentCount), ull(p.frame),
                  p.ms, char(p.kind), p.interval, p.targetMs, p.posingMs, p.presentMs, p.gpuMs, p.extra);
    std::lock_guard<std::mutex> hold(lock_);
    lastMs_ = p.ms;
    appendLine(line);
    ++presents_;
}

void PerfRecord::writeHostWork(const VblankTimes& t)
{
    const double phases[5] = {t.pumpMs, t.soundMs, t.stageMs, t.worldStepMs, t.drawMs};
    const double* parts = t.stageParts;
    char line[260];
    std::snprintf(line, sizeof line, "t %llu %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", ull(t.frame),
                  t.ms, phases[0], phases[1], phases[2], phases[3], phases[4], t.lendWaitMs, parts[0], parts[1],
                  parts[2], parts[3]);
    double sum = 0.0;
    for (double phase : phases)
        if (phase > 0.0)
            sum += phase;
    std::string event;
    if (sum >= 3.0) {
        char piece[128];
        std::snprintf(piece, sizeof piece, "the vblank's host work %.1f ms:", sum);
        event = piece;
        bool first = true;
        for (int i = 0; i < 5; ++i) {
            if (phases[i] < 0.0)
                continue;
            std::snprintf(piece, sizeof piece, "%s%s %.1f", first ? " " : ", ", phaseNames[i], phases[i]);
            event += piece;
            first = false;
            const bool anyPart = parts[0] >= 0.0 || parts[1] >= 0.0 || parts[2] >= 0.0 || parts[3] >= 0.0;
            if (i != 2 || phases[i] < 1.0 || !anyPart)
                continue;
            event += " (";
            bool firstPart = true;
            for (int k = 0; k < 4; ++k) {
                if (parts[k] < 0.0)
                    continue;
                std::snprintf(piece, sizeof piece, "%s%s %.1f", firstPart ? "" : ", ", stagePartNames[k], parts[k]);
                event += piece;
                firstPart = false;
            }
            event += ")";
        }
    }
    std::lock_guard<std::mutex> hold(lock_);
    appendLine(line);
    if (!event.empty())
        appendEvent(t.frame, t.ms, event);
}

void PerfRecord::writeHeader(std::FILE* file) const
{
    std::fputs("quav-perf 1\n", file);
    for (const auto& note : notes_)
        std::fprintf(file, "# %s %s\n", note.first.c_str(), note.second.c_str());
    for (const std::string& line : kept_) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
    }
}

bool PerfRecord::open(const std::string& path, std::string& reason)
{
    std::lock_guard<std::mutex> hold(lock_);
    static_cast<void>(closeHeld());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = "cannot write " + path;
        return false;
    }
    writeHeader(file);
    std::fflush(file);
    file_ = file;
    path_ = path;
    sinceFlush_ = 0;
    return true;
}

bool PerfRecord::save(const std::string& path, std::string& reason)
{
    std::lock_guard<std::mutex> hold(lock_);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = "cannot write " + path;
        return false;
    }
    writeHeader(file);
    if (std::fclose(file) != 0) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

std::string PerfRecord::closeHeld()
{
    if (!file_)
        return {};
    std::fclose(file_);
    file_ = nullptr;
    const std::string path = std::move(path_);
    path_.clear();
    return "[perf] performance from the last " + spanHeld() + " to " + path;
}

std::string PerfRecord::close()
{
    std::lock_guard<std::mutex> hold(lock_);
    return closeHeld();
}

std::string PerfRecord::spanHeld() const
{
    if (kept_.empty())
        return "nothing";
    for (const std::string& line : kept_) {
        ull frame = 0, present = 0;
        double ms = 0.0;
        const bool read = (line[0] == 'v' && std::sscanf(line.c_str(), "v %llu %lf", &frame, &ms) == 2) ||
                          (line[0] == 'p' && std::sscanf(line.c_str(), "p %llu %llu %lf", &present, &frame, &ms) == 3);
        if (!read)
            continue;
        if (ms < 0.0)
            break;
        char span[64];
        std::snprintf(span, sizeof span, "%.1f s", (lastMs_ - ms) / 1000.0);
        return span;
    }
    return std::to_string(kept_.size()) + " records";
}

std::string PerfRecord::keptSpan()
{
    std::lock_guard<std::mutex> hold(lock_);
    return spanHeld();
}

size_t PerfRecord::keptCount()
{
    std::lock_guard<std::mutex> hold(lock_);
    return kept_.size();
}

std::string PerfRecord::status()
{
    std::lock_guard<std::mutex> hold(lock_);
    char line[256];
    std::snprintf(line, sizeof line, "perf: %zu records kept (%s), %llu presents and %llu events since the start; ",
                  kept_.size(), spanHeld().c_str(), ull(presents_), ull(events_));
    return line + (file_ ? "recording to " + path_ : std::string("no recording open")) + "\n";
}

} // namespace qv
