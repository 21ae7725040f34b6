#pragma once

// The debug port's wire: the listening socket on 127.0.0.1, the clients (at most 16, the
// quiet ones dropped), the bytes each sends cut into lines, and the replies queued and sent
// as each socket takes them. It owns no thread: its sockets never block and are polled by
// its owner. Every complete line goes to the line handler, which answers through sendReply.
// Closed until listen succeeds; while closed, polling returns at once.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/sockets.h"

namespace qv {

struct DebugClient {
    plat::Socket socket = plat::noSocket;
    // Bytes received and not yet cut into lines.
    std::string input;
    // A reply is deferred (wait or settle) until untilFrame (0: none), or a hold.
    bool waiting = false;
    uint64_t untilFrame = 0;
    bool settle = false;
    // Its first line has been looked at (a web request is dropped there).
    bool firstLineSeen = false;
    // Replies not yet taken by the socket: the bytes from `outputSent` on.
    std::string output;
    std::size_t outputSent = 0;
    // When bytes last moved either way (monotonic ns); a quiet client can be dropped.
    int64_t lastActiveNs = 0;
};

// What the wire hands each complete line to, without its line end and trailing spaces.
class DebugLineHandler {
public:
    virtual ~DebugLineHandler() = default;
    virtual void handleLine(DebugClient& client, const std::string& line) = 0;
};

class DebugLink {
public:
    DebugLink(std::unique_ptr<plat::Sockets> sockets, DebugLineHandler& handler);
    ~DebugLink();
    DebugLink(const DebugLink&) = delete;
    DebugLink& operator=(const DebugLink&) = delete;

    [[nodiscard]] bool listen(uint16_t port, std::string& reason);
    bool listening() const { return listenSocket_ != plat::noSocket; }
    uint16_t port() const { return port_; }
    plat::Socket listenSocket() const { return listenSocket_; }
    // Waits up to ms for a newcomer or bytes, takes them, and runs the complete lines.
    void poll(int ms);
    // Takes in what the sockets hold without running a line, and takes out the first line
    // of the first client whose next complete line is `wanted`: that client, or null. The
    // other lines wait for the next poll, in their order.
    DebugClient* takeFirstLine(const std::string& wanted);
    // The reply to a line: the text, then "ok" or "err" with the one-line reason.
    void sendReply(DebugClient& client, const std::string& out, bool ok, const std::string& err);
    // The clients connected; a closed one (no socket) stays listed while lines are run.
    std::list<DebugClient>& clients() { return clients_; }

private:
    // Newcomers accepted and the ready clients' bytes kept in their input, waiting up to ms;
    // the count of clients read from (those accepted in this pass come after them).
    std::size_t gather(int ms);
    void finishPass();
    void receive(DebugClient& client);
    void runLines(DebugClient& client);
    void removeClosedClients();
    void closeClient(DebugClient& client);
    // Sends what the socket takes now without waiting; a failed send closes the client.
    void flushOutput(DebugClient& client);
    void acceptClients(int64_t nowNs);
    // Makes room for a newcomer when the clients are at their limit; false when none can go.
    bool makeRoom(int64_t nowNs);
    void dropQuietClients(int64_t nowNs);
    bool looksLikeWebRequest(DebugClient& client, const std::string& line);

    std::unique_ptr<plat::Sockets> sockets_;
    DebugLineHandler& handler_;
    plat::Socket listenSocket_ = plat::noSocket;
    uint16_t port_ = 0;
    // The platform's socket service was started by this object.
    bool serviceStarted_ = false;
    std::list<DebugClient> clients_;
    // Set while lines are being run; closed clients stay listed until it clears.
    int receiving_ = 0;
};

} // namespace qv
