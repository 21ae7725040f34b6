#include "platform/sockets_fake.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qv::plat {

bool FakeSockets::start()
{
    ++starts;
    return !failStart;
}

Socket FakeSockets::openStream()
{
    if (failOpen)
        return noSocket;
    const Socket socket = next_++;
    listeners_[socket] = {};
    open_.insert(socket);
    return socket;
}

bool FakeSockets::bindLoopback(Socket socket, uint16_t port, int& error)
{
    if (bindError != 0 || portsInUse.count(port)) {
        error = bindError != 0 ? bindError : EADDRINUSE;
        return false;
    }
    listeners_.at(socket).port = port;
    return true;
}

bool FakeSockets::listen(Socket socket, int)
{
    if (failListen)
        return false;
    Listener& listener = listeners_.at(socket);
    listener.listening = true;
    portsInUse.insert(listener.port);
    return true;
}

Socket FakeSockets::connect(uint16_t port)
{
    for (auto& [socket, listener] : listeners_)
        if (open_.count(socket) && listener.listening && listener.port == port) {
            const Socket made = next_++;
            connections_[made] = {};
            listener.pending.push_back(made);
            return made;
        }
    return noSocket;
}

Socket FakeSockets::accept(Socket socket)
{
    Listener& listener = listeners_.at(socket);
    if (listener.pending.empty())
        return noSocket;
    const Socket made = listener.pending.front();
    listener.pending.pop_front();
    open_.insert(made);
    return made;
}

void FakeSockets::peerSend(Socket socket, const std::string& bytes)
{
    connections_.at(socket).toProgram += bytes;
}

std::string FakeSockets::peerTake(Socket socket)
{
    return std::exchange(connections_.at(socket).fromProgram, {});
}

void FakeSockets::peerClose(Socket socket)
{
    connections_.at(socket).peerClosed = true;
}

bool FakeSockets::isOpen(Socket socket) const
{
    return open_.count(socket) != 0;
}

TransferResult FakeSockets::receive(Socket socket, std::span<uint8_t> buffer)
{
    Connection& c = connections_.at(socket);
    if (c.failReads)
        return {Transfer::failed, 0};
    if (c.toProgram.empty())
        return {c.peerClosed ? Transfer::closed : Transfer::wouldBlock, 0};
    const std::size_t count = std::min(buffer.size(), c.toProgram.size());
    std::copy_n(c.toProgram.begin(), count, buffer.begin());
    c.toProgram.erase(0, count);
    return {Transfer::moved, count};
}

TransferResult FakeSockets::send(Socket socket, std::span<const uint8_t> bytes)
{
    Connection& c = connections_.at(socket);
    if (c.peerClosed)
        return {Transfer::failed, 0};
    std::size_t count = bytes.size();
    if (c.room >= 0) {
        if (c.room == 0)
            return {Transfer::wouldBlock, 0};
        count = std::min(count, std::size_t(c.room));
        c.room -= long(count);
    }
    c.fromProgram.append(reinterpret_cast<const char*>(bytes.data()), count);
    return {Transfer::moved, count};
}

bool FakeSockets::waitReadable(std::span<const Socket> sockets, int ms, std::vector<Socket>& ready)
{
    readableWaitMs.push_back(ms);
    ready.clear();
    for (Socket socket : sockets) {
        const auto listener = listeners_.find(socket);
        if (listener != listeners_.end()) {
            if (!listener->second.pending.empty())
                ready.push_back(socket);
            continue;
        }
        const Connection& c = connections_.at(socket);
        if (!c.toProgram.empty() || c.peerClosed || c.failReads)
            ready.push_back(socket);
    }
    return true;
}

void FakeSockets::close(Socket socket)
{
    tally->closed.push_back(socket);
    open_.erase(socket);
    const auto listener = listeners_.find(socket);
    if (listener != listeners_.end()) {
        if (listener->second.listening)
            portsInUse.erase(listener->second.port);
        listener->second.listening = false;
        return;
    }
    const auto c = connections_.find(socket);
    if (c != connections_.end())
        c->second.programClosed = true;
}

} // namespace qv::plat
