#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::plat {

namespace {

int fdOf(Socket socket)
{
    return int(socket);
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

class PosixSockets final : public Sockets {
public:
    bool start() override { return true; }
    void stop() override {}

    Socket openStream() override
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? noSocket : Socket(fd);
    }

    bool bindLoopback(Socket socket, uint16_t port, int& error) override
    {
        // A port left in its closing wait by the last run can be bound again at once; a
        // port another program listens on still cannot.
        const int on = 1;
        ::setsockopt(fdOf(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fdOf(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        error = errno;
        return false;
    }

    bool listen(Socket socket, int backlog) override { return ::listen(fdOf(socket), backlog) == 0; }

    bool setNonBlocking(Socket socket) override
    {
        const int flags = ::fcntl(fdOf(socket), F_GETFL, 0);
        return flags >= 0 && ::fcntl(fdOf(socket), F_SETFL, flags | O_NONBLOCK) == 0;
    }

    bool setNoDelay(Socket socket) override
    {
        const int on = 1;
        return ::setsockopt(fdOf(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
    }

    Socket accept(Socket listener) override
    {
        const int fd = ::accept4(fdOf(listener), nullptr, nullptr, SOCK_CLOEXEC);
        return fd < 0 ? noSocket : Socket(fd);
    }

    TransferResult receive(Socket socket, std::span<uint8_t> buffer) override
    {
        const ssize_t got = ::recv(fdOf(socket), buffer.data(), buffer.size(), 0);
        if (got > 0)
            return {Transfer::moved, std::size_t(got)};
        if (got == 0)
            return {Transfer::closed, 0};
        return {wouldBlock(errno) || errno == EINTR ? Transfer::wouldBlock : Transfer::failed, 0};
    }

    TransferResult send(Socket socket, std::span<const uint8_t> bytes) override
    {
        // No signal when the peer has gone: the failed send says so instead.
        const ssize_t sent = ::send(fdOf(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0)
            return {Transfer::moved, std::size_t(sent)};
        return {wouldBlock(errno) || errno == EINTR ? Transfer::wouldBlock : Transfer::failed, 0};
    }

    bool waitReadable(std::span<const Socket> sockets, int ms, std::vector<Socket>& ready) override
    {
        ready.clear();
        std::vector<pollfd> fds;
        fds.reserve(sockets.size());
        for (Socket socket : sockets)
            fds.push_back({fdOf(socket), POLLIN, 0});
        const int count = ::poll(fds.data(), nfds_t(fds.size()), ms);
        if (count < 0)
            return errno == EINTR;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                ready.push_back(sockets[i]);
        return true;
    }

    void close(Socket socket) override
    {
        if (socket != noSocket)
            ::close(fdOf(socket));
    }
};

} // namespace

std::unique_ptr<Sockets> makePosixSockets()
{
    return std::make_unique<PosixSockets>();
}

} // namespace qv::plat
