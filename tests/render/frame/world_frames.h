#pragma once

// Frames of the frame pictures' tests: two buffers of video memory, a frame drawing the
// modern world over the stage's tiles into one of them, and the backend's targets for it.

#include "render/frame/scene_picture.h"

#include <string>
#include <utility>
#include <vector>

namespace qv::test {

inline const LedgerRect kBufferA{0, 0, 320, 240};
inline const LedgerRect kBufferB{0, 256, 320, 496};

// The frame's picture asked at 640 x 480.
inline PictureInput worldFrame(const LedgerRect& buffer)
{
    PictureInput input;
    input.worldRect = buffer;
    input.hasWorldRect = input.hasBatches = input.drawsWorld = input.drawsIntoPicture = true;
    input.stageTilesDrawn = true;
    input.chosenWidth = 640;
    input.chosenHeight = 480;
    return input;
}

// Targets that are made, or refused with the backend's error text.
class RecordingTargets : public PictureTargets {
public:
    bool ensureTarget(const TargetSize& size, std::string* error) override
    {
        sizes.push_back(size);
        return answer(mainError, error);
    }
    bool ensureTargetAt(unsigned index, const TargetSize&, std::string* error) override
    {
        slots.push_back(index);
        return answer(slotError, error);
    }
    bool copyTarget(int from, int to, std::string* error) override
    {
        copies.push_back({from, to});
        return answer(copyError, error);
    }

    const char* mainError = nullptr; // null: made
    const char* slotError = nullptr;
    const char* copyError = nullptr;
    std::vector<std::pair<int, int>> copies;
    std::vector<TargetSize> sizes;
    std::vector<unsigned> slots;

private:
    static bool answer(const char* refusal, std::string* error)
    {
        if (!refusal)
            return true;
        *error = refusal;
        return false;
    }
};

} // namespace qv::test
