#pragma once

// The connections on which other programs post and send to this program's windows, read by the window
// thread itself, so that a message costs one wake-up of the thread that handles it. Posts are queued on
// the loop in the order they came. Sent messages wait in an inbox, emptied from the loop in their place
// among the posts, or at once while the window thread waits for the answer to a send of its own: that is
// what keeps two programs that send to each other from locking up.

#include "platform/bus/bus_server.h"

#include <poll.h>

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace vexa::platform {

class IncomingConnections {
public:
    IncomingConnections(LocalBus& local, BusHandover& handover);
    ~IncomingConnections();
    IncomingConnections(const IncomingConnections&) = delete;
    IncomingConnections& operator=(const IncomingConnections&) = delete;

    // Takes the connections the I/O thread hands over, from the loop.
    void start();

    // For a window thread that waits without its loop: the descriptors to poll (the handover and every
    // connection), and the reading of those the poll found ready.
    void addPollFds(std::vector<pollfd>& fds) const;
    void readPolled(std::span<const pollfd> fds);

    // Handles every sent message in the inbox and answers its sender.
    void deliverSent();

private:
    struct Sent {
        std::shared_ptr<BusConnection> connection;
        Frame frame;
    };

    void adopt();
    void readFrom(int fd);
    // False when the peer is to be dropped.
    bool handleFrames(BusPeer& peer);
    bool handle(BusPeer& peer, Frame frame);
    void drop(int fd);
    void dropIdleLongest();

    LocalBus& m_local;
    BusHandover& m_handover;
    std::map<int, std::unique_ptr<BusPeer>> m_peers; // by descriptor
    std::deque<Sent> m_inbox;
    bool m_started = false;
};

} // namespace vexa::platform
