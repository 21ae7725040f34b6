// The debug port's machine commands (memory, registers, the GTE, exec recording, the
// kernel's reports) on a machine with an interpreter: every complete line is run but those
// asking for targets. The commands run in the process's own folder, removed when it ends, so
// a file a line names to write (`ramraw 3`) is left nowhere. The machine is made before the
// server, so the hooks the commands gave it are never called once the server goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/debug/debug_server.h"
#include "console/system.h"
#include "input_file.h"
#include "platform/sockets_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::fuzz::workInInputFolder();
    std::string lines(reinterpret_cast<const char*>(data), size);
    std::string kept;
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t feed = lines.find('\n', from);
        if (feed == std::string::npos)
            feed = lines.size();
        const std::string line = lines.substr(from, feed - from);
        if (line.find("targets") == std::string::npos)
            kept += line + "\n";
        from = feed + 1;
    }

    qv::System machine;
    auto made = std::make_unique<qv::plat::FakeSockets>();
    qv::plat::FakeSockets& net = *made;
    qv::DebugServer server(std::move(made));
    std::string reason;
    if (!server.link().listen(4711, reason))
        return 0;
    qv::DebugHost host;
    host.regs = machine.cpu.regs;
    host.hi = &machine.cpu.hi;
    host.lo = &machine.cpu.lo;
    host.cop0 = machine.cpu.cop0;
    host.regTags = machine.cpu.tags;
    host.pc = [&machine] { return machine.cpu.pc; };
    server.attach(&machine, std::move(host));
    const qv::plat::Socket client = net.connect(4711);
    server.link().poll(0);
    net.peerSend(client, kept);
    server.link().poll(0);
    net.peerTake(client);
    return 0;
}
