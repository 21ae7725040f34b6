#include "app/debug_server.h"

#include <algorithm>
#include <cstdio>

#include "base/ascii_case.h"
#include "base/log.h"
#include "console/system.h"
#include "cpu/gte_flag_tally.h"

namespace qv {

namespace {

constexpr std::size_t readPiece = 4096;
// Input a client may send without a line feed before it is dropped: 1 MiB.
constexpr std::size_t inputLimit = 0x100000;
constexpr std::size_t sendPiece = 65536;
// A reply gives up after this many waits in a row of a second each for the socket to take
// more.
constexpr int sendWaits = 6;
constexpr int sendWaitMs = 1000;
// One pass of select reads at most this many sockets, the listener first.
constexpr std::size_t readSetLimit = 64;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

DebugServer::DebugServer(std::unique_ptr<plat::Sockets> socketService) : sockets(std::move(socketService))
{
    host.engine = "interp";
}

DebugServer::~DebugServer()
{
    for (Client& client : clients)
        if (client.socket != plat::noSocket)
            sockets->close(client.socket);
    clients.clear();
    if (listenSocket != plat::noSocket)
        sockets->close(listenSocket);
    listenSocket = plat::noSocket;
    if (wsaStarted)
        sockets->stop();
}

bool DebugServer::listen(uint16_t wantedPort, std::string& reason)
{
    if (listening())
        return true;
    if (!wsaStarted) {
        if (!sockets->start()) {
            reason = "WSAStartup failed";
            return false;
        }
        wsaStarted = true;
    }
    const plat::Socket socket = sockets->openStream();
    if (socket == plat::noSocket) {
        reason = "socket() failed";
        return false;
    }
    int error = 0;
    if (!sockets->bindLoopback(socket, wantedPort, error)) {
        char text[120];
        std::snprintf(text, sizeof text, "bind to 127.0.0.1:%u failed (error %d) - port in use?", unsigned(wantedPort),
                      error);
        reason = text;
        sockets->close(socket);
        return false;
    }
    if (!sockets->listen(socket, 4)) {
        reason = "listen() failed";
        sockets->close(socket);
        return false;
    }
    sockets->setNonBlocking(socket);
    listenSocket = socket;
    port = wantedPort;
    return true;
}

uint64_t DebugServer::frameNumber() const
{
    if (host.frame)
        return host.frame();
    return system ? system->frameCounter : 0;
}

void DebugServer::closeClient(Client& client)
{
    if (client.socket != plat::noSocket)
        sockets->close(client.socket);
    client.socket = plat::noSocket;
}

void DebugServer::removeClosedClients()
{
    if (receiving == 0)
        clients.remove_if([](const Client& client) { return client.socket == plat::noSocket; });
}

void DebugServer::pollSockets(int ms)
{
    if (!listening())
        return;
    removeClosedClients();
    std::vector<plat::Socket> readSet{listenSocket};
    for (const Client& client : clients)
        if (readSet.size() < readSetLimit && client.socket != plat::noSocket)
            readSet.push_back(client.socket);
    std::vector<plat::Socket> ready;
    if (!sockets->waitReadable(readSet, ms, ready) || ready.empty())
        return;
    const auto isReady = [&ready](plat::Socket socket) {
        for (plat::Socket r : ready)
            if (r == socket)
                return true;
        return false;
    };
    // Clients accepted in this pass are read from the next one.
    const std::size_t known = clients.size();
    if (isReady(listenSocket)) {
        while (true) {
            const plat::Socket accepted = sockets->accept(listenSocket);
            if (accepted == plat::noSocket)
                break;
            sockets->setNonBlocking(accepted);
            sockets->setNoDelay(accepted);
            Client client;
            client.socket = accepted;
            clients.push_back(std::move(client));
        }
    }
    std::size_t index = 0;
    for (Client& client : clients) {
        if (index++ == known)
            break;
        if (client.socket != plat::noSocket && isReady(client.socket))
            receive(client);
    }
    removeClosedClients();
}

bool DebugServer::looksLikeWebRequest(Client& client, const std::string& line)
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

void DebugServer::receive(Client& client)
{
    ++receiving;
    uint8_t buffer[readPiece];
    while (true) {
        const plat::TransferResult got = sockets->receive(client.socket, buffer);
        if (got.state == plat::Transfer::wouldBlock)
            break;
        if (got.state != plat::Transfer::moved) {
            closeClient(client);
            break;
        }
        client.input.append(reinterpret_cast<const char*>(buffer), got.count);
        if (client.input.size() > inputLimit) {
            closeClient(client);
            break;
        }
        if (got.count < readPiece)
            break;
    }
    while (client.socket != plat::noSocket) {
        const std::size_t feed = client.input.find('\n');
        if (feed == std::string::npos)
            break;
        std::string line = client.input.substr(0, feed);
        client.input.erase(0, feed + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (looksLikeWebRequest(client, line))
            break;
        dispatch(client, line);
    }
    --receiving;
}

void DebugServer::sendReply(Client& client, const std::string& out, bool ok, const std::string& err)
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
    std::size_t sent = 0;
    int waits = 0;
    while (sent < text.size()) {
        const std::size_t piece = std::min(sendPiece, text.size() - sent);
        const plat::TransferResult result =
            sockets->send(client.socket, {reinterpret_cast<const uint8_t*>(text.data()) + sent, piece});
        if (result.state == plat::Transfer::moved && result.count > 0) {
            sent += result.count;
            waits = 0;
            continue;
        }
        if (result.state != plat::Transfer::wouldBlock)
            break;
        if (!sockets->waitWritable(client.socket, sendWaitMs) && ++waits == sendWaits)
            break;
    }
    if (sent < text.size())
        closeClient(client);
}

} // namespace qv
