/*
 * Sends canned HTTP replies from a local fake server through the HTTP client and then the JSON
 * reader. For each one it checks the status, the exact body bytes, the reader's error lines and
 * which top-level keys the resulting dictionary holds. Each case replaces the fake's answers
 * before its own request, so the cases run one after another against the same server.
 */
#include "HttpFake.h"
#include "TestDeadline.h"
#include "TestSupport.h"
#include "platform/curl/HttpClient.h"
#include "transfer/JSON.h"
#include "transfer/JsonDictionary.h"

using namespace std::chrono_literals;

// The service's replies as the public-link request reads them: the HTTP client's reply, then the
// JSON reader on its text.
TEST(JsonReply, ServiceRepliesReadThroughTheClientAndTheReader) {
    TestDeadline deadline(60s);
    HttpFake fake;
    ASSERT_TRUE(fake.running());
    struct Case {
        int status;
        QByteArray body;
        QStringList keys; ///< of the dictionary read from the body; empty: no dictionary expected
        QString errors;
    } cases[] = {
        {200, R"({"ok":true,"url":"https://catalogo.example/c/abc?x=1"})", {"ok", "url"}, {}},
        {500, "Internal error", {}, QStringLiteral("Invalid JSON")},
        {200,
         R"({"ok":tru)",
         {"ok", "tru"},
         QStringLiteral("Invalid Boolean at position 7 : tru\r\nMissing '}': {\"ok\":tru\r\n")},
        {200, R"({"ok":false,"message":"Sin permiso"})", {"ok", "message"}, {}},
        {428, R"({"ok":false,"error":"Falta IdBase"})", {"ok", "error"}, {}},
        {200, "", {}, QStringLiteral("Invalid JSON")},
    };
    for (const Case& c : cases) {
        fake.setAnswers({FakeAnswer({}, c.status, c.body).withHeader("Content-Type", "application/json")});
        HttpRequest r;
        r.url = fake.url(QStringLiteral("/api/public-links/catalogo/miweb/45/7"));
        r.wait = HttpWait::EventLoop;
        const HttpResult result = HttpClient::send(r);
        ASSERT_TRUE(result.ok()) << result.error().message().toStdString();
        EXPECT_EQ(result.reply().status, c.status);
        EXPECT_EQ(result.reply().body, c.body);

        QString errors;
        // The reply text is trimmed before reading. So both the empty body and the plain-text 500
        // body reach the reader as non-JSON and come back as Empty with "Invalid JSON".
        const JsonValue v = JSON::LeerJSON(result.reply().text().trimmed(), &errors);
        EXPECT_EQ(errors, c.errors) << c.body.toStdString();
        // An empty key list marks a case where no dictionary is expected: the value must be Empty
        // and the loop moves on.
        if (c.keys.isEmpty()) {
            EXPECT_TRUE(v.isEmpty()) << c.body.toStdString();
            continue;
        }
        ASSERT_TRUE(v.isObject()) << c.body.toStdString();
        EXPECT_EQ(v.object().keys(), c.keys);
        // Keys are matched in their exact letter case, so "Url" is absent although "url" is
        // present.
        EXPECT_FALSE(v.object().exists(QStringLiteral("Url")));
    }
}
