#include "app/debug/process_report.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/debug/debug_words.h"
#include "platform/os.h"
#include "platform/process.h"
#include "render/reports/video_memory_report.h"

namespace qv {

namespace {

constexpr double bytesPerMb = 1048576.0;

std::string makeHostInfoLine()
{
    std::filesystem::path program;
    std::string reason;
    std::string path = "?";
    uint64_t size = 0;
    std::string built = "?";
    if (plat::programPath(program, reason)) {
        const std::u8string text = program.u8string();
        path.assign(text.begin(), text.end());
        std::error_code sizeError, timeError;
        const uint64_t bytes = std::filesystem::file_size(program, sizeError);
        const auto written = std::filesystem::last_write_time(program, timeError);
        if (!sizeError && !timeError) {
            size = bytes;
            const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
            std::tm local{};
            localtime_r(&seconds, &local);
            char stamp[40];
            std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(local.tm_year + 1900),
                          unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour),
                          unsigned(local.tm_min), unsigned(local.tm_sec));
            built = stamp;
        }
    }
    std::string line;
    appendLine(line, "host pid %lu  size %" PRIu64 "  built %s  exe %s", (unsigned long)plat::currentProcessId(), size,
               built.c_str(), path.c_str());
    line.pop_back();
    return line;
}

} // namespace

const std::string& hostInfoLine()
{
    static const std::string line = makeHostInfoLine();
    return line;
}

std::string memoryReportText(const plat::ProcessFigures* figures, const plat::gfx::DxgiSetup* adapters)
{
    std::string text;
    if (!figures) {
        text += "process: GetProcessMemoryInfo failed\n";
        text += "handles 0, GDI objects 0, USER objects 0\n";
    } else {
        appendLine(text, "process: private %.1f MB, working set %.1f MB (peak %.1f), page faults %lu",
                   double(figures->privateBytes) / bytesPerMb, double(figures->workingSet) / bytesPerMb,
                   double(figures->peakWorkingSet) / bytesPerMb, (unsigned long)figures->pageFaults);
        // Windows' GDI and USER objects have no counterpart here: the window's drawing
        // objects are the program's own.
        appendLine(text, "handles %lu, GDI objects %lu, USER objects %lu", (unsigned long)figures->handles, 0ul, 0ul);
    }
    text += videoMemoryReport(adapters);
    return text;
}

std::string memoryReport(const plat::gfx::DxgiSetup* adapters)
{
    plat::ProcessFigures figures;
    return memoryReportText(plat::processFigures(figures) ? &figures : nullptr, adapters);
}

} // namespace qv
