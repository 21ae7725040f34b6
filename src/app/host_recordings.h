#pragma once

// The recordings as start-up and the host keys reach them: the input history and replay and
// the performance record, all held by the host setup.

#include "app/host_seams.h"

namespace qv {

class HostSetup;

class HostRecordings : public Recordings {
public:
    explicit HostRecordings(HostSetup& setup) : setup_(setup) {}

    bool open(System& console, const std::string& profile, const std::string& imagePath, bool debugging,
              std::string& reason) override;
    std::string continuePerfRecord(const std::string& path, uint64_t frame) override;
    void mark(uint64_t frame) override;

private:
    HostSetup& setup_;
};

// F2: the picture on screen to build/rshot_fNNNNNN.bmp, its answer printed, and the frame
// marked in the input history.
void screenshotKey(HostSetup& setup);

// The build's name in recordings and the performance record.
extern const char kHostBuildName[];

} // namespace qv
