#pragma once
// A debug server over in-memory sockets, listening, with a way for a test's client to send
// a line and read what came back.

#include <memory>
#include <string>

#include "app/debug/debug_server.h"
#include "platform/sockets_fake.h"

#include <gtest/gtest.h>

namespace qv::test {

struct DebugFixture {
    static constexpr uint16_t port = 4711;

    DebugFixture()
    {
        std::string reason;
        EXPECT_TRUE(server.link().listen(port, reason)) << reason;
    }

    // A client connected and accepted.
    plat::Socket connect()
    {
        const plat::Socket client = net.connect(port);
        server.pollSockets(0);
        return client;
    }

    // Sends the bytes, lets the server take them, and gives what it sent back.
    std::string ask(plat::Socket client, const std::string& bytes)
    {
        net.peerSend(client, bytes);
        server.pollSockets(0);
        return net.peerTake(client);
    }

    std::unique_ptr<plat::FakeSockets> made = std::make_unique<plat::FakeSockets>();
    plat::FakeSockets& net = *made;
    DebugServer server{std::move(made)};
};

} // namespace qv::test
