#pragma once

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/// A TCP forwarder on 127.0.0.1 in front of the test MariaDB, for faults a real server does not make on
/// demand. It reads the client's packets of the MySQL protocol: a query holding a given text can be
/// answered with a server error instead of being forwarded (a server that lacks a variable), or can
/// freeze every link (nothing is forwarded any more either way while the sockets stay open: a host that
/// stopped answering, a network that drops packets without a reset), or can close its link (a link lost there). The
/// server behind it is real.
///
/// Runs on threads of its own, so it keeps working while the test's thread is blocked in a driver call.
class MySqlProxy {
public:
    /// Listens on a free port of 127.0.0.1 and forwards each connection to `upstreamPort` there.
    explicit MySqlProxy(int upstreamPort);
    /// Closes every socket (the server then sees its links end) and joins the threads.
    ~MySqlProxy();
    MySqlProxy(const MySqlProxy&) = delete;
    MySqlProxy& operator=(const MySqlProxy&) = delete;

    int port() const { return m_port; }

    /// Queries holding `text` (letter case ignored) get the server error `number`, with `sqlState` and
    /// `message`, and do not reach the server.
    void refuse(const QByteArray& text, int number, const QByteArray& sqlState, const QByteArray& message);
    /// As refuse, for one query only: the one after `passing` such queries were forwarded.
    void refuseOnce(const QByteArray& text, int passing, int number, const QByteArray& sqlState,
                    const QByteArray& message);
    /// The first query holding `text` freezes every link: it is not forwarded, and nothing more is.
    void freezeOn(const QByteArray& text);
    /// The first query that is `query` as a whole (letter case and surrounding blanks ignored), after `passing` such
    /// queries were forwarded, is not forwarded: its link is closed on both sides instead (a link lost at that
    /// statement, say at the second "COMMIT").
    void dropOn(const QByteArray& query, int passing = 0);
    /// The first query holding `text` (letter case ignored), after `passing` such queries were forwarded, is forwarded
    /// and carried out by the server, whose answer is then kept from the client: its link is closed on both sides
    /// once the answer came (an answer lost with the link, the statement done).
    void dropAfter(const QByteArray& text, int passing = 0);
    /// Each query holding `text` waits for `before` (run on the proxy's thread of that link, which may
    /// block) and is then forwarded: another client can take its locks first.
    void beforeQuery(const QByteArray& text, std::function<void()> before);
    /// Freezes every link now; connections made later are accepted and never answered.
    void freezeNow() { m_frozen = true; }
    bool frozen() const { return m_frozen; }
    /// The queries clients sent, in order (refused and freezing ones included).
    std::vector<QByteArray> queries() const;

private:
    struct Rule {
        QByteArray text;
        bool freeze = false;
        bool whole = false;           ///< `text` is the whole query, not a part of it
        bool drop = false;            ///< closes the link instead of forwarding, once
        bool spent = false;           ///< a drop that has closed its link, or a refusal made once
        bool once = false;            ///< holds for one query
        bool afterServer = false;     ///< a drop once the server has answered the query, not before
        int passing = 0;              ///< matching queries still forwarded before the rule holds
        QByteArray errorPacket;       ///< the payload of the answer, when not freezing
        std::function<void()> before; ///< set: run, then forward the query
    };
    /// Forwards one connection until either side ends it, the proxy freezes or ends.
    void serve(int client, int upstreamPort);
    /// What to do with one query: forward it (nullptr), or the rule that holds it.
    const Rule* ruleFor(const QByteArray& query);

    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1}; ///< written once at the end: every thread polls its read end
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Rule>> m_rules;
    std::vector<QByteArray> m_queries;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
