#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

using FakeHeader = std::pair<QByteArray, QByteArray>;

/// One rule of the fake's script (see the comment at the top of http_fake.py), built by chaining:
/// FakeAnswer("/api/x", 428, "need id").withHeader("Content-Type", "text/plain").withTimes(1).
struct FakeAnswer {
    /// Answers requests whose whole target (query included) is `path`; an empty path answers any.
    explicit FakeAnswer(QByteArray answeredPath = {}, int answerStatus = 200, QByteArray answerBody = {})
        : path(std::move(answeredPath)), status(answerStatus), body(std::move(answerBody)) {}
    FakeAnswer& withMethod(QByteArray m) {
        method = std::move(m);
        return *this;
    }
    FakeAnswer& withReason(QByteArray r) {
        reason = std::move(r);
        return *this;
    }
    FakeAnswer& withHeader(QByteArray name, QByteArray value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    /// Waits this long before sending anything.
    FakeAnswer& withDelay(double seconds) {
        delaySeconds = seconds;
        return *this;
    }
    /// Answers this many requests, then no more.
    FakeAnswer& withTimes(int n) {
        times = n;
        return *this;
    }
    /// Sends only this many bytes of the body, then closes the connection.
    FakeAnswer& withCutAfter(int bytes) {
        cutAfter = bytes;
        return *this;
    }
    /// Answers nothing at all and keeps the connection open until the client leaves.
    FakeAnswer& withSilence() {
        silent = true;
        return *this;
    }
    /// Sends the whole answer, status line and headers included, one byte every `seconds`.
    FakeAnswer& withTrickle(double seconds) {
        trickleSeconds = seconds;
        return *this;
    }
    /// Follows the body with `bytes` filler bytes as fast as the client takes them, then `tail`; with
    /// `sized` false the answer has no "Content-Length" and ends when the connection closes. A body that opens
    /// a link and a tail that closes it make a link of any length.
    FakeAnswer& withFlood(qint64 bytes, QByteArray floodTail = {}, bool sized = true) {
        floodBytes = bytes;
        tail = std::move(floodTail);
        unsized = !sized;
        return *this;
    }

    QByteArray path;
    int status;
    QByteArray body;
    QByteArray method; ///< empty: any
    QByteArray reason; ///< empty: the standard phrase
    std::vector<FakeHeader> headers;
    double delaySeconds = 0;
    int times = 0; ///< 0: every request
    int cutAfter = -1;
    bool silent = false;
    double trickleSeconds = 0;
    qint64 floodBytes = 0;
    QByteArray tail;
    bool unsized = false;
};

/// One request as the fake received it.
struct FakeRequest {
    QByteArray method;
    QByteArray path;
    std::vector<FakeHeader> headers;
    QByteArray body;
    /// The first header of that name (letter case ignored); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

/// The scripted HTTP(S) server of tests/support/http_fake.py, run as a child process on a free port of
/// 127.0.0.1 for the object's life, with its script and request log in a folder of its own. A fake
/// that cannot start fails the test; check running() before using it.
class HttpFake {
public:
    enum class Scheme { Http, Https };

    /// With Https the fake serves a certificate for 127.0.0.1 signed by a test CA made for it (caFile()).
    explicit HttpFake(Scheme scheme = Scheme::Http);
    ~HttpFake();
    HttpFake(const HttpFake&) = delete;
    HttpFake& operator=(const HttpFake&) = delete;

    bool running() const { return m_port > 0; }
    /// The fake's process id; 0 when it is not running.
    qint64 processId() const { return m_process.processId(); }
    int port() const { return m_port; }
    /// "http://127.0.0.1:PORT" (or https) followed by the target.
    QString url(const QString& target) const;
    /// The test CA's certificate (Https only).
    QString caFile() const { return m_dir.filePath(QStringLiteral("certs/ca.pem")); }

    /// Replaces the script; the next request sees the new one.
    void setAnswers(const std::vector<FakeAnswer>& answers);
    /// Every request received so far, in order.
    std::vector<FakeRequest> requests() const;

    /// The fake's script file and the interpreter that runs it.
    static QString program();
    static QString python();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    Scheme m_scheme;
    int m_port = 0;
};
