#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

struct Listening {
    Listening()
    {
        EXPECT_TRUE(sockets->start());
        for (port = 47210; port < 47310; ++port) {
            listener = sockets->openStream();
            int error = 0;
            if (sockets->bindLoopback(listener, port, error) && sockets->listen(listener, 4))
                break;
            sockets->close(listener);
            listener = noSocket;
        }
        EXPECT_NE(listener, noSocket);
        EXPECT_TRUE(sockets->setNonBlocking(listener));
    }
    ~Listening() { sockets->close(listener); }

    // A peer's connection, made with the system's own calls.
    int connectPeer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    std::unique_ptr<Sockets> sockets = makePosixSockets();
    Socket listener = noSocket;
    uint16_t port = 0;
};

TEST(PosixSocketsTest, AListenerOnTheLoopbackAcceptsAndMovesBytesWithoutBlocking)
{
    Listening l;
    Sockets& s = *l.sockets;
    EXPECT_EQ(s.accept(l.listener), noSocket) << "nobody has connected";
    const int peer = l.connectPeer();
    std::vector<Socket> ready;
    ASSERT_TRUE(s.waitReadable(std::vector<Socket>{l.listener}, 2000, ready));
    ASSERT_EQ(ready, std::vector<Socket>{l.listener});
    const Socket connection = s.accept(l.listener);
    ASSERT_NE(connection, noSocket);
    EXPECT_TRUE(s.setNonBlocking(connection));
    EXPECT_TRUE(s.setNoDelay(connection));

    uint8_t buffer[16];
    EXPECT_EQ(s.receive(connection, buffer).state, Transfer::wouldBlock);
    ASSERT_EQ(::send(peer, "status\n", 7, 0), 7);
    ASSERT_TRUE(s.waitReadable(std::vector<Socket>{l.listener, connection}, 2000, ready));
    ASSERT_EQ(ready, std::vector<Socket>{connection});
    TransferResult got = s.receive(connection, buffer);
    ASSERT_EQ(got.state, Transfer::moved);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), "status\n");

    const std::string reply = "ok\n";
    got = s.send(connection, {reinterpret_cast<const uint8_t*>(reply.data()), reply.size()});
    EXPECT_EQ(got.state, Transfer::moved);
    EXPECT_EQ(got.count, 3u);
    char peerBuffer[8] = {};
    EXPECT_EQ(::recv(peer, peerBuffer, sizeof peerBuffer, 0), 3);
    EXPECT_STREQ(peerBuffer, "ok\n");

    ::close(peer);
    ASSERT_TRUE(s.waitReadable(std::vector<Socket>{connection}, 2000, ready));
    EXPECT_EQ(s.receive(connection, buffer).state, Transfer::closed);
    // A send to a peer that has gone fails instead of raising a signal.
    for (int i = 0; i < 4 && got.state != Transfer::failed; ++i)
        got = s.send(connection, {reinterpret_cast<const uint8_t*>(reply.data()), reply.size()});
    EXPECT_EQ(got.state, Transfer::failed);
    s.close(connection);
}

TEST(PosixSocketsTest, APortAlreadyListenedOnCannotBeBoundAgain)
{
    Listening l;
    Sockets& s = *l.sockets;
    const Socket second = s.openStream();
    int error = 0;
    EXPECT_FALSE(s.bindLoopback(second, l.port, error));
    EXPECT_NE(error, 0);
    s.close(second);
}

} // namespace
} // namespace qv::plat
