/*
 * Tests the socket bus against real peer programs, raw Unix sockets and BusServer objects run
 * inside the test. Most tests start a peer, wait for its window handle, send to it through the
 * fixture's SocketBus and then judge by two things: the result that comes back and the lines the
 * peer prints for what it received. Raw connections carry bad or idle traffic, and the catch-up
 * tests look straight into the handover queue. The last tests lower the descriptor limit of a
 * running peer from outside and check that it still serves, or recovers once the limit is lifted.
 */
#include "platform/bus/bus_server.h"
#include "platform/bus/bus_socket.h"
#include "platform/bus/frame.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/bus_peer.h"
#include "tests/bus/peer_process.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace vexa::platform {
namespace {

using test::PeerProcess;

// Answers PEER_ADD as the peer's window does, but inside the test process, and counts every
// message so that a test can tell that a call back arrived exactly once.
class AddingWindow : public MessageTarget {
public:
    LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        ++received;
        return message == test::PEER_ADD ? static_cast<LResult>(wParam) + lParam : 0;
    }
    int received = 0;
};

// Gives each test a bus of its own in a temporary environment. m_loop is declared before m_bus
// because the bus is built on a reference to it, so the loop has to be constructed first and
// destroyed last.
class SocketBusTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        m_bus = std::make_unique<SocketBus>(m_loop);
    }
    void TearDown() override {
        // The bus goes first, while the environment it was created in is still set up.
        m_bus.reset();
        TempEnvironment::TearDown();
    }

    std::unique_ptr<PeerProcess> startPeer(const QString& title) {
        auto peer = std::make_unique<PeerProcess>(BUS_PEER_PATH, QStringList{title});
        // The handle doubles as the sign of success: 0 means no window was reported. Tests call
        // waitForReady() again to get the same handle for themselves.
        EXPECT_NE(peer->waitForReady(), 0u);
        return peer;
    }
    std::unique_ptr<PeerProcess> startSettledPeer(const QString& title);
    std::filesystem::path socketOf(const PeerProcess& peer) const {
        // The socket's name holds the process id, so a test can reach one certain peer without a
        // find.
        return runtimeDir() / "vexa" / ("bus-" + std::to_string(peer.pid()) + ".sock");
    }
    static QString lineFor(std::uint32_t message, WParam wParam, LParam lParam) {
        // Has to match the peer's printf format to the character: message 0x10 with parameters 1
        // and -2 gives "msg 0x10 1 -2".
        return QString("msg %1 %2 %3").arg("0x" + QString::number(message, 16)).arg(wParam).arg(lParam);
    }

    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
};

// A raw connection to a peer's socket, for what a well-behaved bus never sends.
int connectRaw(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and at most size - 1 bytes are copied, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when the peer closes the connection (rather than leaving it open) within a few seconds. A peer
// that closes with our bytes still unread resets the connection instead of ending it.
bool closedByPeer(int fd) {
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte = 0;
    // One byte is enough to tell the cases apart. An answer that is waiting gives 1 and so false
    // at once, which lets tests use a false result as a sign that a reply came. A timeout fails
    // with another errno than ECONNRESET and gives false as well, after five seconds.
    const ssize_t received = recv(fd, &byte, 1, 0);
    return received == 0 || (received < 0 && errno == ECONNRESET);
}

TEST_F(SocketBusTest, FindsAWindowOfAnotherProgramByTitleClassOrBoth) {
    auto peer = startPeer("Peer One");
    const WindowHandle handle = peer->waitForReady();
    EXPECT_EQ(windowProcess(handle), static_cast<std::uint32_t>(peer->pid()));
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Peer One"), handle);
    EXPECT_EQ(m_bus->findWindow(test::PEER_CLASS, std::nullopt), handle);
    EXPECT_EQ(m_bus->findWindow(test::PEER_CLASS, "Peer One"), handle);
    EXPECT_EQ(m_bus->findWindow(test::PEER_CLASS, "Peer Two"), 0u);
    // Titles are compared whole: the beginning of "Peer One" does not match.
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Peer"), 0u);
}

TEST_F(SocketBusTest, SendReturnsTheHandlersResultWithFullWidthParameters) {
    auto peer = startPeer("Adder");
    const WindowHandle handle = peer->waitForReady();
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 40, 2), 42);
    // 0x1'0000'0000 + -1 is 0xFFFF'FFFF. Were wParam cut to 32 bits on the way, it would arrive as
    // 0 and the sum would be -1.
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 0x1'0000'0000ULL, -1), 0xFFFF'FFFFLL);
    EXPECT_EQ(m_bus->sendMessage(handle + 1, test::PEER_ADD, 40, 2), 0) << "no such window in that program";
}

TEST_F(SocketBusTest, PostsOfOneSenderArriveInOrder) {
    auto peer = startPeer("Ordered");
    const WindowHandle handle = peer->waitForReady();
    constexpr int COUNT = 300;
    for (int index = 0; index < COUNT; ++index) {
        ASSERT_TRUE(m_bus->postMessage(handle, WM_USER + 1, static_cast<WParam>(index), -index));
    }
    // Waits for the last post, 299 with -299, before the lines are compared; posting does not wait
    // for the peer to handle anything.
    ASSERT_FALSE(
        peer->waitForLine([&](const QString& line) { return line == lineFor(WM_USER + 1, COUNT - 1, 1 - COUNT); })
            .isEmpty());
    QStringList expected;
    for (int index = 0; index < COUNT; ++index) {
        expected << lineFor(WM_USER + 1, static_cast<WParam>(index), -index);
    }
    // mid(1) drops the "ready" line, which the peer prints before any message.
    EXPECT_EQ(peer->lines().mid(1), expected);
}

TEST_F(SocketBusTest, PostsAndSendsOfOneSenderAreHandledInTheOrderSent) {
    auto peer = startPeer("Mixed");
    const WindowHandle handle = peer->waitForReady();
    ASSERT_TRUE(m_bus->postMessage(handle, WM_USER + 1, 1, 0));
    // The send stands between two posts on purpose. If it overtook the first post, its line would
    // be printed before that of parameter 1 and the comparison below would fail.
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 2, 0), 2);
    ASSERT_TRUE(m_bus->postMessage(handle, WM_USER + 1, 3, 0));
    ASSERT_FALSE(peer->waitForLine([&](const QString& line) { return line == lineFor(WM_USER + 1, 3, 0); }).isEmpty());
    EXPECT_EQ(peer->lines().mid(1),
              (QStringList{lineFor(WM_USER + 1, 1, 0), lineFor(test::PEER_ADD, 2, 0), lineFor(WM_USER + 1, 3, 0)}));
}

// Finding is answered beside the window thread, so a program busy in a long handler is still found.
TEST_F(SocketBusTest, AProgramBusyInAHandlerIsStillFound) {
    auto peer = startPeer("Busy");
    const WindowHandle handle = peer->waitForReady();
    // The peer prints the line of a message before it acts on it, so once the PEER_SLEEP line is
    // seen the window thread is in the handler or about to enter it, and the find below falls
    // within its three seconds.
    ASSERT_TRUE(m_bus->postMessage(handle, test::PEER_SLEEP, 3000, 0));
    ASSERT_FALSE(
        peer->waitForLine([&](const QString& line) { return line == lineFor(test::PEER_SLEEP, 3000, 0); }).isEmpty());
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Busy"), handle);
}

// The I/O thread reads a connection's first message, so the window thread cannot see it until that thread
// has run. Once catchUp() returns, what had been written by the call is handed over: on a connection the
// I/O thread already holds after a Find, and on one it has yet to accept.
TEST_F(SocketBusTest, CatchingUpHandsOverWhatHadArrivedOnTheIoThread) {
    for (const bool foundFirst : {true, false}) {
        SCOPED_TRACE(foundFirst ? "after a Find" : "on a new connection");
        LocalBus local(m_loop);
        BusHandover handover;
        const std::filesystem::path path = runtimeDir() / "catch-up.sock";
        const std::unique_ptr<BusServer> server = BusServer::start(path, local, handover);
        ASSERT_NE(server, nullptr);
        const UniqueFd fd(connectRaw(path));
        ASSERT_TRUE(fd.valid());
        if (foundFirst) {
            Frame find;
            find.type = FrameType::Find;
            ASSERT_TRUE(writeAll(fd.get(), encodeFrame(find), 1000));
            // Reading a byte of the answer proves that the I/O thread has accepted this connection
            // and read from it, which is the state this round is about.
            ASSERT_FALSE(closedByPeer(fd.get())) << "the Found answer";
        }
        Frame post;
        post.type = FrameType::Post;
        post.message = WM_USER + 7;
        ASSERT_TRUE(writeAll(fd.get(), encodeFrame(post), 1000));
        server->catchUp(std::chrono::seconds(5));
        // Taken at once, with no wait for the handover to be signalled: the post has to be there
        // by the time catchUp() returns.
        const std::vector<BusHandover::Item> items = handover.take();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].first.message, WM_USER + 7);
    }
}

// A catch-up needs nothing of the I/O thread, which a loaded machine may keep off the processor for
// long: here no I/O thread runs at all, and the catch-up accepts, answers the Find and hands the post over
// by itself.
TEST_F(SocketBusTest, ACatchUpReadsWhatWaitsWithoutTheIoThread) {
    LocalBus local(m_loop);
    BusHandover handover;
    const std::filesystem::path path = runtimeDir() / "no-io-thread.sock";
    // Built directly instead of through BusServer::start(), which the other catch-up tests use.
    BusServer server(path, listenSocket(path), local, handover);
    const UniqueFd fd(connectRaw(path));
    ASSERT_TRUE(fd.valid());
    Frame find;
    find.type = FrameType::Find;
    Frame post;
    post.type = FrameType::Post;
    post.message = WM_USER + 6;
    // Both frames are written before the catch-up starts, so a single call has to get past the
    // Find and reach the Post behind it on the same connection.
    ASSERT_TRUE(writeAll(fd.get(), encodeFrame(find), 1000));
    ASSERT_TRUE(writeAll(fd.get(), encodeFrame(post), 1000));
    server.catchUp(std::chrono::seconds(5));
    const std::vector<BusHandover::Item> items = handover.take();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first.message, WM_USER + 6);
    EXPECT_FALSE(closedByPeer(fd.get())) << "the Found answer";
}

// A catch-up reads on the calling thread, and may accept a connection the I/O thread has not seen yet;
// the I/O thread then goes on with the connections as the catch-up left them, and reads the next message
// on that connection by itself.
TEST_F(SocketBusTest, AConnectionACatchUpTookIsReadByTheIoThreadFromThenOn) {
    LocalBus local(m_loop);
    BusHandover handover;
    const std::filesystem::path path = runtimeDir() / "caught-up.sock";
    const std::unique_ptr<BusServer> server = BusServer::start(path, local, handover);
    ASSERT_NE(server, nullptr);
    // Keeps the connections of earlier rounds open, so the server holds one more in each round:
    // one, then two, then three.
    std::vector<UniqueFd> connections;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        connections.emplace_back(connectRaw(path));
        const int fd = connections.back().get();
        ASSERT_GE(fd, 0);
        Frame find;
        find.type = FrameType::Find;
        ASSERT_TRUE(writeAll(fd, encodeFrame(find), 1000));
        server->catchUp(std::chrono::seconds(5));
        ASSERT_FALSE(closedByPeer(fd)) << "the Found answer";
        Frame post;
        post.type = FrameType::Post;
        post.message = WM_USER + 8;
        ASSERT_TRUE(writeAll(fd, encodeFrame(post), 1000));
        // No catch-up follows this post, so the I/O thread alone can hand it over. Polling the
        // handover's descriptor waits for that; calling take() right away could come too early and
        // find nothing.
        pollfd handedOver{handover.eventFd(), POLLIN, 0};
        ASSERT_EQ(poll(&handedOver, 1, 5000), 1) << "the I/O thread read the post";
        const std::vector<BusHandover::Item> items = handover.take();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].first.message, WM_USER + 8);
    }
}

TEST_F(SocketBusTest, CopyDataCarriesUpTo64KiB) {
    auto peer = startPeer("OSDMain");
    const WindowHandle handle = peer->waitForReady();
    std::vector<std::byte> block(COPYDATA_MAX_BYTES, std::byte{1});
    EXPECT_EQ(m_bus->sendCopyData(handle, 5, 0x10, block), static_cast<LResult>(COPYDATA_MAX_BYTES));
    // The identifier 0x10 is printed as 16, and 65536 bytes of value 1 add up to 65536. The byte
    // sum shows that the contents arrived and not just the size.
    EXPECT_FALSE(peer->waitForLine([](const QString& line) { return line == "copydata 16 65536 65536"; }).isEmpty());
    block.push_back(std::byte{1});
    // One byte over the limit gives 0, and the block must not reach the peer, which is checked
    // last through its identifier 0x11, printed as 17.
    EXPECT_EQ(m_bus->sendCopyData(handle, 5, 0x11, block), 0);
    EXPECT_EQ(m_bus->sendCopyData(handle, 5, 0x12, {}), 0) << "an empty block is delivered and its size is 0";
    // The result 0 alone could also mean a refused block, so the printed line is what proves the
    // delivery.
    EXPECT_FALSE(peer->waitForLine([](const QString& line) { return line == "copydata 18 0 0"; }).isEmpty());
    EXPECT_TRUE(peer->waitForLine([](const QString& line) { return line.startsWith("copydata 17"); }, 200).isEmpty());
}

TEST_F(SocketBusTest, TwoProgramsSendingToEachOtherDoNotLockUp) {
    AddingWindow window;
    const WindowHandle own = m_bus->createWindow(window, "Test", "Caller");
    auto peer = startPeer("Callee");
    const WindowHandle handle = peer->waitForReady();
    // The peer's handler sends back to this window while this thread waits for the peer's answer.
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_CALL_BACK, own, 0), 1042);
    // The nested PEER_ADD was answered with 40 + 2 = 42 by this window, and the peer added 1000 to
    // make 1042. That needs sendMessage() to serve incoming messages while it waits for its own
    // answer.
    EXPECT_EQ(window.received, 1);
    // The window is a local of this test while the bus lives on in the fixture, so it is taken off
    // the bus before it goes out of scope.
    m_bus->destroyWindow(own);
}

TEST_F(SocketBusTest, APeerThatDoesNotAnswerIsGivenUpAfterFiveSeconds) {
    auto peer = startPeer("Sleeper");
    const WindowHandle handle = peer->waitForReady();
    const auto start = std::chrono::steady_clock::now();
    // The handler sleeps for 7000 ms, longer than the sender waits. It would return 1, so the 0
    // shows that the sender gave up.
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_SLEEP, 7000, 0), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The margins allow for timer rounding on the early side and for a loaded machine on the late
    // side.
    EXPECT_GE(waited, std::chrono::milliseconds(SEND_TIMEOUT_MS - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(SEND_TIMEOUT_MS + 1500));
}

TEST_F(SocketBusTest, WindowsOfADeadProgramAreNotFoundAndItsSocketIsCleared) {
    auto peer = startPeer("Doomed");
    const WindowHandle handle = peer->waitForReady();
    const std::filesystem::path socket = socketOf(*peer);
    ASSERT_TRUE(std::filesystem::exists(socket));
    peer->kill();
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Doomed"), 0u);
    EXPECT_FALSE(std::filesystem::exists(socket));
    // The old handle still names the dead process. A post reports the failure with false and a
    // send with 0, where a living peer would have answered 1 + 1 = 2.
    EXPECT_FALSE(m_bus->postMessage(handle, WM_USER, 0, 0));
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 1, 1), 0);
}

TEST_F(SocketBusTest, MalformedFramesCloseTheirConnectionOnlyAndAreLoggedOnce) {
    auto peer = startPeer("Sturdy");
    const WindowHandle handle = peer->waitForReady();
    Frame post;
    post.type = FrameType::Post;
    post.target = handle;
    post.message = WM_USER + 9;
    // A header written by hand, with the type at byte 0 and the length at byte 4. It declares 40 +
    // 65536 + 1 = 65577 bytes, and no such body follows.
    std::vector<std::byte> oversize(FRAME_HEADER_BYTES);
    const std::uint32_t copyDataType = 5;
    const std::uint32_t oversizeLength = 40 + COPYDATA_MAX_BYTES + 1;
    std::memcpy(oversize.data(), &copyDataType, 4);
    std::memcpy(oversize.data() + 4, &oversizeLength, 4);
    Frame reply;
    reply.type = FrameType::Reply; // only ever an answer, never a request
    const std::vector<std::vector<std::byte>> attacks{
        std::vector<std::byte>(64, std::byte{0xEE}),
        oversize,
        encodeFrame(reply),
    };
    for (const std::vector<std::byte>& attack : attacks) {
        const int fd = connectRaw(socketOf(*peer));
        ASSERT_GE(fd, 0);
        std::vector<std::byte> bytes = attack;
        const std::vector<std::byte> after = encodeFrame(post);
        // A valid post follows each bad frame in the same write. If the peer skipped the bad frame
        // and read on, the post's line would appear in its output.
        bytes.insert(bytes.end(), after.begin(), after.end());
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(closedByPeer(fd));
        close(fd);
    }
    // This send uses the fixture's own bus, so it shows that closing the raw connections left the
    // peer's other traffic alone.
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 1, 2), 3) << "the peer keeps serving";
    EXPECT_FALSE(peer->lines().contains(lineFor(WM_USER + 9, 0, 0))) << "nothing after a bad frame is delivered";
    m_bus->postMessage(handle, WM_CLOSE, 0, 0);
    // The error output is counted after the peer has exited, when nothing more can be added to it:
    // three bad connections, three messages.
    ASSERT_TRUE(peer->waitForExit());
    EXPECT_EQ(peer->standardError().count("connection closed"), 3);
}

TEST_F(SocketBusTest, ConnectionsFromAnotherUserAreRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    auto peer = startPeer("Guarded");
    const WindowHandle handle = peer->waitForReady();
    const std::filesystem::path socket = socketOf(*peer);
    // Let the stranger reach the socket at all, so that the check of the peer's uid is what stops it.
    chmod(socketOf(*peer).parent_path().c_str(), 0711);
    chmod(socket.c_str(), 0777);
    chmod(root().c_str(), 0711);
    chmod(runtimeDir().c_str(), 0711);
    Frame post;
    post.type = FrameType::Post;
    post.target = handle;
    post.message = WM_USER + 7;
    // Encoded before the fork, so that the child has little more to do than change its user,
    // connect and send.
    const std::vector<std::byte> bytes = encodeFrame(post);
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first: once the user id is no longer root's, the process has
        // lost the right to change its group. Leaving through _exit() keeps the child from running
        // the exit handlers and destructors it shares with the test process.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const int fd = connectRaw(socket);
        if (fd < 0) {
            _exit(4);
        }
        // The result is ignored because the peer may already have closed the connection.
        // MSG_NOSIGNAL matters here: a SIGPIPE would kill the child, and it would then report no
        // exit code.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        _exit(closedByPeer(fd) ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot change user, 4: cannot connect, 5: connection kept open";
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 1, 2), 3);
    EXPECT_FALSE(peer->lines().contains(lineFor(WM_USER + 7, 0, 0)));
    m_bus->postMessage(handle, WM_CLOSE, 0, 0);
    ASSERT_TRUE(peer->waitForExit());
    EXPECT_TRUE(peer->standardError().contains("refused a connection from uid 65534"));
}

// The lowest descriptor number the process `pid` has free: the next one it opens.
int lowestFreeDescriptor(pid_t pid) {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    // Descriptors may have gaps, so the count of open ones is not enough: with 0, 1, 2 and 4 open
    // the result is 3.
    int lowest = 0;
    while (open.contains(lowest)) {
        ++lowest;
    }
    return lowest;
}

// Lets the process open only `spare` descriptors more.
void limitDescriptors(pid_t pid, int spare) {
    rlimit limit{};
    prlimit(pid, RLIMIT_NOFILE, nullptr, &limit);
    // The limit is one above the highest number that may be opened. With 12 as the lowest free
    // number and 0 spare it becomes 12, so the next open, which would get 12, fails. Descriptors
    // already open stay usable. Just the soft limit is lowered, which lets unlimitDescriptors()
    // raise it again.
    limit.rlim_cur = static_cast<rlim_t>(lowestFreeDescriptor(pid) + spare);
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
}

// Raises the soft limit to the hard one, which limitDescriptors() left as it was. The limit may
// end up higher than it was before the test.
void unlimitDescriptors(pid_t pid) {
    rlimit limit{};
    prlimit(pid, RLIMIT_NOFILE, nullptr, &limit);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
}

// The processor time the process has used so far.
std::chrono::milliseconds processorTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // The fields after the command name, which may hold blanks, end with ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    // Counting starts at 3 because the process id and the name were cut off above. Fields 14 and
    // 15 are the user and system time in clock ticks: 7 and 5 ticks at 100 a second make 12 * 1000
    // / 100 = 120 ms.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        user = index == 14 ? std::stoll(field) : user;
        system = index == 15 ? std::stoll(field) : system;
    }
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

// A peer that has answered a find and a send, so that it is settled in its loop before its descriptors
// are limited.
std::unique_ptr<PeerProcess> SocketBusTest::startSettledPeer(const QString& title) {
    auto peer = startPeer(title);
    const WindowHandle handle = peer->waitForReady();
    EXPECT_EQ(m_bus->findWindow(std::nullopt, title.toStdString()), handle);
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 1, 2), 3);
    return peer;
}

TEST_F(SocketBusTest, IdleConnectionsNeverUseUpAProgramsDescriptors) {
    auto peer = startSettledPeer("Crowded");
    const WindowHandle handle = peer->waitForReady();
    // Enough for the connections a program keeps, not for all that come.
    limitDescriptors(peer->pid(), static_cast<int>(MAX_CONNECTIONS_PER_THREAD) + 20);
    std::vector<int> idle;
    // Opens 100 connections more than the peer keeps, and 80 more than its descriptors allow, so
    // it can go on accepting only by closing some of its own accord.
    for (std::size_t count = 0; count < MAX_CONNECTIONS_PER_THREAD + 100; ++count) {
        idle.push_back(connectRaw(socketOf(*peer)));
        ASSERT_GE(idle.back(), 0);
    }
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Crowded"), handle);
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 40, 2), 42);
    EXPECT_TRUE(closedByPeer(idle.front())) << "the connection idle longest goes first";
    // Closed no earlier than here: closing them sooner would let the peer free its descriptors
    // without having to choose which connections to drop.
    for (const int fd : idle) {
        close(fd);
    }
}

TEST_F(SocketBusTest, WithoutAnyDescriptorLeftAProgramWaitsInsteadOfSpinning) {
    auto peer = startSettledPeer("Starved");
    const WindowHandle handle = peer->waitForReady();
    limitDescriptors(peer->pid(), 0);
    // Measured after the limit is in place, so the time spent on starting and settling the peer
    // does not count.
    const std::chrono::milliseconds before = processorTime(peer->pid());
    // The peer cannot take the connection, so the find waits for its answer until it gives up.
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Starved"), 0u);
    // A connection that cannot be accepted stays pending and keeps the listening socket readable.
    // A loop that simply tried again would use the processor for the whole wait of the find, far
    // more than 200 ms.
    EXPECT_LT(processorTime(peer->pid()) - before, std::chrono::milliseconds(200));
    unlimitDescriptors(peer->pid());
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Starved"), handle) << "the peer takes connections again";
}

TEST_F(SocketBusTest, AProgramWhoseIdleConnectionWasClosedReachesThePeerAgain) {
    auto peer = startPeer("Busy");
    const WindowHandle handle = peer->waitForReady();
    ASSERT_TRUE(m_bus->postMessage(handle, WM_USER + 5, 0, 0));
    ASSERT_FALSE(peer->waitForLine([&](const QString& line) { return line == lineFor(WM_USER + 5, 0, 0); }).isEmpty());
    // More connections carrying messages than a program keeps: the idle one made above is closed.
    std::vector<int> others;
    Frame post;
    post.type = FrameType::Post;
    post.target = handle;
    post.message = WM_USER + 6;
    for (std::size_t count = 0; count <= MAX_CONNECTIONS_PER_THREAD + 5; ++count) {
        // The running number in wParam gives each post a line of its own. Waiting for that line
        // before the next connection is made ensures that every one of them has carried a message,
        // with the bus's own connection idle for longer than all of them.
        post.wParam = count;
        const std::vector<std::byte> bytes = encodeFrame(post);
        others.push_back(connectRaw(socketOf(*peer)));
        ASSERT_EQ(send(others.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        ASSERT_FALSE(
            peer->waitForLine([&](const QString& line) { return line == lineFor(WM_USER + 6, count, 0); }).isEmpty());
    }
    // A post accepted by the sender could still be lost on the closed connection, so the peer's
    // line is awaited as well.
    EXPECT_TRUE(m_bus->postMessage(handle, WM_USER + 7, 1, 2));
    EXPECT_FALSE(peer->waitForLine([&](const QString& line) { return line == lineFor(WM_USER + 7, 1, 2); }).isEmpty());
    EXPECT_EQ(m_bus->sendMessage(handle, test::PEER_ADD, 1, 2), 3);
    // The extra connections stay open until the bus has got through, so the peer is still crowded
    // when it does.
    for (const int fd : others) {
        close(fd);
    }
}

} // namespace
} // namespace vexa::platform
