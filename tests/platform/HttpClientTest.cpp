/*
 * Runs HttpClient::send and HttpClient::download against HttpFake, a local server that plays back
 * the answers each test sets and records every request it receives. This lets one test check both
 * sides of an exchange. The cases cover headers and bodies passed through unchanged, any status
 * taken as a reply with no redirect followed, and the receive, send, total and connect limits.
 * They also cover size limits, the person's stop through WorkGuard, header text refused before
 * sending, event-loop versus blocking waits, downloads that leave a file only when complete, TLS
 * verification, and decoding reply text by its charset.
 */
#include "platform/curl/HttpClient.h"
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "SlowNameLookup.h"
#include "TestDeadline.h"
#include "TestSupport.h"
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A fixed value sent as a header. One test checks that it arrives exactly; others check that it
// never shows in an error message.
const QByteArray ApiKey = "Hq2FiF8vOvT1kT8fDt8RuM2jFo9Ck2Wl+Nw7Ql5Bz/w=";

class HttpClientTest : public ::testing::Test {
protected:
    // Ends a test before any request when the fake did not start.
    void SetUp() override { ASSERT_TRUE(m_fake.running()); }

    // Builds a request to the fake's own address for target, with every other field at its default
    // for the test to adjust.
    HttpRequest get(const QString& target) const {
        HttpRequest r;
        r.url = m_fake.url(target);
        return r;
    }

    TestDeadline m_deadline{60s};
    HttpFake m_fake;
};

// Text for assertion messages: the status for a reply, or the error's message for a failure.
std::string describe(const HttpResult& r) {
    return r.ok() ? "status " + std::to_string(r.reply().status) : r.error().message().toStdString();
}

} // namespace

TEST_F(HttpClientTest, GetCarriesTheCallersHeadersAndReadsTheReply) {
    m_fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/miweb/45/7", 200, R"({"ok":true,"url":"https://x/c/abc"})")
             .withMethod("GET")
             .withHeader("Content-Type", "application/json; charset=utf-8")});
    HttpRequest r = get(QStringLiteral("/api/public-links/catalogo/miweb/45/7"));
    r.headers = {{"Accept", "application/json"}, {"X-Api-Key", ApiKey}, {"X-Orvo-Database", "EMPRESA1"}};
    const HttpResult result = HttpClient::send(r);
    ASSERT_TRUE(result.ok()) << describe(result);
    EXPECT_EQ(result.reply().status, 200);
    EXPECT_EQ(result.reply().statusText, QStringLiteral("OK"));
    EXPECT_EQ(result.reply().body, QByteArray(R"({"ok":true,"url":"https://x/c/abc"})"));
    // The reply's header lookup ignores case: the fake sent Content-Type, and it is found as
    // content-type.
    EXPECT_EQ(result.reply().header("content-type"), QByteArray("application/json; charset=utf-8"));

    const std::vector<FakeRequest> seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, QByteArray("GET"));
    EXPECT_EQ(seen[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(seen[0].header("X-Api-Key"), ApiKey);
    EXPECT_EQ(seen[0].header("X-Orvo-Database"), QByteArray("EMPRESA1"));
    EXPECT_TRUE(seen[0].body.isEmpty());
}

TEST_F(HttpClientTest, PostSendsItsExactBodyAndContentType) {
    m_fake.setAnswers({FakeAnswer("/api/vb6/auth-ticket", 200, "ticket-123").withMethod("POST")});
    // The percent escapes must reach the server as they are, neither decoded nor escaped a second
    // time.
    const QByteArray body = "servidor=SRV%5CKORVEX&baseDatos=EMPRESA1&usuarioSql=sa&passwordSql=p%26%3D%20x"
                            "&modulo=ventas%2Fpedidos&nombreSesion=EM_Tavelin%7Cana%7CPC1";
    HttpRequest r = get(QStringLiteral("/api/vb6/auth-ticket"));
    r.method = HttpMethod::Post;
    r.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    r.headers = {{"Accept", "text/plain"}};
    r.body = body;
    const HttpResult result = HttpClient::send(r);
    ASSERT_TRUE(result.ok()) << describe(result);
    EXPECT_EQ(result.reply().body, QByteArray("ticket-123"));

    const std::vector<FakeRequest> seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, QByteArray("POST"));
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    EXPECT_EQ(seen[0].header("Accept"), QByteArray("text/plain"));
    // No Expect header goes out, so the server receives the body without first answering an
    // interim status.
    EXPECT_TRUE(seen[0].header("Expect").isEmpty());
}

TEST_F(HttpClientTest, AnyStatusIsAReplyAndARedirectIsNotFollowed) {
    struct Case {
        int status;
        QByteArray body;
        QString statusText;
    } cases[] = {
        {500, "fallo interno", QStringLiteral("Internal Server Error")},
        {428, R"({"error":"falta IdBase"})", QStringLiteral("Precondition Required")},
        {404, "", QStringLiteral("Not Found")},
        {200, "", QStringLiteral("OK")},
        {302, "moved", QStringLiteral("Found")},
    };
    for (const Case& c : cases) {
        // Every answer carries a Location pointing to /y, which answers 200. A client that
        // followed it would show a second request and the body "followed".
        m_fake.setAnswers({FakeAnswer("/x", c.status, c.body).withHeader("Location", m_fake.url("/y").toLatin1()),
                           FakeAnswer("/y", 200, "followed")});
        const size_t before = m_fake.requests().size();
        const HttpResult result = HttpClient::send(get(QStringLiteral("/x")));
        // Even 500 and 404 count as replies, because ok() reports on the exchange, not on the
        // status.
        ASSERT_TRUE(result.ok()) << c.status << ": " << describe(result);
        EXPECT_EQ(result.reply().status, c.status);
        EXPECT_EQ(result.reply().statusText, c.statusText) << c.status;
        EXPECT_EQ(result.reply().body, c.body) << c.status;
        EXPECT_EQ(m_fake.requests().size(), before + 1) << c.status << ": only the one request reached the server";
    }
}

TEST_F(HttpClientTest, ASilentServerTimesOutAndNothingListeningFailsAtOnce) {
    // The fake holds its answer, so the 300 ms receive limit, not the answer, ends each wait in
    // both modes.
    m_fake.setAnswers({FakeAnswer("/slow", 200, "late").withDelay(20)});
    for (HttpWait wait : {HttpWait::Blocking, HttpWait::EventLoop}) {
        HttpRequest r = get(QStringLiteral("/slow"));
        r.timeouts.receive = 300ms;
        r.wait = wait;
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = HttpClient::send(r);
        ASSERT_FALSE(result.ok()) << describe(result);
        EXPECT_EQ(result.error().kind(), CurlError::Kind::Timeout) << describe(result);
        EXPECT_EQ(result.error().code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_TRUE(result.error().curlText.contains(u"nothing was received for 300 ms")) << describe(result);
        EXPECT_LT(clock.elapsed(), 10000);
    }

    // Once the body is out, the wait for the answer is a receive, not a send.
    m_fake.setAnswers({FakeAnswer("/post", 200, "ok").withDelay(0.5)});
    HttpRequest post = get(QStringLiteral("/post"));
    post.method = HttpMethod::Post;
    post.body = QByteArray(1000, 'x');
    // The send limit is short and the fake waits before answering. The request still succeeds
    // because, once the body is out, that wait counts against the 5 s receive limit.
    post.timeouts.send = 100ms;
    post.timeouts.receive = 5s;
    const HttpResult answered = HttpClient::send(post);
    ASSERT_TRUE(answered.ok()) << describe(answered);
    EXPECT_EQ(answered.reply().body, QByteArray("ok"));

    // A port with nothing listening refuses the connection, so the failure comes well inside 5 s
    // and is a Connect failure, not a Timeout.
    ClosedPort closed;
    HttpRequest r;
    r.url = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.port());
    r.headers = {{"X-Api-Key", ApiKey}};
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = HttpClient::send(r);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CurlError::Kind::Connect) << describe(result);
    EXPECT_EQ(result.error().code, CURLE_COULDNT_CONNECT);
    EXPECT_LT(clock.elapsed(), 5000);
    // The error text must not carry the request's header values.
    EXPECT_FALSE(result.error().message().contains(QString::fromLatin1(ApiKey)));
    EXPECT_FALSE(result.error().description.isEmpty());
}

// A server that answers a byte now and then, or more than the request allows, cannot hold the program: the
// request ends with its reason once past its limits, keeping no more than it allows and leaving no file.
TEST_F(HttpClientTest, AReplyPastItsLimitsEndsTheRequest) {
    // A 64 KiB limit for every case below; the 1000 headers of 100 bytes each already exceed it on
    // their own.
    constexpr qsizetype Limit = 64 * 1024;
    FakeAnswer manyHeaders("/x", 200, "{}");
    for (int i = 0; i < 1000; ++i)
        manyHeaders.withHeader("X-Relleno-" + QByteArray::number(i), QByteArray(100, 'h'));
    const struct Case {
        const char* name;
        FakeAnswer answer;
        bool download;
        CurlError::Kind kind;
    } cases[] = {
        {"a byte now and then", FakeAnswer("/x", 200, QByteArray(100000, 'a')).withTrickle(0.05), false,
         CurlError::Kind::Timeout},
        {"a byte now and then, into a file", FakeAnswer("/x", 200, QByteArray(100000, 'a')).withTrickle(0.05), true,
         CurlError::Kind::Timeout},
        {"a long body it announces", FakeAnswer("/x", 200, "{").withFlood(qint64(1) << 30), false,
         CurlError::Kind::TooLarge},
        {"a long body it does not announce", FakeAnswer("/x", 200, "{").withFlood(qint64(1) << 30, {}, false), false,
         CurlError::Kind::TooLarge},
        {"a long body, into a file", FakeAnswer("/x", 200, "{").withFlood(qint64(1) << 30, {}, false), true,
         CurlError::Kind::TooLarge},
        {"headers without end", manyHeaders, false, CurlError::Kind::TooLarge},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    for (const Case& c : cases) {
        m_fake.setAnswers({c.answer});
        HttpRequest r = get(QStringLiteral("/x"));
        // A 1 s total ends the trickling cases. The flooding cases, a gibibyte each, must instead
        // end as TooLarge from maxReplyBytes.
        r.timeouts.total = 1s;
        r.maxReplyBytes = Limit;
        const HttpResult result = c.download ? HttpClient::download(r, file) : HttpClient::send(r);
        ASSERT_FALSE(result.ok()) << c.name << ": " << describe(result);
        EXPECT_EQ(result.error().kind(), c.kind) << c.name << ": " << describe(result);
        // A request cut short leaves no partial file at the target.
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }

    // What stays within the limits arrives whole.
    m_fake.setAnswers({FakeAnswer("/x", 200, "{").withFlood(Limit / 2, "}")});
    HttpRequest r = get(QStringLiteral("/x"));
    r.maxReplyBytes = Limit;
    const HttpResult whole = HttpClient::send(r);
    ASSERT_TRUE(whole.ok()) << describe(whole);
    EXPECT_EQ(whole.reply().body, '{' + QByteArray(Limit / 2, 'x') + '}');
}

// A reply whose status line and headers come a byte at a time is no pause, though libcurl hands them over only
// line by line: the request runs to its total deadline, and the reason says the reply was coming.
TEST_F(HttpClientTest, AReplyTricklingFromItsStatusLineRunsToItsTotalDeadline) {
    // The fake pauses between bytes. The 1 s receive limit never trips because bytes keep coming,
    // so only the 3 s total can end the request.
    m_fake.setAnswers({FakeAnswer("/x", 200, "{}").withTrickle(0.2)});
    HttpRequest r = get(QStringLiteral("/x"));
    r.timeouts.receive = 1s;
    r.timeouts.total = 3s;
    const HttpResult result = HttpClient::send(r);
    ASSERT_FALSE(result.ok()) << describe(result);
    EXPECT_EQ(result.error().kind(), CurlError::Kind::Timeout) << describe(result);
    const QString text = result.error().curlText;
    EXPECT_TRUE(text.contains(u"the request did not end within 3000 ms")) << text.toStdString();
    const QRegularExpressionMatch came =
        QRegularExpression(QStringLiteral("; (\\d+) bytes had come from the server$")).match(text);
    ASSERT_TRUE(came.hasMatch()) << text.toStdString();
    // The fake's whole answer is 78 bytes, "{}" the last two: some of its status line and headers came.
    EXPECT_GE(came.captured(1).toInt(), 3) << text.toStdString();
    EXPECT_LT(came.captured(1).toInt(), 78) << text.toStdString();
}

// A name server that takes long (a broken one takes half a minute or more) holds neither the request's limits
// nor the person's stop, and the events of a wait that lets them run keep running meanwhile.
TEST_F(HttpClientTest, ASlowNameLookupHoldsNeitherTheLimitsNorTheStop) {
    struct ClearStop {
        // Clears the stop however the test ends, including through a failed ASSERT that returns
        // early.
        ~ClearStop() { WorkGuard::clearStop(); }
    } clear;
    // Lookups of SlowNameLookup::host() take 30 s while this object lives, so each case must end
    // well before that.
    SlowNameLookup lookup(30s);
    HttpTimeouts shortTotal;
    shortTotal.total = 1s;
    HttpTimeouts shortConnect; // libcurl's own limit on the lookup and the connection together
    shortConnect.resolve = 500ms;
    shortConnect.connect = 500ms;
    const struct Case {
        const char* name;
        HttpWait wait;
        HttpTimeouts timeouts;
        bool stop;
        CurlError::Kind kind;
        const char* says; ///< part of the reason
    } cases[] = {
        {"the total deadline", HttpWait::EventLoop, shortTotal, false, CurlError::Kind::Timeout,
         "the server's name was still being looked up"},
        {"the total deadline, blocking", HttpWait::Blocking, shortTotal, false, CurlError::Kind::Timeout,
         "the server's name was still being looked up"},
        {"the connect limit", HttpWait::EventLoop, shortConnect, false, CurlError::Kind::Timeout, ""},
        {"the person's stop", HttpWait::EventLoop, HttpTimeouts{}, true, CurlError::Kind::Cancelled, ""},
    };
    const QString url = QStringLiteral("http://%1:%2/x").arg(SlowNameLookup::host()).arg(m_fake.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r;
        r.url = url;
        r.wait = c.wait;
        r.timeouts = c.timeouts;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        if (c.stop)
            QTimer::singleShot(300, [] { WorkGuard::requestStop(); });
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = HttpClient::send(r);
        const qint64 took = clock.elapsed();
        ticker.stop();
        WorkGuard::clearStop();
        ASSERT_FALSE(result.ok()) << describe(result);
        EXPECT_EQ(result.error().kind(), c.kind) << describe(result);
        // An empty says matches any reason, so only the kind is checked for the last two cases.
        EXPECT_TRUE(result.error().curlText.contains(QLatin1String(c.says))) << describe(result);
        // The lookup would take 30 s.
        ASSERT_LT(took, 8000) << describe(result);
        if (c.wait == HttpWait::EventLoop) {
            // Ticks come every 20 ms, so more than five shows the loop kept running through the
            // lookup.
            EXPECT_GT(ticks, 5) << "the timer stood still during the lookup";
        }
    }
    // Four cases mean four lookups, and none reached the fake because no address came back.
    EXPECT_EQ(lookup.started(), 4) << "each lookup came to the slow name server";
    EXPECT_TRUE(m_fake.requests().empty());

    // A lookup that ends within the limits lets the request through.
    lookup.setDelay(300ms);
    m_fake.setAnswers({FakeAnswer("/x", 200, "found")});
    HttpRequest r;
    r.url = url;
    r.timeouts = shortTotal;
    const HttpResult found = HttpClient::send(r);
    ASSERT_TRUE(found.ok()) << describe(found);
    EXPECT_EQ(found.reply().body, QByteArray("found"));
}

// The person's stop (the busy banner's "Cancelar") ends a wait that lets events run at once, however silent
// the server; a stop asked before the request keeps it from being sent.
TEST_F(HttpClientTest, AStopAskedWhileWaitingEndsTheRequest) {
    const ProcessStateGuard state; // the stop goes with the test
    // The fake takes the request and never answers.
    m_fake.setAnswers({FakeAnswer("/silent").withSilence()});
    HttpRequest r = get(QStringLiteral("/silent"));
    r.wait = HttpWait::EventLoop;
    QTimer::singleShot(200, [] { WorkGuard::requestStop(); });
    const HttpResult stopped = HttpClient::send(r);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind(), CurlError::Kind::Cancelled) << describe(stopped);
    EXPECT_EQ(m_fake.requests().size(), 1u);

    // Nothing has cleared the stop, so this send ends as Cancelled before reaching the fake, and
    // the count stays at 1.
    const HttpResult notSent = HttpClient::send(r);
    ASSERT_FALSE(notSent.ok());
    EXPECT_EQ(notSent.error().kind(), CurlError::Kind::Cancelled) << describe(notSent);
    EXPECT_EQ(m_fake.requests().size(), 1u);
}

TEST_F(HttpClientTest, AHeaderWithALineBreakIsRefusedBeforeSending) {
    // A CR LF in a value and a bare LF in a name must both be refused.
    for (const HttpHeader& h : std::vector<HttpHeader>{{"X-Api-Key", "abc\r\nX-Evil: 1"}, {"X-A\nB", "v"}}) {
        HttpRequest r = get(QStringLiteral("/x"));
        r.headers = {h};
        const HttpResult result = HttpClient::send(r);
        ASSERT_FALSE(result.ok());
        // The refusal must not quote the rejected value.
        EXPECT_FALSE(result.error().message().contains(QStringLiteral("abc")));
    }
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST_F(HttpClientTest, WaitingOnTheEventLoopLetsTimersAndASecondRequestRun) {
    // /slow is held back while /quick answers at once, so a nested request can finish inside the
    // slow one's wait.
    m_fake.setAnswers({FakeAnswer("/slow", 200, "slow").withDelay(0.8), FakeAnswer("/quick", 200, "quick")});
    struct Case {
        HttpWait wait;
        bool eventsRun;
    } cases[] = {{HttpWait::EventLoop, true}, {HttpWait::Blocking, false}};
    for (const Case& c : cases) {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QByteArray inner;
        // Fires 50 ms in, inside the slow wait when events run there. The lambda refers to this
        // iteration's inner, so it must run before the iteration ends; in the blocking case the
        // processEvents calls below make sure of that.
        QTimer::singleShot(50, [&] {
            HttpRequest quick = get(QStringLiteral("/quick"));
            quick.wait = HttpWait::EventLoop;
            const HttpResult r = HttpClient::send(quick);
            inner = r.ok() ? r.reply().body : QByteArray("failed");
        });
        HttpRequest slow = get(QStringLiteral("/slow"));
        slow.wait = c.wait;
        const HttpResult result = HttpClient::send(slow);
        ticker.stop();
        ASSERT_TRUE(result.ok()) << describe(result);
        EXPECT_EQ(result.reply().body, QByteArray("slow"));
        if (c.eventsRun) {
            EXPECT_GT(ticks, 5);
            EXPECT_EQ(inner, QByteArray("quick"));
        } else {
            EXPECT_EQ(ticks, 0);
            EXPECT_TRUE(inner.isEmpty());
            QCoreApplication::processEvents(); // the pending single shot runs here, before the next case
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(HttpClientTest, DownloadLeavesAFileOnlyWhenTheWholeBodyArrived) {
    QTemporaryDir dir;
    // 100000 bytes of i*7 cut to a char, a pattern that passes through every byte value, zero
    // included.
    QByteArray image(100000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7);
    m_fake.setAnswers({FakeAnswer("/qr.png", 200, image).withHeader("Content-Type", "image/png"),
                       FakeAnswer("/cut.png", 200, image).withCutAfter(1000), FakeAnswer("/missing.png", 404, "no")});

    const QString file = dir.filePath(QStringLiteral("143005.png"));
    // The whole body arrived, so the file is written and matches it byte for byte.
    const HttpResult whole = HttpClient::download(get(QStringLiteral("/qr.png")), file);
    ASSERT_TRUE(whole.ok()) << describe(whole);
    EXPECT_EQ(whole.reply().status, 200);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), image);

    struct Case {
        const char* target;
        bool reply;
    } failures[] = {{"/cut.png", false}, {"/missing.png", true}};
    // A body cut after 1000 bytes is a failed exchange and a 404 is a reply, yet neither leaves a
    // file.
    for (const Case& c : failures) {
        const QString fresh = dir.filePath(QStringLiteral("fresh.png"));
        const HttpResult result = HttpClient::download(get(QString::fromLatin1(c.target)), fresh);
        EXPECT_EQ(result.ok(), c.reply) << c.target << ": " << describe(result);
        EXPECT_FALSE(QFile::exists(fresh)) << c.target;
        // A file already there stays as it was.
        HttpClient::download(get(QString::fromLatin1(c.target)), file);
        EXPECT_EQ(readAll(file).toLatin1().size(), image.size()) << c.target;
    }
    // Only the first file remains, so no attempt left a temporary file behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("143005.png")});

    // A folder that does not exist makes the write fail with CURLE_WRITE_ERROR.
    const HttpResult noFolder = HttpClient::download(get(QStringLiteral("/qr.png")), dir.filePath("none/x.png"));
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().code, CURLE_WRITE_ERROR);
}

TEST(HttpClientTls, VerifiesTheServerAgainstTheGivenCaOrTheSystemsStore) {
    TestDeadline deadline(60s);
    HttpFake fake(HttpFake::Scheme::Https);
    ASSERT_TRUE(fake.running());
    fake.setAnswers({FakeAnswer("/api", 200, "seguro")});
    HttpRequest r;
    r.url = fake.url(QStringLiteral("/api"));
    // With the fake's own CA file given, verification passes.
    r.caFile = fake.caFile();
    const HttpResult trusted = HttpClient::send(r);
    ASSERT_TRUE(trusted.ok()) << describe(trusted);
    EXPECT_EQ(trusted.reply().body, QByteArray("seguro"));

    // With no CA file, the fake's certificate is checked against the system's store and refused.
    r.caFile.clear();
    const HttpResult untrusted = HttpClient::send(r);
    ASSERT_FALSE(untrusted.ok());
    EXPECT_EQ(untrusted.error().kind(), CurlError::Kind::Tls) << describe(untrusted);
    // The handshake fails before any request is sent, so only the first request reached the fake.
    EXPECT_EQ(fake.requests().size(), 1u) << "the untrusted server got no request";
}

// The charset parameter is found whatever its case and even in quotes. No charset, or an unknown
// one, decodes the body as UTF-8.
TEST(HttpReply, TextIsDecodedByItsCharsetElseAsUtf8) {
    struct Case {
        QByteArray contentType;
        QByteArray body;
        QString text;
    } cases[] = {
        {"text/plain; charset=ISO-8859-1", "caf\xe9", QStringLiteral("café")},
        {"text/plain; Charset=\"windows-1252\"", "\x80 5", QStringLiteral("€ 5")},
        {"application/json", "caf\xc3\xa9", QStringLiteral("café")},
        {"", "caf\xc3\xa9", QStringLiteral("café")},
        {"text/plain; charset=no-such-charset", "caf\xc3\xa9", QStringLiteral("café")},
    };
    for (const Case& c : cases) {
        HttpReply reply;
        // The empty case sets no Content-Type at all, rather than an empty one.
        if (!c.contentType.isEmpty())
            reply.headers = {{"Content-Type", c.contentType}};
        reply.body = c.body;
        EXPECT_EQ(reply.text(), c.text) << c.contentType.toStdString();
    }
}
