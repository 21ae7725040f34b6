#include "app/debug/debug_link.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/sockets_fake.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Takes every line as it comes and answers with it, so the wire is seen without the commands.
struct EchoHandler : DebugLineHandler {
    DebugLink* link = nullptr;
    std::vector<std::string> lines;

    void handleLine(DebugClient& client, const std::string& line) override
    {
        lines.push_back(line);
        link->sendReply(client, "said " + line, line != "bad", "a bad\nline");
    }
};

// A link listening on port 4711 of fake sockets, its lines echoed.
class DebugLinkTest : public ::testing::Test {
protected:
    void listen()
    {
        std::string reason;
        ASSERT_TRUE(link.listen(4711, reason)) << reason;
        handler.link = &link;
    }

    std::unique_ptr<plat::FakeSockets> made = std::make_unique<plat::FakeSockets>();
    plat::FakeSockets& net = *made;
    EchoHandler handler;
    DebugLink link{std::move(made), handler};
};

TEST_F(DebugLinkTest, CompleteLinesReachTheHandlerAndItsRepliesGoBack)
{
    ASSERT_NO_FATAL_FAILURE(listen());
    const plat::Socket client = net.connect(4711);
    link.poll(0);

    // A line sent in two pieces is one line; its CR and trailing spaces are cut off.
    net.peerSend(client, "fir");
    link.poll(0);
    EXPECT_TRUE(handler.lines.empty());
    net.peerSend(client, "st  \r\nbad\n");
    link.poll(0);
    EXPECT_EQ(handler.lines, (std::vector<std::string>{"first", "bad"}));
    EXPECT_EQ(net.peerTake(client), "said first\nok\nsaid bad\nerr a bad line\n");
    ASSERT_EQ(link.clients().size(), 1u);
    EXPECT_EQ(link.port(), 4711);
}

TEST_F(DebugLinkTest, ALineLookedForIsTakenOnlyWhereItComesFirstAndTheRestRunInOrderLater)
{
    ASSERT_NO_FATAL_FAILURE(listen());
    const plat::Socket busy = net.connect(4711);
    const plat::Socket stopping = net.connect(4711);
    // Newcomers are accepted by one look and read by the next; neither runs a line.
    EXPECT_EQ(link.takeFirstLine("quit"), nullptr);
    net.peerSend(busy, "status\nquit\n");
    net.peerSend(stopping, "quit  \r\nafter\n");
    DebugClient* taken = link.takeFirstLine("quit");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->socket, link.clients().back().socket);
    EXPECT_TRUE(handler.lines.empty());
    // The busy client's quit comes after a line of its own, so it is not taken ahead of it.
    EXPECT_EQ(link.takeFirstLine("quit"), nullptr);

    link.poll(0);
    EXPECT_EQ(handler.lines, (std::vector<std::string>{"status", "quit", "after"}));
    EXPECT_EQ(net.peerTake(busy), "said status\nok\nsaid quit\nok\n");
    EXPECT_EQ(net.peerTake(stopping), "said after\nok\n");
}

} // namespace
} // namespace qv::test
