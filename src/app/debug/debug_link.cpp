#include "app/debug/debug_link.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/ascii_case.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace qv {

namespace {

constexpr std::size_t readPiece = 4096;
// Input a client may send without a line feed before it is dropped: 1 MiB.
constexpr std::size_t inputLimit = 0x100000;
constexpr std::size_t sendPiece = 65536;
// Clients served at once. A newcomer past them is told so and closed at once, so a flood of
// connections cannot use up the process's descriptors (which card and settings writes need).
constexpr std::size_t clientLimit = 16;
// A client that has neither sent nor taken a byte for this long, and waits for no deferred
// reply, is dropped.
constexpr int64_t idleLimitNs = 600'000'000'000;
// With every place taken, a newcomer takes the place of the client quiet the longest when it
// has been quiet this long, so idle connections cannot lock a debugger out.
constexpr int64_t roomQuietNs = 10'000'000'000;
// Replies are queued and sent as the socket takes them, so a client that does not read never
// holds up the frame. One that leaves more than this unread when another reply comes is
// dropped: what it holds stays bounded by this and one reply.
constexpr std::size_t outputLimit = 8 << 20;

unsigned long long seconds(int64_t ns)
{
    return static_cast<unsigned long long>(ns / 1'000'000'000);
}

// A line as the handler is given it: without its line end and trailing spaces.
std::string trimmedLine(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

DebugLink::DebugLink(std::unique_ptr<plat::Sockets> sockets, DebugLineHandler& handler)
    : sockets_(std::move(sockets)), handler_(handler)
{}

DebugLink::~DebugLink()
{
    for (DebugClient& client : clients_)
        if (client.socket != plat::noSocket)
            sockets_->close(client.socket);
    clients_.clear();
    if (listenSocket_ != plat::noSocket)
        sockets_->close(listenSocket_);
    listenSocket_ = plat::noSocket;
    if (serviceStarted_)
        sockets_->stop();
}

bool DebugLink::listen(uint16_t wantedPort, std::string& reason)
{
    if (listening())
        return true;
    if (!serviceStarted_) {
        if (!sockets_->start()) {
            reason = "WSAStartup failed";
            return false;
        }
        serviceStarted_ = true;
    }
    const plat::Socket socket = sockets_->openStream();
    if (socket == plat::noSocket) {
        reason = "socket() failed";
        return false;
    }
    int error = 0;
    if (!sockets_->bindLoopback(socket, wantedPort, error)) {
        char text[120];
        std::snprintf(text, sizeof text, "bind to 127.0.0.1:%u failed (error %d) - port in use?", unsigned(wantedPort),
                      error);
        reason = text;
        sockets_->close(socket);
        return false;
    }
    if (!sockets_->listen(socket, 4)) {
        reason = "listen() failed";
        sockets_->close(socket);
        return false;
    }
    sockets_->setNonBlocking(socket);
    listenSocket_ = socket;
    port_ = wantedPort;
    return true;
}

void DebugLink::closeClient(DebugClient& client)
{
    if (client.socket != plat::noSocket)
        sockets_->close(client.socket);
    client.socket = plat::noSocket;
    client.output.clear();
    client.outputSent = 0;
}

void DebugLink::removeClosedClients()
{
    if (receiving_ == 0)
        clients_.remove_if([](const DebugClient& client) { return client.socket == plat::noSocket; });
}

bool DebugLink::makeRoom(int64_t nowNs)
{
    std::size_t open = 0;
    DebugClient* quietest = nullptr;
    for (DebugClient& client : clients_) {
        if (client.socket == plat::noSocket)
            continue;
        ++open;
        // A client waiting for its deferred reply is quiet by design.
        if (!client.waiting && (!quietest || client.lastActiveNs < quietest->lastActiveNs))
            quietest = &client;
    }
    if (open < clientLimit)
        return true;
    if (!quietest || nowNs - quietest->lastActiveNs < roomQuietNs)
        return false;
    logLine("debug", "dropped a client quiet for %llu s to make room for a new one",
            seconds(nowNs - quietest->lastActiveNs));
    closeClient(*quietest);
    return true;
}

void DebugLink::acceptClients(int64_t nowNs)
{
    // Every waiting connection is taken, the listening socket being non-blocking, so the
    // ones there is no room for do not wait in the backlog.
    while (true) {
        const plat::Socket accepted = sockets_->accept(listenSocket_);
        if (accepted == plat::noSocket)
            break;
        sockets_->setNonBlocking(accepted);
        if (!makeRoom(nowNs)) {
            const std::string line = "err the debug server serves " + std::to_string(clientLimit) +
                                     " clients at once and has no room for another; close one and connect again\n";
            (void)sockets_->send(accepted, {reinterpret_cast<const uint8_t*>(line.data()), line.size()});
            sockets_->close(accepted);
            continue;
        }
        sockets_->setNoDelay(accepted);
        DebugClient client;
        client.socket = accepted;
        client.lastActiveNs = nowNs;
        clients_.push_back(std::move(client));
    }
}

void DebugLink::dropQuietClients(int64_t nowNs)
{
    for (DebugClient& client : clients_) {
        if (client.socket == plat::noSocket || client.waiting || nowNs - client.lastActiveNs < idleLimitNs)
            continue;
        logLine("debug", "dropped a client quiet for %llu s", seconds(nowNs - client.lastActiveNs));
        closeClient(client);
    }
}

void DebugLink::poll(int ms)
{
    if (!listening())
        return;
    const std::size_t known = gather(ms);
    // Lines a look for one line left in a client's input are run here too, in their order.
    std::size_t index = 0;
    for (DebugClient& client : clients_) {
        if (index++ == known)
            break;
        runLines(client);
    }
    finishPass();
}

DebugClient* DebugLink::takeFirstLine(const std::string& wanted)
{
    if (!listening())
        return nullptr;
    gather(0);
    DebugClient* found = nullptr;
    for (DebugClient& client : clients_) {
        const std::size_t feed = client.input.find('\n');
        if (client.socket == plat::noSocket || feed == std::string::npos ||
            trimmedLine(client.input.substr(0, feed)) != wanted)
            continue;
        client.input.erase(0, feed + 1);
        client.firstLineSeen = true;
        found = &client;
        break;
    }
    finishPass();
    return found;
}

std::size_t DebugLink::gather(int ms)
{
    removeClosedClients();
    // Replies left from earlier passes go on as far as their sockets take them.
    for (DebugClient& client : clients_)
        if (client.outputSent < client.output.size())
            flushOutput(client);
    std::vector<plat::Socket> readSet{listenSocket_};
    for (const DebugClient& client : clients_)
        if (client.socket != plat::noSocket)
            readSet.push_back(client.socket);
    std::vector<plat::Socket> ready;
    const bool waited = sockets_->waitReadable(readSet, ms, ready);
    // Clients accepted in this pass are read from the next one.
    const std::size_t known = clients_.size();
    if (!waited || ready.empty())
        return known;
    const auto isReady = [&ready](plat::Socket socket) {
        return std::find(ready.begin(), ready.end(), socket) != ready.end();
    };
    if (isReady(listenSocket_))
        acceptClients(plat::monotonicNs());
    std::size_t index = 0;
    for (DebugClient& client : clients_) {
        if (index++ == known)
            break;
        if (client.socket != plat::noSocket && isReady(client.socket))
            receive(client);
    }
    return known;
}

void DebugLink::finishPass()
{
    dropQuietClients(plat::monotonicNs());
    removeClosedClients();
}

bool DebugLink::looksLikeWebRequest(DebugClient& client, const std::string& line)
{
    const bool first = !client.firstLineSeen;
    client.firstLineSeen = true;
    // A page in a browser can reach the port: its request starts with the method, and
    // carries a Host header.
    if ((first && (startsWith(line, "GET ") || startsWith(line, "POST "))) || startsWith(toLower(line), "host:")) {
        logLine("debug", "dropped a client whose first line looks like a web request: a page in a browser, not a "
                         "debugger, reached the port");
        closeClient(client);
        return true;
    }
    return false;
}

void DebugLink::receive(DebugClient& client)
{
    uint8_t buffer[readPiece];
    while (true) {
        const plat::TransferResult got = sockets_->receive(client.socket, buffer);
        if (got.state == plat::Transfer::wouldBlock)
            break;
        if (got.state != plat::Transfer::moved) {
            closeClient(client);
            break;
        }
        client.lastActiveNs = plat::monotonicNs();
        client.input.append(reinterpret_cast<const char*>(buffer), got.count);
        if (client.input.size() > inputLimit) {
            closeClient(client);
            break;
        }
        if (got.count < readPiece)
            break;
    }
}

void DebugLink::runLines(DebugClient& client)
{
    ++receiving_;
    while (client.socket != plat::noSocket) {
        const std::size_t feed = client.input.find('\n');
        if (feed == std::string::npos)
            break;
        const std::string line = trimmedLine(client.input.substr(0, feed));
        client.input.erase(0, feed + 1);
        if (looksLikeWebRequest(client, line))
            break;
        handler_.handleLine(client, line);
    }
    --receiving_;
}

void DebugLink::sendReply(DebugClient& client, const std::string& out, bool ok, const std::string& err)
{
    std::string text = out;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (ok) {
        text += "ok\n";
    } else {
        std::string message = err;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        for (char& c : message)
            if (c == '\n' || c == '\r')
                c = ' ';
        text += "err " + message + "\n";
    }
    if (client.socket == plat::noSocket)
        return;
    const std::size_t unsent = client.output.size() - client.outputSent;
    if (unsent > outputLimit) {
        logLine("debug", "dropped a client that leaves its replies unread (%zu bytes waiting)", unsent);
        closeClient(client);
        return;
    }
    client.output.erase(0, client.outputSent);
    client.outputSent = 0;
    client.output += text;
    flushOutput(client);
}

void DebugLink::flushOutput(DebugClient& client)
{
    while (client.socket != plat::noSocket && client.outputSent < client.output.size()) {
        const std::size_t piece = std::min(sendPiece, client.output.size() - client.outputSent);
        const plat::TransferResult result = sockets_->send(
            client.socket, {reinterpret_cast<const uint8_t*>(client.output.data()) + client.outputSent, piece});
        if (result.state == plat::Transfer::wouldBlock)
            return;
        if (result.state != plat::Transfer::moved || result.count == 0) {
            closeClient(client);
            return;
        }
        client.outputSent += result.count;
        client.lastActiveNs = plat::monotonicNs();
    }
    client.output.clear();
    client.outputSent = 0;
}

} // namespace qv
