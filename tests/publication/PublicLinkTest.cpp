/*
 * Tests the catalogue public-link code in two layers. First the text builders for error messages,
 * host replacement and legacy links. Then SolicitarEnlacePublico, which asks a web service for a
 * link and returns it, or returns an empty string and puts the reason in its out-parameter. The
 * PublicLinkService fixture runs an HTTPS fake on loopback and builds a complete, valid request.
 * Each test changes one part of it and checks the returned link and message. It also checks what
 * the fake received and what reached KXERR.LOG in the test's folder.
 */
#include "publication/PublicLink.h"
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "TestDeadline.h"
#include "TestSupport.h"

using namespace std::chrono_literals;

namespace {

// The line break that every multi-line message below uses between its parts.
const QString CrLf = QStringLiteral("\r\n");

// Traced from the rows: 403, 500 and 401 each get a sentence of their own, while other statuses
// get the generic one with the trimmed status text. Bodies are trimmed, and an empty body adds no
// line. A body of 250 characters stays whole, but 300 are cut to 250 followed by "...". The
// address always comes last.
TEST(LinkTexts, AFailedReplyNamesItsStatusBodyAndAddress) {
    const QString url = QStringLiteral("https://svc.example/api/public-links/catalogo/miweb/45/7");
    const QString longBody = QString(300, u'x');
    // status is a long to match the type MensajeErrorEnlace is called with.
    struct Case {
        long status;
        QString statusText, body, expected;
    } cases[] = {
        {403, "Forbidden", longBody,
         "OrvoCore no autorizo este IdWeb/IdBase para el enlace publico (HTTP 403)." + CrLf + QString(250, u'x') +
             "..." + CrLf + "URL: " + url},
        {302, " Found ", "",
         "No se pudo obtener el enlace publico del catalogo. HTTP 302 Found" + CrLf + "URL: " + url},
        {500, "Internal Server Error", "  boom  ",
         "OrvoCore devolvio un error interno al generar el enlace publico (HTTP 500)." + CrLf + "boom" + CrLf +
             "URL: " + url},
        {401, "", QString(250, u'y'),
         "OrvoCore rechazo la autenticacion para el enlace publico (HTTP 401)." + CrLf + QString(250, u'y') + CrLf +
             "URL: " + url},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MensajeErrorEnlace(c.status, c.statusText, url, c.body), c.expected) << c.status;
}

TEST(LinkTexts, ReturnedLinksTakeThePublicHostAndLegacyLinksTheirParts) {
    struct Case {
        QString url, host, expected;
    } replaced[] = {
        {"http://10.0.0.5:8080/c/abc?x=1#top", "catalogos.example", "http://catalogos.example/c/abc?x=1#top"},
        {" https://internal ", "catalogos.example", "https://catalogos.example"},
        {"c/abc", "catalogos.example", "c/abc"},
        {"", "catalogos.example", ""},
        {"https://internal/c/abc", "", "https://internal/c/abc"},
    };
    // Each row runs on its own, and the link is streamed so a failure names it.
    for (const Case& c : replaced)
        EXPECT_EQ(ReemplazarHostPublico(c.url, c.host), c.expected) << c.url.toStdString();

    // The catalogo value is the account code's number followed by the catalogue: "0123" and 7 give
    // "1237", "12AB" and 0 give "120", "ABC" and 5 give "05". The site is trimmed and given https.
    // The modo=catalogo suffix appears when the catalogue is 0 or the last argument is true.
    EXPECT_EQ(legacyCatalogueLink(" shop.example/cat ", "0123", 7, false),
              "https://shop.example/cat?catalogo=1237&op=articulos&idrubro=ALL");
    EXPECT_EQ(legacyCatalogueLink("shop", "12AB", 0, false),
              "https://shop?catalogo=120&op=articulos&idrubro=ALL&modo=catalogo");
    EXPECT_EQ(legacyCatalogueLink("shop", "ABC", 5, true),
              "https://shop?catalogo=05&op=articulos&idrubro=ALL&modo=catalogo");
}

/// The service faked on 127.0.0.1; each test in a folder of its own, where the error log goes too.
class PublicLinkService : public PromptTest {
protected:
    // A fake that failed to start would make every later expectation report the wrong cause, so
    // the test stops here.
    void SetUp() override {
        PromptTest::SetUp();
        ASSERT_TRUE(m_fake.running());
    }

    // A request that passes every check: the base is the fake's root, and caFile lets the client
    // trust the fake's certificate. The database is padded with blanks because it should reach the
    // header trimmed. The key holds "+", "/" and "=" to show it is sent unchanged.
    PublicLinkRequest request() const {
        PublicLinkRequest r;
        r.base = m_fake.url(QString());
        r.baseSetting = QStringLiteral("CATALOGOS-RutaWeb");
        r.caFile = m_fake.caFile();
        r.apiKey = QStringLiteral("clave+/=");
        r.database = QStringLiteral(" EMPRESA1 ");
        r.tipo = QStringLiteral("Catalogo");
        r.IdWeb = QStringLiteral("miweb");
        r.idBase = 45;
        r.IdReferencia = 7;
        r.publicHost = QStringLiteral("catalogos.example");
        return r;
    }

    // Sets a 60 s upper bound for each test of this fixture.
    TestDeadline m_deadline{60s};
    // The TLS fake each test talks to. Its requests() list is how the tests tell whether anything
    // reached the service.
    HttpFake m_fake{HttpFake::Scheme::Https};
};

// Rows cover "ok" given as true or as the text "true", with the returned URL trimmed and its host
// swapped. When ok is false, a non-empty "message" wins over "error", and the error is trimmed.
// Keys are matched case-sensitively, so "OK"/"Url" count as no success. Blank, malformed,
// non-object and null replies each have their own text.
TEST_F(PublicLinkService, EachReplyGivesItsLinkOrItsText) {
    const QByteArray path = "/api/public-links/catalogo/miweb/45/7";
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString link, message;
    } cases[] = {
        {"ok", 200, R"({"ok":true,"url":"http://10.1.1.1:9000/c/abc?x=1"})", "http://catalogos.example/c/abc?x=1", ""},
        {"ok as text", 200, R"({"ok":"true","url":" https://h/c/1 "})", "https://catalogos.example/c/1", ""},
        {"no url", 200, R"({"ok":true})", "", "OrvoCore no devolvio una URL publica valida."},
        {"not ok", 200, R"({"ok":false})", "", "OrvoCore no indico exito al obtener el enlace publico."},
        {"not ok, error", 200, R"({"ok":false,"message":"","error":" sin permiso "})", "", "sin permiso"},
        {"not ok, message", 200, R"({"ok":0,"message":"cuenta vencida","error":"x"})", "", "cuenta vencida"},
        {"other case", 200, R"({"OK":true,"Url":"https://h/c/1"})", "",
         "OrvoCore no indico exito al obtener el enlace publico."},
        {"array", 200, R"([1,2])", "", "OrvoCore no indico exito al obtener el enlace publico."},
        {"malformed", 200, "no es json", "", "OrvoCore devolvio un JSON invalido."},
        {"empty", 200, "   ", "", "OrvoCore respondio sin datos."},
        {"ok null", 200, R"({"ok":null,"url":"https://h/c/1"})", "",
         "No se pudo obtener el enlace publico del catalogo." + CrLf + "Invalid use of Null"},
        {"500", 500, "fallo", "",
         "OrvoCore devolvio un error interno al generar el enlace publico (HTTP 500)." + CrLf + "fallo" + CrLf +
             "URL: " + m_fake.url(QString::fromLatin1(path))},
    };
    // Each row replaces the fake's answers, and the answer requires GET.
    for (const Case& c : cases) {
        m_fake.setAnswers({FakeAnswer(path, c.status, c.body).withMethod("GET")});
        // The message starts non-empty so the "ok" rows show that a successful call clears it.
        QString message = QStringLiteral("old");
        EXPECT_EQ(SolicitarEnlacePublico(request(), message), c.link) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }

    // The first request shows the path built from tipo, IdWeb, idBase and IdReferencia, with tipo
    // in lower case.
    const std::vector<FakeRequest> seen = m_fake.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].path, path);
    std::vector<QByteArray> names;
    // Only Accept and X- headers are kept, in the order sent, so the list also shows that no other
    // X- header is added.
    for (const auto& [name, value] : seen[0].headers)
        if (name == "Accept" || name.startsWith("X-"))
            names.push_back(name);
    EXPECT_EQ(names, (std::vector<QByteArray>{"Accept", "X-Api-Key", "X-Orvo-Database"}));
    EXPECT_EQ(seen[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(seen[0].header("X-Api-Key"), QByteArray("clave+/="));
    EXPECT_EQ(seen[0].header("X-Orvo-Database"), QByteArray("EMPRESA1"));
}

// A 200 reply whose url is not http or https with a host, or holds any C0 or C1 control character,
// gives no link and one fixed message.
TEST_F(PublicLinkService, AReplyThatIsNoWebAddressIsRefused) {
    const QByteArray path = "/api/public-links/catalogo/miweb/45/7";
    const QString refused =
        "OrvoCore no devolvio una URL publica valida: el enlace no es una direccion web (http o https).";
    const struct Case {
        const char* name;
        QByteArray url; ///< as JSON text
    } cases[] = {
        {"no scheme", R"("catalogos.example/c/abc")"},
        {"a file", R"("file:///etc/passwd")"},
        {"script", "\"javascript:alert(document.cookie)\""},
        {"a local program", R"("/usr/bin/xterm")"},
        {"a script beside the program", R"("./ver-catalogo.sh")"},
        {"another scheme", R"("ftp://h/c/abc")"},
        {"no host", R"("http:///c/abc")"},
        {"line break", R"("https://h/c/abc\nsegunda linea")"},
        {"carriage return", R"("https://h/c/abc\r")"},
        {"NUL", R"("https://h/c/abc\u0000.sh")"},
        {"escape", R"("https://h/c/\u001b[2Jabc")"},
        {"C1 control", R"("https://h/c/\u0085abc")"},
        {"control in the host", R"("https://h\u0007/c/abc")"},
    };
    for (const Case& c : cases) {
        // The JSON is built by splicing the row's url text into an otherwise valid object, so only
        // the link differs between rows.
        m_fake.setAnswers({FakeAnswer(path, 200, R"({"ok":true,"url":)" + c.url + "}")});
        QString message;
        EXPECT_TRUE(SolicitarEnlacePublico(request(), message).isEmpty()) << c.name;
        EXPECT_EQ(message, refused) << c.name;
    }
}

// A base without https, whether an http URL or a bare host:port, is refused before any connection
// is made. The plain fake's empty request list proves the key never left the client.
TEST_F(PublicLinkService, TheKeyGoesOnlyOverHttps) {
    HttpFake plain;
    ASSERT_TRUE(plain.running());
    plain.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c"})")});
    for (const QString& base : {plain.url(QString()), QStringLiteral("127.0.0.1:%1").arg(plain.port())}) {
        PublicLinkRequest r = request();
        r.base = base;
        QString message;
        EXPECT_TRUE(SolicitarEnlacePublico(r, message).isEmpty());
        EXPECT_EQ(message, "La direccion de OrvoCore no usa https (CATALOGOS-RutaWeb: " + base +
                               "): la credencial solo se envia cifrada. Configure una direccion https://.");
    }
    EXPECT_TRUE(plain.requests().empty()) << "the key reached a plain http service";

    // Over https, with the service's certificate checked.
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c"})")});
    QString message;
    EXPECT_EQ(SolicitarEnlacePublico(request(), message), QStringLiteral("https://catalogos.example/c"));
    PublicLinkRequest untrusted = request();
    // Without the CA file the fake's certificate cannot be verified, so the TLS handshake fails
    // before a request is sent.
    untrusted.caFile.clear();
    EXPECT_TRUE(SolicitarEnlacePublico(untrusted, message).isEmpty());
    EXPECT_TRUE(message.startsWith("No se pudo obtener el enlace publico del catalogo." + CrLf))
        << message.toStdString();
    // The single request counted is the trusted one made just above.
    EXPECT_EQ(m_fake.requests().size(), 1u) << "the untrusted service got nothing";
}

// Each row blanks or zeroes one part, with idBase 0 and IdReferencia -1 counting as missing. Each
// must give its own message without contacting the service.
TEST_F(PublicLinkService, MissingPartsAskNothingAndOddNamesStayOneSegment) {
    struct Case {
        std::function<void(PublicLinkRequest&)> change;
        QString message;
    } cases[] = {
        {[](PublicLinkRequest& r) { r.base.clear(); },
         "No esta configurada la URL base de OrvoCore (ORVOCORE_API_BASE / ORVOCORE_URL)."},
        {[](PublicLinkRequest& r) { r.apiKey.clear(); },
         "No esta configurada la credencial de OrvoCore (ORVOCORE_BACKUP_APIKEY / ORVOCORE_API_KEY)."},
        {[](PublicLinkRequest& r) { r.database = "  "; }, "No esta disponible el nombre real de la base activa."},
        {[](PublicLinkRequest& r) { r.tipo.clear(); }, "Falta el tipo de recurso publico."},
        {[](PublicLinkRequest& r) { r.IdWeb = " "; }, "Falta IdWeb para solicitar el enlace publico."},
        {[](PublicLinkRequest& r) { r.idBase = 0; }, "Falta IdBase para solicitar el enlace publico."},
        {[](PublicLinkRequest& r) { r.IdReferencia = -1; }, "Falta Id de referencia para solicitar el enlace publico."},
    };
    for (const Case& c : cases) {
        PublicLinkRequest r = request();
        c.change(r);
        QString message;
        EXPECT_TRUE(SolicitarEnlacePublico(r, message).isEmpty());
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(m_fake.requests().empty());

    // A name holding "/", "?" or a blank cannot reach another path of the service.
    PublicLinkRequest odd = request();
    // Blank, "/" and "?" are percent-encoded as %20, %2F and %3F, so the whole name stays one path
    // segment.
    odd.IdWeb = QStringLiteral("mi web/../x?y");
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c"})")});
    QString message;
    EXPECT_EQ(SolicitarEnlacePublico(odd, message), QStringLiteral("https://catalogos.example/c"));
    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].path, QByteArray("/api/public-links/catalogo/mi%20web%2F..%2Fx%3Fy/45/7"));
}

TEST_F(PublicLinkService, ARedirectIsNotFollowedAndASilentServiceTimesOut) {
    // The first answer is served once as a redirect. The second, delayed by 3 s, would answer only
    // if the redirect were followed.
    m_fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/miweb/45/7", 302, "").withHeader("Location", "/elsewhere").withTimes(1),
         FakeAnswer("/api/public-links/catalogo/miweb/45/7", 200, "{}").withDelay(3)});
    QString message;
    EXPECT_TRUE(SolicitarEnlacePublico(request(), message).isEmpty());
    EXPECT_TRUE(message.startsWith("No se pudo obtener el enlace publico del catalogo. HTTP 302 Found" + CrLf))
        << message.toStdString();
    // One request shows the Location was not followed.
    EXPECT_EQ(m_fake.requests().size(), 1u);

    PublicLinkRequest slow = request();
    // With a 500 ms receive limit, the 3 s delay of the remaining answer ends the call first.
    slow.timeouts.receive = 500ms;
    EXPECT_TRUE(SolicitarEnlacePublico(slow, message).isEmpty());
    EXPECT_TRUE(message.startsWith("No se pudo obtener el enlace publico del catalogo." + CrLf))
        << message.toStdString();
    // The first line plus CrLf is 50 + 2 = 52 characters, so a longer message proves that detail
    // follows it.
    EXPECT_GT(message.size(), 52);
}

// A service that cannot be reached is named in the operator's words; libcurl's own text, in English, goes to
// the error log.
TEST_F(PublicLinkService, AnUnreachableServiceIsSaidInSpanishWithItsDetailLogged) {
    // ClosedPort supplies a loopback port that nothing listens on.
    const ClosedPort closed;
    const struct Case {
        const char* name;
        QString base;
        bool trusted;
        QString says;
        QString logged; ///< part of libcurl's text
    } cases[] = {
        {"nothing listens", QStringLiteral("https://127.0.0.1:%1").arg(closed.port()), true,
         "No se pudo conectar con el servicio OrvoCore (https://127.0.0.1:" + QString::number(closed.port()) + ").",
         "Couldn't connect to server"},
        {"certificate of an unknown authority", m_fake.url(QString()), false,
         "No se pudo verificar el certificado del servicio OrvoCore (" + m_fake.url(QString()) + ").", "certificate"},
    };
    // Each case must show Spanish text with the log path, and a log holding libcurl's detail and
    // the full URL but never the key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublicLinkRequest r = request();
        r.base = c.base;
        if (!c.trusted)
            r.caFile.clear();
        QString message;
        EXPECT_TRUE(SolicitarEnlacePublico(r, message).isEmpty());
        EXPECT_EQ(message, "No se pudo obtener el enlace publico del catalogo." + CrLf + c.says +
                               " El detalle quedo en el registro de errores: " + path(QStringLiteral("KXERR.LOG")));
        const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
        EXPECT_TRUE(log.contains(c.logged, Qt::CaseInsensitive)) << log.toStdString();
        EXPECT_TRUE(log.contains(c.base + QStringLiteral("/api/public-links/catalogo/miweb/45/7")));
        EXPECT_FALSE(log.contains(r.apiKey));
    }
    // Neither case sent a request to the fake, since the untrusted one failed in the handshake.
    EXPECT_TRUE(m_fake.requests().empty());
}

// The service's reply is a little JSON naming a link a person can send on: one that trickles in, one far
// larger than that, or a link longer than a web address gets, gives no link, and the run is not held.
TEST_F(PublicLinkService, AReplyPastTheLinksLimitsGivesNoLink) {
    // A 1 s total limit ends the trickle. Any reply over 64 KB is cut off as a flood.
    const QByteArray path = "/api/public-links/catalogo/miweb/45/7";
    const QString host = QStringLiteral("https://catalogos.example/");
    const QString at = " (" + m_fake.url(QString()) + ").";
    const QString logged = " El detalle quedo en el registro de errores: " + this->path(QStringLiteral("KXERR.LOG"));
    const QString tooLong = "OrvoCore no devolvio una URL publica valida: el enlace tiene mas de 4096 caracteres.";
    const QByteArray opening = R"({"ok":true,"url":"https://10.0.0.1:81/)";
    const qint64 fits = MaxLinkLength - host.size();
    const struct Case {
        const char* name;
        FakeAnswer answer;
        QString link, message;
    } cases[] = {
        {"a byte now and then", FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c"})").withTrickle(0.2), "",
         "No se pudo obtener el enlace publico del catalogo." + CrLf + "El servicio OrvoCore no respondio a tiempo" +
             at + logged},
        {"a flood", FakeAnswer(path, 200, opening).withFlood(qint64(100) << 20, "\"}", false), "",
         "No se pudo obtener el enlace publico del catalogo." + CrLf +
             "El servicio OrvoCore respondio con mas de 64 KB, demasiado para un enlace" + at + logged},
        {"a link of a megabyte", FakeAnswer(path, 200, opening).withFlood(qint64(1) << 20, "\"}"), "",
         "No se pudo obtener el enlace publico del catalogo." + CrLf +
             "El servicio OrvoCore respondio con mas de 64 KB, demasiado para un enlace" + at + logged},
        {"a link past a web address's length", FakeAnswer(path, 200, opening).withFlood(fits + 1, "\"}"), "", tooLong},
        {"the longest link", FakeAnswer(path, 200, opening).withFlood(fits, "\"}"), host + QString(fits, u'x'), ""},
    };
    for (const Case& c : cases) {
        m_fake.setAnswers({c.answer});
        PublicLinkRequest r = request();
        // Keeps the trickle row to about one second instead of the default total.
        r.timeouts.total = 1s;
        QString message;
        EXPECT_EQ(SolicitarEnlacePublico(r, message), c.link) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// A reply that trickles from its status line on is no silence: the link's total deadline ends it, and the error
// log says that, with what had come, not that nothing was received.
TEST_F(PublicLinkService, AReplyTricklingFromItsStatusLineIsLoggedAsSuch) {
    // The whole reply, from its status line on, comes slowly. Bytes keep arriving within the 1 s
    // receive limit, so only the 3 s total ends it.
    m_fake.setAnswers({FakeAnswer("/api/public-links/catalogo/miweb/45/7", 200, R"({"ok":true,"url":"https://h/c"})")
                           .withTrickle(0.2)});
    PublicLinkRequest r = request();
    r.timeouts.receive = 1s;
    r.timeouts.total = 3s;
    QString message;
    EXPECT_TRUE(SolicitarEnlacePublico(r, message).isEmpty());
    EXPECT_EQ(message, "No se pudo obtener el enlace publico del catalogo." + CrLf +
                           "El servicio OrvoCore no respondio a tiempo (" + m_fake.url(QString()) +
                           "). El detalle quedo en el registro de errores: " + path(QStringLiteral("KXERR.LOG")));
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    // The log must name the total limit in milliseconds and say data had arrived, not report
    // silence.
    EXPECT_TRUE(log.contains(u"the request did not end within 3000 ms;")) << log.toStdString();
    EXPECT_TRUE(log.contains(u"encrypted bytes had come from the server")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"nothing was received")) << log.toStdString();
}

// catalogueLink builds the same link as legacyCatalogueLink from catalogue 7 and code "0123". An
// empty or blank site is reported as not configured. A site that makes the result no web address,
// such as one with a blank, gets a reason quoting the link it would have built.
TEST(LegacyLink, IsMadeOnlyOfASiteThatGivesAWebAddress) {
    const QString missing = "No esta configurado el Sitio Web (SHOPCART_SERVER, en Configurar): no se puede armar el "
                            "enlace publico del catalogo.";
    const struct Case {
        QString site, link, reason;
    } cases[] = {
        {"shop.example/cat", "https://shop.example/cat?catalogo=1237&op=articulos&idrubro=ALL", ""},
        {"", "", missing},
        {"   ", "", missing},
        {"mi sitio", "",
         "El Sitio Web configurado (SHOPCART_SERVER, en Configurar) no forma una direccion web: "
         "https://mi sitio?catalogo=1237&op=articulos&idrubro=ALL"},
    };
    for (const Case& c : cases) {
        CatalogueLinkSettings s;
        s.catalogue = 7;
        s.site = c.site;
        s.accountCode = QStringLiteral("0123");
        const LinkResult result = catalogueLink(s);
        EXPECT_EQ(result.link, c.link) << '"' << c.site.toStdString() << '"';
        EXPECT_EQ(result.reason, c.reason) << '"' << c.site.toStdString() << '"';
    }
}

} // namespace
