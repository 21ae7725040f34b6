// The car a loader transform draws, read from a RAM image that the input fills from
// 0x80100000 on; the transform's first vertex and translation are words of the image too.
// The demo title reads its car, its camera and its gate's map cell from the same image, where
// it keeps its state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_utils.h"
#include "core/demo_gate.h"
#include "core/demo_title.h"
#include "core/game_camera.h"
#include "core/quillore_module.h"
#include "core/title_object.h"
#include "cpu/bus.h"

namespace {

const char* const carsProfile[] = {
    "camera rot=80100400 pos=80100420",
    "cars list=80100000 count=80100040 slots=80100100 loader=80010000 pos=10 plus=20 slot=A0 present=A4 model=10 "
    "bodies=0,1 kept=2 select=80100200 paint=80100300",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // One bus for the process: its RAM cleared before each input.
    static qv::Bus bus;
    std::fill(bus.ram.begin(), bus.ram.end(), uint8_t(0));
    if (size > 0 && !bus.copyIn(0x80100000, data, std::min<std::size_t>(size, 0x100000)))
        return 0;
    qv::QuilloreModule module("unused");
    for (const char* line : carsProfile) {
        std::string error;
        if (!module.readDirective(qv::splitWords(line), error) || !error.empty())
            return 0;
    }
    qv::CapturedTransform transform;
    transform.translationPc = 0x80010000;
    if (!bus.copyOut(0x80100440, transform.firstVertex, sizeof transform.firstVertex) ||
        !bus.copyOut(0x80100448, transform.translation, sizeof transform.translation))
        return 0;
    qv::CarModelAnswer answer;
    module.carModel(bus, transform, answer);
    qv::DemoTitle demo;
    qv::CarModelAnswer demoCar;
    demo.carModel(bus, transform, demoCar);
    std::vector<qv::TextureSample> places;
    static_cast<void>(demo.carParts(bus, transform, demoCar, places));
    qv::WorldCameraAnswer camera;
    demo.gameCamera(bus, camera);
    static const std::vector<uint16_t> folderMap(96 * 96, 1);
    static_cast<void>(qv::demoRaceMap(bus, folderMap));
    return 0;
}
