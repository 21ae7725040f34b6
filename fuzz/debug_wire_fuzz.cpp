// The debug port's line framing and word parsers: the bytes arrive in segments at a server
// over in-memory sockets, every complete line is cut into words and run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"
#include "platform/sockets_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& word : qv::splitCommandWords(bytes)) {
        uint32_t hex = 0;
        uint64_t number = 0;
        (void)qv::parseHex(word, &hex);
        (void)qv::parseNumber(word, &number);
        (void)qv::registerIndex(word);
    }

    auto made = std::make_unique<qv::plat::FakeSockets>();
    qv::plat::FakeSockets& net = *made;
    qv::DebugServer server(std::move(made));
    std::string reason;
    if (!server.link().listen(4711, reason))
        return 0;
    const qv::plat::Socket client = net.connect(4711);
    server.link().poll(0);
    // The first byte sets the segment length, so lines split across segments are tried too.
    const std::size_t segment = size == 0 ? 1 : std::size_t(data[0]) + 1;
    for (std::size_t at = 0; at < bytes.size() && net.isOpen(client); at += segment) {
        net.peerSend(client, bytes.substr(at, segment));
        server.link().poll(0);
        net.peerTake(client);
    }
    return 0;
}
