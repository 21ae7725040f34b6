#pragma once
// Sockets for tests, all in memory: a listener on a port takes connections a test makes,
// bytes a test's peer sends arrive for reading, what the program sends is kept for the
// peer to read, and a connection can be made to take no more bytes. Starting, opening,
// binding and listening fail on demand. Waits never wait; they answer from the state.

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/sockets.h"

namespace qv::plat {

class FakeSockets final : public Sockets {
public:
    // A connection as its two ends see it; the peer's end belongs to the test.
    struct Connection {
        std::string toProgram;   // sent by the peer, not read yet
        std::string fromProgram; // sent by the program, not taken by the peer yet
        bool peerClosed = false;
        bool programClosed = false;
        // Bytes the program may still send before a send would block; unlimited below 0.
        long room = -1;
        bool failReads = false;
    };

    // Failures asked for.
    bool failStart = false;
    bool failOpen = false;
    int bindError = 0;
    bool failListen = false;
    std::set<uint16_t> portsInUse;

    // A peer connects to the port; the connection's socket as the program will accept it,
    // or noSocket when nothing listens there.
    Socket connect(uint16_t port);
    void peerSend(Socket connection, const std::string& bytes);
    // What the program sent since the last take.
    std::string peerTake(Socket connection);
    void peerClose(Socket connection);
    Connection& connection(Socket socket) { return connections_.at(socket); }
    bool isOpen(Socket socket) const;

    // What outlives the fake: the sockets closed, in order, and the stops.
    struct Tally {
        std::vector<Socket> closed;
        int stops = 0;
    };
    std::shared_ptr<Tally> tally = std::make_shared<Tally>();
    int starts = 0;
    std::vector<int> readableWaitMs;

    bool start() override;
    void stop() override { ++tally->stops; }
    Socket openStream() override;
    bool bindLoopback(Socket socket, uint16_t port, int& error) override;
    bool listen(Socket socket, int backlog) override;
    bool setNonBlocking(Socket) override { return true; }
    bool setNoDelay(Socket) override { return true; }
    Socket accept(Socket listener) override;
    TransferResult receive(Socket socket, std::span<uint8_t> buffer) override;
    TransferResult send(Socket socket, std::span<const uint8_t> bytes) override;
    bool waitReadable(std::span<const Socket> sockets, int ms, std::vector<Socket>& ready) override;
    void close(Socket socket) override;

private:
    struct Listener {
        uint16_t port = 0;
        bool listening = false;
        std::deque<Socket> pending;
    };
    Socket next_ = 3;
    std::map<Socket, Listener> listeners_;
    std::map<Socket, Connection> connections_;
    std::set<Socket> open_;
};

} // namespace qv::plat
