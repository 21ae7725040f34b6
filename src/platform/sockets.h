#pragma once
// Stream sockets as the debug server uses them: a listening socket on the loopback address
// only, the connections it accepts, reads and writes that never block, and a wait for a set
// of sockets to become readable.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv::plat {

using Socket = uint64_t;
// A socket that is not open: all ones.
inline constexpr Socket noSocket = ~Socket(0);

// How a read or a write went: some bytes moved, the peer closed (reads only), nothing can
// move now without waiting, or the connection failed.
enum class Transfer { moved, closed, wouldBlock, failed };

struct TransferResult {
    Transfer state = Transfer::failed;
    std::size_t count = 0;
};

class Sockets {
public:
    virtual ~Sockets() = default;
    // Readies the service for this user; false when it cannot be had.
    [[nodiscard]] virtual bool start() = 0;
    // Gives back what start took.
    virtual void stop() = 0;
    // A new stream socket, or noSocket.
    virtual Socket openStream() = 0;
    // Binds to 127.0.0.1 at the port; false with the platform's error number.
    [[nodiscard]] virtual bool bindLoopback(Socket socket, uint16_t port, int& error) = 0;
    [[nodiscard]] virtual bool listen(Socket socket, int backlog) = 0;
    virtual bool setNonBlocking(Socket socket) = 0;
    // Sends small writes at once instead of gathering them.
    virtual bool setNoDelay(Socket socket) = 0;
    // A waiting connection, or noSocket when none waits or the accept failed.
    virtual Socket accept(Socket listener) = 0;
    virtual TransferResult receive(Socket socket, std::span<uint8_t> buffer) = 0;
    virtual TransferResult send(Socket socket, std::span<const uint8_t> bytes) = 0;
    // Waits at most ms for any of the sockets to have something to read (a listener: a
    // connection to accept; a connection: bytes, or the peer's close). The readable ones go
    // to ready; false when the wait itself failed.
    [[nodiscard]] virtual bool waitReadable(std::span<const Socket> sockets, int ms, std::vector<Socket>& ready) = 0;
    virtual void close(Socket socket) = 0;
};

// The operating system's sockets.
std::unique_ptr<Sockets> makePosixSockets();

} // namespace qv::plat
