/*
 * Serves the connections that other programs have opened to this one. New peers arrive through the
 * handover and are adopted on the loop, or through addPollFds and readPolled when a caller polls
 * by itself. Finds and posts are dealt with as soon as their frame is read; sends and data blocks
 * wait in m_inbox until deliverSent runs the handler and writes the reply. A false result from
 * handle or handleFrames means that the peer has to be dropped.
 */
#include "platform/bus/bus_incoming.h"

#include <algorithm>

namespace vexa::platform {

IncomingConnections::IncomingConnections(LocalBus& local, BusHandover& handover)
    : m_local(local), m_handover(handover) {}

IncomingConnections::~IncomingConnections() {
    if (m_started) {
        m_local.loop().unwatch(m_handover.eventFd());
    }
    // drop erases the entry, so the first one is a different peer on each turn.
    while (!m_peers.empty()) {
        drop(m_peers.begin()->first);
    }
}

void IncomingConnections::start() {
    m_started = true;
    m_local.loop().watch(m_handover.eventFd(), [this] { adopt(); });
}

void IncomingConnections::addPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({m_handover.eventFd(), POLLIN, 0});
    for (const auto& [fd, peer] : m_peers) {
        fds.push_back({fd, POLLIN, 0});
    }
}

void IncomingConnections::readPolled(std::span<const pollfd> fds) {
    for (const pollfd& entry : fds) {
        if (entry.revents == 0) {
            continue;
        }
        if (entry.fd == m_handover.eventFd()) {
            adopt();
        } else {
            readFrom(entry.fd);
        }
    }
}

void IncomingConnections::deliverSent() {
    while (!m_inbox.empty()) {
        // Taken off the queue before the handler runs, so that a nested deliverSent goes on with
        // the next frame and does not deliver this one twice.
        const Sent sent = std::move(m_inbox.front());
        m_inbox.pop_front();
        const Frame& frame = sent.frame;
        Frame reply;
        reply.type = FrameType::Reply;
        reply.sequence = frame.sequence;
        // For a data block, wParam carries the sender's identifier.
        reply.lParam = frame.type == FrameType::CopyData
                           ? m_local.sendCopyData(frame.target, frame.from, frame.wParam, frame.data)
                           : m_local.sendMessage(frame.target, frame.message, frame.wParam, frame.lParam);
        sent.connection->write(reply);
    }
}

void IncomingConnections::adopt() {
    for (BusHandover::Item& item : m_handover.take()) {
        const int fd = item.peer.connection->fd();
        BusPeer& peer = *m_peers.emplace(fd, std::make_unique<BusPeer>(std::move(item.peer))).first->second;
        // The frame that came with the handover goes first, then those already in the reader; the
        // descriptor would not signal again for bytes that have been read.
        if (!handle(peer, std::move(item.first)) || !handleFrames(peer)) {
            drop(fd);
            continue;
        }
        m_local.loop().watch(fd, [this, fd] { readFrom(fd); });
        // Checked after each adoption, so dropping one peer is enough to get back to the limit.
        if (m_peers.size() > MAX_CONNECTIONS_PER_THREAD) {
            dropIdleLongest();
        }
    }
}

void IncomingConnections::dropIdleLongest() {
    const auto idlest = std::min_element(m_peers.begin(), m_peers.end(), [](const auto& a, const auto& b) {
        return a.second->lastActive < b.second->lastActive;
    });
    drop(idlest->first);
}

void IncomingConnections::readFrom(int fd) {
    // Looked up again because an earlier entry of the same poll may have led to this peer being
    // dropped.
    const auto found = m_peers.find(fd);
    if (found != m_peers.end() && (!found->second->receive() || !handleFrames(*found->second))) {
        drop(fd);
    }
}

bool IncomingConnections::handleFrames(BusPeer& peer) {
    while (std::optional<Frame> frame = peer.reader.next()) {
        if (!handle(peer, std::move(*frame))) {
            return false;
        }
    }
    return true;
}

bool IncomingConnections::handle(BusPeer& peer, Frame frame) {
    switch (frame.type) {
    case FrameType::Find:
        return answerFind(*peer.connection, m_local, frame);
    case FrameType::Post:
        m_local.postMessage(frame.target, frame.message, frame.wParam, frame.lParam);
        return true;
    case FrameType::Send:
    case FrameType::CopyData:
        // Answered at once with a bare reply, so that the sender does not wait for its timeout.
        if (!m_local.isWindow(frame.target)) {
            Frame reply;
            reply.type = FrameType::Reply;
            reply.sequence = frame.sequence;
            return peer.connection->write(reply);
        }
        m_inbox.push_back({peer.connection, std::move(frame)});
        // One call is posted per frame, but the first to run empties the inbox; the later ones
        // find nothing to do.
        m_local.loop().post([this] { deliverSent(); });
        return true;
    case FrameType::Found:
    case FrameType::Reply:
        break;
    }
    // Found and Reply are answers, and a peer that sends one here is logged and dropped.
    peer.logUnexpected();
    return false;
}

void IncomingConnections::drop(int fd) {
    const auto found = m_peers.find(fd);
    if (found == m_peers.end()) {
        return;
    }
    // Unwatched before closing, since the system may give a closed descriptor's number to a new
    // connection.
    m_local.loop().unwatch(fd);
    found->second->connection->close();
    m_peers.erase(found);
}

} // namespace vexa::platform
