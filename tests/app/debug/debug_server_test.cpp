#include "app/debug/debug_server.h"

#include "app/debug/debug_fixture.h"
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "render/reports/info_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv::test {
namespace {

TEST(DebugServerTest, AFailedListenSaysWhichStepFailed)
{
    const struct {
        const char* name;
        void (*arrange)(plat::FakeSockets&);
        const char* reason;
    } cases[] = {
        {"start", [](plat::FakeSockets& n) { n.failStart = true; }, "WSAStartup failed"},
        {"socket", [](plat::FakeSockets& n) { n.failOpen = true; }, "socket() failed"},
        {"bind", [](plat::FakeSockets& n) { n.portsInUse.insert(4711); },
         "bind to 127.0.0.1:4711 failed (error 98) - port in use?"},
        {"listen", [](plat::FakeSockets& n) { n.failListen = true; }, "listen() failed"},
    };
    for (const auto& c : cases) {
        auto made = std::make_unique<plat::FakeSockets>();
        plat::FakeSockets& net = *made;
        c.arrange(net);
        DebugServer server(std::move(made));
        std::string reason;
        EXPECT_FALSE(server.link().listen(4711, reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(server.link().listening()) << c.name;
        // Whatever socket was made is closed again; the server stays closed and quiet.
        EXPECT_FALSE(net.isOpen(3)) << c.name;
        server.poll();
        server.link().poll(0);
    }
}

TEST(DebugServerTest, LinesEndInLineFeedsOrCarriageReturnLineFeedsAndBlankLinesAreAnsweredOk)
{
    DebugFixture f;
    const plat::Socket client = f.connect();
    const struct {
        const char* sent;
        const char* reply;
    } cases[] = {
        {"\n", "ok\n"},
        {"   \t  \r\n", "ok\n"},
        {"nothing\n", "err unknown command 'nothing' (help lists them)\n"},
        {"nothing  \r \r\n", "err unknown command 'nothing' (help lists them)\n"},
        {"bp\nwatch\n", "no breakpoints\nok\nno watches\nok\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ask(client, c.sent), c.reply) << c.sent;
}

TEST(DebugServerTest, ACommandSplitOverSegmentsRunsWhenItsLineFeedArrives)
{
    DebugFixture f;
    const plat::Socket client = f.connect();
    EXPECT_EQ(f.ask(client, "wat"), "");
    EXPECT_EQ(f.ask(client, "ch li"), "");
    EXPECT_EQ(f.ask(client, "st\r\n"), "no watches\nok\n");
}

TEST(DebugServerTest, AClientSendingMoreThanAMebibyteWithoutALineFeedIsDroppedAlone)
{
    DebugFixture f;
    const plat::Socket big = f.connect();
    const plat::Socket other = f.connect();
    EXPECT_EQ(f.ask(big, std::string(0x100000, 'a')), "");
    EXPECT_TRUE(f.net.isOpen(big));
    EXPECT_EQ(f.ask(big, "a"), "");
    EXPECT_FALSE(f.net.isOpen(big));
    EXPECT_EQ(f.ask(other, "bp\n"), "no breakpoints\nok\n");
    EXPECT_EQ(f.server.link().clients().size(), 1u);
}

TEST(DebugServerTest, AWebRequestIsDroppedBeforeAnyOfItsLinesRuns)
{
    const char* requests[] = {
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:4711\r\n\r\n",
        "POST /quit HTTP/1.1\r\nHost: 127.0.0.1:4711\r\nContent-Length: 5\r\n\r\nquit\n",
        "OPTIONS / HTTP/1.1\r\nhost: 127.0.0.1:4711\r\n\r\n",
    };
    for (const char* request : requests) {
        DebugFixture f;
        const plat::Socket client = f.connect();
        testing::internal::CaptureStdout();
        EXPECT_EQ(f.ask(client, request), request[0] == 'O' ? "err unknown command 'OPTIONS' (help lists them)\n" : "")
            << request;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("[debug] dropped a client whose first line looks like a "
                                                              "web request"),
                  std::string::npos);
        EXPECT_FALSE(f.net.isOpen(client)) << request;
        EXPECT_FALSE(f.server.quitRequested) << request;
    }
    // A debugger's own first word that merely begins like one is a command like any other.
    DebugFixture f;
    const plat::Socket client = f.connect();
    EXPECT_EQ(f.ask(client, "GETTER\n"), "err unknown command 'GETTER' (help lists them)\n");
    EXPECT_TRUE(f.net.isOpen(client));
}

TEST(DebugServerTest, ErrorsOfSeveralLinesArriveAsOneLine)
{
    DebugFixture f;
    DebugHost host;
    host.commands.push_back({"fail", "fails", [](const std::string&, std::string* out) {
                                 *out = "first\r\nsecond\nthird\n\n";
                                 return false;
                             }});
    host.commands.push_back({"quiet", "fails without a word", [](const std::string&, std::string*) { return false; }});
    host.commands.push_back({"echo", "says its arguments", [](const std::string& args, std::string* out) {
                                 *out = "[" + args + "]";
                                 return true;
                             }});
    host.commands.push_back({"status", "never reached", [](const std::string&, std::string* out) {
                                 *out = "host status";
                                 return true;
                             }});
    f.server.attach(nullptr, std::move(host));
    const plat::Socket client = f.connect();
    EXPECT_EQ(f.ask(client, "fail\n"), "err first  second third\n");
    EXPECT_EQ(f.ask(client, "quiet\n"), "ok\n");
    EXPECT_EQ(f.ask(client, "echo  a   \"b  c\" d\n"), "[a b  c d]\nok\n");
    EXPECT_EQ(f.ask(client, "status\n").rfind("engine interp\n", 0), 0u);
}

TEST(DebugServerTest, AWriteCommandNamingAnAbsolutePathOrDotDotIsRefusedBeforeTheHostIsAsked)
{
    DebugFixture f;
    std::vector<std::string> asked;
    DebugHost host;
    const auto record = [&asked](const std::string& args, std::string* out) {
        asked.push_back(args);
        *out = "wrote " + args;
        return true;
    };
    host.shot = record;
    host.trace = record;
    f.server.attach(nullptr, std::move(host));
    const plat::Socket client = f.connect();
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"shot", "err shot [window] PATH.bmp|PATH.png\n"},
        {"shot /tmp/x.png", "err refused to write '/tmp/x.png': a client of the debug port names a file by a plain "
                            "name or a relative path inside the program's folder, with no '..'\n"},
        {"shot window ../x.png", "err refused to write '../x.png': a client of the debug port names a file by a "
                                 "plain name or a relative path inside the program's folder, with no '..'\n"},
        {"trace a/../../x.psxgpu", "err refused to write 'a/../../x.psxgpu': a client of the debug port names a "
                                   "file by a plain name or a relative path inside the program's folder, with no "
                                   "'..'\n"},
        {"shot window a.png", "wrote window a.png\nok\n"},
        {"trace", "wrote \nok\n"},
        {"trace stop", "wrote stop\nok\n"},
        {"trace run.psxgpu", "wrote run.psxgpu\nok\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ask(client, std::string(c.line) + "\n"), c.reply) << c.line;
    EXPECT_EQ(asked, (std::vector<std::string>{"window a.png", "", "stop", "run.psxgpu"}));
}

TEST(DebugServerTest, EveryRendererInfoTopicThatWritesIsHeldToThePathRulesBeforeTheHostIsAsked)
{
    namespace fs = std::filesystem;
    const TempFolder outside("server_paths_outside");
    const std::string kept = outside.write("kept.bin", "kept");
    TempFolder program;
    const fs::path before = fs::current_path();
    fs::current_path(program.root());
    fs::create_symlink(outside.root(), "out");
    program.write("users.bin", "the user's");

    DebugFixture f;
    std::vector<std::string> asked;
    DebugHost host;
    // A renderer that writes every file the topic names, as the backends do.
    host.renderer = [&asked](const std::string& args, std::string* out) {
        asked.push_back(args);
        const std::optional<InfoTopicFiles> files = infoTopicFiles(*rendererInfoTopic(args));
        if (files && files->folder)
            std::ofstream(fs::path(files->path) / "t.bin") << "dump";
        else if (files)
            for (const std::string& file : files->files)
                std::ofstream(file) << "dump";
        *out = "answered";
        return true;
    };
    f.server.attach(nullptr, std::move(host));
    const plat::Socket client = f.connect();
    const std::string climbing = "../" + outside.root().filename().string() + "/kept.bin";
    const char* const topics[] = {"dumpdepth",  "dumplinear", "modeldump", "terraindump",    "hazedump",
                                  "dumpmotion", "dumpmask",   "dumpvrs",   "dumpset",        "dumpguides",
                                  "dumpmirror", "dumpraw",    "canopy 7",  "textures export"};
    int n = 0;
    for (const char* topic : topics) {
        const std::string words = std::string("renderer info ") + topic + " ";
        for (const std::string& path : {kept, climbing, std::string("out/kept.bin"), std::string("a/../../x")}) {
            const std::string reply = f.ask(client, words + path + "\n");
            EXPECT_EQ(reply.rfind("err refused to write '", 0), 0u) << topic << " " << path << ": " << reply;
        }
        const std::string plain = "plain" + std::to_string(n++);
        EXPECT_EQ(f.ask(client, words + plain + "\n"), "answered\nok\n") << topic;
        EXPECT_EQ(f.ask(client, words + plain + "\n"), "answered\nok\n") << topic << ": this run's own";
        EXPECT_EQ(asked.size(), size_t(2 * n)) << topic << ": only the plain names reach the host";
    }
    // A plain name there already, of another's making.
    EXPECT_EQ(f.ask(client, "renderer info dumpmirror users.bin\n"),
              "err refused to write 'users.bin': it is there already and this run did not make it; it is left as it "
              "is\n");
    program.write("set.ppm.rgba16", "the user's");
    EXPECT_EQ(f.ask(client, "renderer info dumpset set.ppm\n"),
              "err refused to write 'set.ppm.rgba16': it is there already and this run did not make it; it is left "
              "as it is\n")
        << "dumpset writes its light beside the picture";
    EXPECT_EQ(f.ask(client, "renderer info \"dumpmask \"\n"), "err renderer info dumpmask FILE: no file was named\n");
    // Words read as the host reads them: "info" and one more character.
    EXPECT_EQ(f.ask(client, "renderer infoXdumpmask /tmp/x\n").rfind("err refused to write '/tmp/x'", 0), 0u);
    EXPECT_EQ(f.ask(client, "renderer info dumpmask" + std::string("\0", 1) + "/x\n"), "answered\nok\n")
        << "no topic of the table: the main report";
    EXPECT_EQ(asked.size(), 2u * std::size(topics) + 1);
    EXPECT_EQ(outside.read("kept.bin"), "kept");
    EXPECT_EQ(program.read("users.bin"), "the user's");
    EXPECT_TRUE(program.exists("plain9-albedo.ppm"));
    EXPECT_TRUE(program.exists("plain13/t.bin"));
    fs::current_path(before);
}

TEST(DebugServerTest, PerfSaveAndStageExportWriteOnlyANewFileOrOneThisRunMade)
{
    namespace fs = std::filesystem;
    TempFolder program;
    const fs::path before = fs::current_path();
    fs::current_path(program.root());
    program.write("users.qvperf", "the user's");
    program.write("kept/stage.txt", "the user's stage");

    DebugFixture f;
    std::vector<std::string> asked;
    DebugHost host;
    // Host commands that write where they are told, as the host's own do.
    host.commands.push_back({"perf", "saves", [&asked](const std::string& args, std::string* out) {
                                 asked.push_back("perf " + args);
                                 if (args.starts_with("save "))
                                     std::ofstream(args.substr(5)) << "perf";
                                 *out = "wrote";
                                 return true;
                             }});
    host.commands.push_back({"stage", "exports", [&asked](const std::string& args, std::string* out) {
                                 asked.push_back("stage " + args);
                                 fs::create_directories(args.substr(7));
                                 std::ofstream(fs::path(args.substr(7)) / "stage.txt") << "stage";
                                 *out = "wrote";
                                 return true;
                             }});
    f.server.attach(nullptr, std::move(host));
    const plat::Socket client = f.connect();
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"perf save users.qvperf", "err refused to write 'users.qvperf': it is there already and this run did not "
                                   "make it; it is left as it is\n"},
        {"perf save /tmp/x.qvperf", "err refused to write '/tmp/x.qvperf': a client of the debug port names a file "
                                    "by a plain name or a relative path inside the program's folder, with no '..'\n"},
        {"stage export kept", "err refused to write 'kept/stage.txt': it is there already and this run did not make "
                              "it; it is left as it is\n"},
        {"stage export ../up", "err refused to write '../up/stage.txt': a client of the debug port names a file by a "
                               "plain name or a relative path inside the program's folder, with no '..'\n"},
        {"perf save run.qvperf", "wrote\nok\n"},
        {"perf save run.qvperf", "wrote\nok\n"},
        {"stage export fresh", "wrote\nok\n"},
        {"stage export fresh", "wrote\nok\n"},
        {"perf", "wrote\nok\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ask(client, std::string(c.line) + "\n"), c.reply) << c.line;
    EXPECT_EQ(asked, (std::vector<std::string>{"perf save run.qvperf", "perf save run.qvperf", "stage export fresh",
                                               "stage export fresh", "perf "}));
    EXPECT_EQ(program.read("users.qvperf"), "the user's");
    EXPECT_EQ(program.read("kept/stage.txt"), "the user's stage");
    fs::current_path(before);
}

TEST(DebugServerTest, HelpListsTheHostsCommandsThenTheBuiltInText)
{
    DebugFixture f;
    const plat::Socket client = f.connect();
    const std::string bare = f.ask(client, "help\n");
    EXPECT_EQ(bare.rfind("a word in double quotes keeps its spaces; a command that takes a PATH takes the rest of "
                         "the line\nrun control\n  status                 engine, frame",
                         0),
              0u);
    const std::string end = "`cur` reads the frame in progress instead of the last complete one.\nok\n";
    ASSERT_GT(bare.size(), end.size());
    EXPECT_EQ(bare.substr(bare.size() - end.size()), end);
    EXPECT_EQ(f.ask(client, "?\n"), bare);

    DebugHost host;
    host.commands.push_back({"render", "[pause | run]  whether a held game still presents", {}});
    f.server.attach(nullptr, std::move(host));
    EXPECT_EQ(f.ask(client, "help\n"), "this host's own commands\n"
                                       "  render                 [pause | run]  whether a held game still presents\n" +
                                           bare);
}

TEST(DebugServerTest, AClientThatDoesNotReadNeverHoldsUpThePollAndIsDroppedWhenItsRepliesPileUp)
{
    DebugFixture f;
    const plat::Socket slow = f.connect();
    const plat::Socket other = f.connect();
    f.net.connection(slow).room = 0;
    // The reply waits for the socket without the poll ever waiting on it; the others go on.
    EXPECT_EQ(f.ask(slow, "help\n"), "");
    EXPECT_TRUE(f.net.isOpen(slow));
    EXPECT_EQ(f.ask(other, "bp\n"), "no breakpoints\nok\n");

    // Room that comes back lets the queued replies out, whole and in order.
    f.net.connection(slow).room = 1000;
    f.net.peerSend(slow, "watch\n");
    f.server.link().poll(0);
    f.net.connection(slow).room = -1;
    f.server.link().poll(0);
    const std::string replies = f.net.peerTake(slow);
    EXPECT_EQ(replies.rfind("a word in double quotes keeps its spaces", 0), 0u);
    EXPECT_TRUE(replies.ends_with("ok\nno watches\nok\n")) << replies.substr(replies.size() - 40);

    // A client that asks and asks without reading is dropped once 8 MiB wait unread.
    f.net.connection(slow).room = 0;
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "help\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(f.ask(slow, many), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[debug] dropped a client that leaves its replies unread ("),
              std::string::npos);
    EXPECT_FALSE(f.net.isOpen(slow));
    // No pass waited for anything.
    EXPECT_EQ(f.net.readableWaitMs, std::vector<int>(f.net.readableWaitMs.size(), 0));
    EXPECT_EQ(f.ask(other, "bp\n"), "no breakpoints\nok\n");
}

TEST(DebugServerTest, IdleClientsNeitherLockANewOneOutNorHoldDescriptors)
{
    plat::FakeClock clock(1'000'000'000);
    plat::ScopedClock useClock(clock);
    DebugFixture f;
    std::vector<plat::Socket> idle;
    for (int i = 0; i < 100; ++i)
        idle.push_back(f.net.connect(DebugFixture::port));
    f.server.link().poll(0);
    // Sixteen are served; the rest are told so and closed, every one of them taken off the
    // backlog.
    const std::string noRoom = "err the debug server serves 16 clients at once and has no room for another; close one "
                               "and connect again\n";
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(f.net.isOpen(idle[i]), i < 16) << i;
        EXPECT_EQ(f.net.peerTake(idle[i]), i < 16 ? "" : noRoom) << i;
    }
    // Every client served is read.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(f.ask(idle[i], "bp\n"), "no breakpoints\nok\n") << i;

    // A newcomer while all of them have spoken lately is refused; once one has been quiet
    // for ten seconds, the newcomer takes its place.
    clock.advance(9'000'000'000);
    const plat::Socket early = f.connect();
    EXPECT_EQ(f.net.peerTake(early), noRoom);
    clock.advance(1'000'000'000);
    testing::internal::CaptureStdout();
    const plat::Socket late = f.connect();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[debug] dropped a client quiet for 10 s to make room for a "
                                                          "new one"),
              std::string::npos);
    EXPECT_FALSE(f.net.isOpen(idle[0]));
    EXPECT_EQ(f.ask(late, "bp\n"), "no breakpoints\nok\n");

    // Ten quiet minutes end a client, unless it waits for a deferred reply.
    EXPECT_EQ(f.ask(idle[1], "wait\n"), "");
    clock.advance(589'000'000'000);
    EXPECT_EQ(f.ask(late, "bp\n"), "no breakpoints\nok\n");
    clock.advance(2'000'000'000);
    testing::internal::CaptureStdout();
    f.server.link().poll(0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[debug] dropped a client quiet for 601 s"),
              std::string::npos);
    for (int i = 2; i < 16; ++i)
        EXPECT_FALSE(f.net.isOpen(idle[i])) << i;
    EXPECT_TRUE(f.net.isOpen(late));
    clock.advance(600'000'000'000);
    testing::internal::CaptureStdout();
    f.server.link().poll(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[debug] dropped a client quiet for 602 s\n");
    EXPECT_FALSE(f.net.isOpen(late));
    EXPECT_TRUE(f.net.isOpen(idle[1]));
    EXPECT_EQ(f.server.link().clients().size(), 1u);
}

TEST(DebugServerTest, TheDestructorClosesEveryClientAndTheListener)
{
    auto made = std::make_unique<plat::FakeSockets>();
    plat::FakeSockets& net = *made;
    const std::shared_ptr<plat::FakeSockets::Tally> tally = net.tally;
    plat::Socket client = plat::noSocket;
    plat::Socket listener = plat::noSocket;
    {
        DebugServer server(std::move(made));
        std::string reason;
        ASSERT_TRUE(server.link().listen(4711, reason));
        // Listening twice is listening once.
        ASSERT_TRUE(server.link().listen(4712, reason));
        EXPECT_EQ(server.link().port(), 4711);
        EXPECT_EQ(net.starts, 1);
        listener = server.link().listenSocket();
        client = net.connect(4711);
        server.link().poll(0);
        EXPECT_TRUE(net.isOpen(client));
    }
    EXPECT_EQ(tally->closed, (std::vector<plat::Socket>{client, listener}));
    EXPECT_EQ(tally->stops, 1);
}

} // namespace
} // namespace qv::test
