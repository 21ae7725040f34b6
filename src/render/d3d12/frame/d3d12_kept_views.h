#pragma once
// The view records of the pictures the frames drew in radiance, kept by picture for the
// passes that later show one of them: at most eight, the newest last, a picture drawn again
// updating its own entry in place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class KeptPictureViews {
public:
    static constexpr size_t kKept = 8;
    using ViewRecord = std::array<uint8_t, 560>;
    struct Entry {
        uint64_t picture = 0;
        ViewRecord view{};
    };

    void keep(uint64_t picture, const ViewRecord& view);
    // The picture's view record; none when it is not kept.
    const ViewRecord* find(uint64_t picture) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace qv
