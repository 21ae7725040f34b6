#include "render/present/named_times.h"

#include "base/format_text.h"

#include <cstring>

namespace qv {

namespace {
constexpr size_t kPieceBuffer = 200;
}

void NamedTimes::add(const char* name, double ms)
{
    for (Entry& entry : entries_)
        if (entry.name == name) {
            entry.frameMs += ms;
            return;
        }
    for (Entry& entry : entries_)
        if (std::strcmp(entry.name, name) == 0) {
            entry.frameMs += ms;
            return;
        }
    entries_.push_back({name, ms, 0.0});
}

void NamedTimes::fold()
{
    for (Entry& entry : entries_) {
        entry.summedMs += entry.frameMs;
        entry.frameMs = 0.0;
    }
    if (!entries_.empty())
        ++frames_;
}

std::string NamedTimes::report(const std::string& prefix)
{
    if (entries_.empty() || frames_ == 0)
        return {};
    std::string text = prefix + formatCut(kPieceBuffer,
                                          "cpu, what those parts are made of, ms a frame over the %llu frames since "
                                          "this was last read:",
                                          static_cast<unsigned long long>(frames_));
    for (Entry& entry : entries_) {
        text += formatCut(kPieceBuffer, " %s %.3f,", entry.name, entry.summedMs / double(frames_));
        entry.summedMs = 0.0;
    }
    frames_ = 0;
    text.back() = '\n';
    return text;
}

void NamedTimes::clear()
{
    entries_.clear();
    frames_ = 0;
}

} // namespace qv
