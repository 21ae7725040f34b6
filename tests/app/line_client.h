#pragma once
// A debugger's side of the debug port for tests: a real TCP connection to 127.0.0.1 that
// sends command lines and reads replies up to their "ok" or "err" line. Reads give up after
// ten seconds (or the wait given), so a server that never answers fails the test instead of
// hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace qv::test {

class LineClient {
public:
    LineClient() = default;
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;
    ~LineClient()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool connect(uint16_t port, long waitSeconds = 10)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{waitSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return true;
    }

    // The next reply, its closing line included; what came so far when the connection
    // ended or the wait ran out.
    std::string reply()
    {
        std::string text;
        while (true) {
            const std::size_t feed = pending.find('\n');
            if (feed != std::string::npos) {
                const std::string line = pending.substr(0, feed);
                text += pending.substr(0, feed + 1);
                pending.erase(0, feed + 1);
                if (line == "ok" || line.rfind("err ", 0) == 0)
                    return text;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Ended, unless the wait ran out: a server that closes with bytes of ours
                // unread resets the connection instead of closing it.
                closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                return text + pending;
            }
            pending.append(buffer, std::size_t(n));
        }
    }

    std::string ask(const std::string& line)
    {
        send(line + "\n");
        return reply();
    }

    int fd = -1;
    bool closed = false;
    std::string pending;
};

} // namespace qv::test
