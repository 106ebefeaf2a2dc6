// A program with one window on the bus, for tests across processes: `bus_peer TITLE`. It prints
// "ready <handle>" once its window exists and one line "msg <number> <wParam> <lParam>" for every
// message it receives ("copydata <identifier> <size> <byte sum>" for WM_COPYDATA); WM_CLOSE ends it.

#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/bus_peer.h"

#include <QCoreApplication>

#include <cstdio>
#include <numeric>

namespace vexa::test {
namespace {

using namespace platform;

class PeerWindow : public MessageTarget {
public:
    PeerWindow(Bus& bus, Loop& loop) : m_bus(bus), m_loop(loop) {}

    LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == WM_COPYDATA) {
            const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
            const auto* bytes = static_cast<const unsigned char*>(block->lpData);
            const unsigned long sum = std::accumulate(bytes, bytes + block->cbData, 0UL);
            std::printf("copydata %zu %u %lu\n", static_cast<std::size_t>(block->dwData), block->cbData, sum);
            std::fflush(stdout);
            return block->cbData;
        }
        std::printf("msg %#x %zu %lld\n", message, static_cast<std::size_t>(wParam), static_cast<long long>(lParam));
        std::fflush(stdout);
        switch (message) {
        case PEER_ADD:
            return static_cast<LResult>(wParam) + lParam;
        case PEER_CALL_BACK:
            return m_bus.sendMessage(wParam, PEER_ADD, 40, 2) + 1000;
        case PEER_SLEEP:
            m_loop.sleep(static_cast<std::uint32_t>(wParam));
            return 1;
        case WM_CLOSE:
            m_loop.quit(0);
            return 0;
        default:
            return 0;
        }
    }

private:
    Bus& m_bus;
    Loop& m_loop;
};

} // namespace
} // namespace vexa::test

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bus_peer TITLE\n");
        return 2;
    }
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    vexa::test::PeerWindow window(bus, loop);
    const vexa::platform::WindowHandle handle = bus.createWindow(window, vexa::test::PEER_CLASS, argv[1]);
    std::printf("ready %llu\n", static_cast<unsigned long long>(handle));
    std::fflush(stdout);
    const int code = loop.run();
    bus.destroyWindow(handle);
    return code;
}
