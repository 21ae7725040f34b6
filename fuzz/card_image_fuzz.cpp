// Memory-card images: the input's first 128 KiB laid over a formatted card, put in port
// 1, then the directory read and searched, and the card calls of the bytes after the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "card_calls.h"
#include "console/memory_card.h"
#include "console/system.h"
#include "console_once.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> image = qv::formattedCardImage();
    std::copy(data, data + std::min<std::size_t>(size, image.size()), image.begin());
    qv::System& sys = qv::fuzz::freshConsole();
    if (!sys.memoryCards[0].load(image))
        return 0;
    // InitCARD, StartCARD, _bu_init, a search through the directory and its load.
    static const uint8_t calls[] = {
        13, 0, 0,   0, 0, 0,                                                        // InitCARD(0)
        14, 0, 0,   0, 0, 0,                                                        // StartCARD
        0,  0, 0,   0, 0, 0,                                                        // _bu_init
        10, 1, '*', 1, 2, 0, 0,                                                     // firstfile("bu00:*")
        11, 0, 2,   0, 0, 0, 11,   0,    2,    0,    0,    0,    11, 0, 2, 0, 0, 0, // nextfile
        2,  0, 0,   0, 0, 0, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF,                    // _card_load(0) and frames
    };
    qv::fuzz::CardCalls(calls, sizeof(calls)).run(sys);
    if (size > image.size())
        qv::fuzz::CardCalls(data + image.size(), size - image.size()).run(sys);
    return 0;
}
