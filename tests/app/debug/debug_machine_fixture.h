#pragma once
// A debug server over in-memory sockets attached to a fresh machine, with one client
// connected and the coprocessor-0 registers lent as a host lends them.

#include <string>

#include "app/debug/debug_fixture.h"
#include "console/system.h"

namespace qv::test {

struct DebugMachineFixture {
    DebugMachineFixture()
    {
        DebugHost host;
        host.cop0 = cop0;
        f.server.attach(&machine, std::move(host));
        client = f.connect();
    }

    // The reply to one command line.
    std::string ask(const std::string& line) { return f.ask(client, line + "\n"); }

    System machine;
    uint32_t cop0[16] = {};
    DebugFixture f;
    plat::Socket client = plat::noSocket;
};

} // namespace qv::test
