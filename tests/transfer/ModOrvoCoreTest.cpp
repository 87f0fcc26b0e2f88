// Opening an OrvoCore web module from a menu entry: reading the entry, the ticket request and its
// answers, the base Id prompt, and the browser started on the consume page.
#include "transfer/ModOrvoCore.h"

#include "GDbOnSqlite.h"
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "SqliteFixture.h"
#include "TestDeadline.h"
#include "TestSupport.h"

#include "core/Globals.h"
#include "core/ProgramLauncher.h"
#include "core/WebModule.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"

#include <QFile>
#include <QUrlQuery>

using namespace ModOrvoCore;

namespace {

// The ticket error message separates its lines with CR LF, so it is split on this to check each
// line.
const QString Crlf = QStringLiteral("\r\n");

// Each case traces one menu command through three helpers. ExtraerUrlApp takes the --app= value,
// UrlBase keeps the scheme and host, and ModuloDesdeUrl keeps the path between the base and the
// query or fragment. The switch matches in any letter case, and single quotes, double quotes or
// none delimit the value. An unclosed quote runs to the end. A command without --app=, or an
// address without a scheme, gives empty text for the base and module.
TEST(OrvoCoreEntry, TheAddressBaseAndModuleComeFromTheEntry) {
    struct Case {
        const char* command;
        const char* url;
        const char* base;
        const char* module;
    } cases[] = {
        {"msedge --app=\"https://h.example:8080/ventas/pedidos?directo=1#x\"",
         "https://h.example:8080/ventas/pedidos?directo=1#x", "https://h.example:8080", "ventas/pedidos"},
        {"msedge --APP=http://h/ventas/pedidos?directo=1 --profile x", "http://h/ventas/pedidos?directo=1", "http://h",
         "ventas/pedidos"},
        {"msedge --app='http://h/a b?directo=1' x", "http://h/a b?directo=1", "http://h", "a b"},
        {"msedge --app=  \"http://h/m#frag?q\"", "http://h/m#frag?q", "http://h", "m"},
        {"msedge --app=\"http://h/unclosed", "http://h/unclosed", "http://h", "unclosed"},
        {"msedge --app=http://h/?directo=1", "http://h/?directo=1", "http://h", ""},
        {"msedge --app=http://h?directo=1", "http://h?directo=1", "http://h?directo=1", ""},
        {"msedge --app=h/sin/esquema", "h/sin/esquema", "", ""},
        {"msedge --app=", "", "", ""},
        {"msedge --app=\"\"", "", "", ""},
        {"msedge http://h/x?directo=1", "", "", ""},
    };
    // The base and module are derived from the extracted address, not from the raw command, so a
    // wrong extraction shows up in all three expectations.
    for (const Case& c : cases) {
        const QString url = ExtraerUrlApp(QString::fromUtf8(c.command));
        EXPECT_EQ(url, QString::fromUtf8(c.url)) << c.command;
        EXPECT_EQ(UrlBase(url), QString::fromUtf8(c.base)) << c.command;
        EXPECT_EQ(ModuloDesdeUrl(url), QString::fromUtf8(c.module)) << c.command;
    }
}

// UrlEncode writes the text as UTF-8 bytes and turns every byte other than letters, digits and
// -._~ into %XX with upper-case hex. A blank becomes %20, not +, and a four-byte character such as
// U+1F600 gives four escapes.
TEST(OrvoCoreEntry, UrlEncodeWritesUtf8BytesInUpperCaseHex) {
    struct Case {
        QString text;
        const char* encoded;
    } cases[] = {
        {QStringLiteral("ñ"), "%C3%B1"},
        {QStringLiteral("€"), "%E2%82%AC"},
        {QStringLiteral("a b&c=d+e/f"), "a%20b%26c%3Dd%2Be%2Ff"},
        {QStringLiteral("~-._AZaz09"), "~-._AZaz09"},
        {QStringLiteral("\n|"), "%0A%7C"},
        {QString::fromUcs4(U"\U0001F600"), "%F0%9F%98%80"},
        // Half a pair is no character: its code unit is written as it stands.
        {QString(QChar(0xD83D)) + u'x', "%ED%A0%BDx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.text), QString::fromLatin1(c.encoded)) << c.encoded;
}

// MensajeErrorTicket builds a ten-line message: a heading, the HTTP status, five lines of context
// and a closing hint chosen by status, with two lines left unchecked here. 401 and 403 share the
// credentials hint, and every status from 500 to 599 shares the server hint. Unlisted statuses
// such as 302 or 600 get the generic hint.
TEST(OrvoCoreEntry, EveryStatusGetsItsHintAndTheReplyFollowsWhenThereIsOne) {
    struct Case {
        long status;
        const char* hint;
    } cases[] = {
        {400, "algun dato enviado no es valido"},
        {401, "rechazo las credenciales"},
        {403, "rechazo las credenciales"},
        {404, "No existe el endpoint"},
        {405, "no acepta POST"},
        {428, "Falta configurar Cfg(\"ORVOCORE_IDBASE\")"},
        {500, "fallo del lado servidor"},
        {599, "fallo del lado servidor"},
        {302, "Revisar respuesta HTTP y logs de OrvoCore."},
        {600, "Revisar respuesta HTTP y logs de OrvoCore."},
    };
    for (const Case& c : cases) {
        // The reply passed is a single blank, and the message still has exactly ten lines, so
        // blank reply text adds no reply section.
        const QString text =
            MensajeErrorTicket(c.status, QStringLiteral("u/api"), QStringLiteral("u"), QStringLiteral("m"),
                               QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("ana"), QStringLiteral(" "));
        const QStringList lines = text.split(Crlf);
        ASSERT_EQ(lines.size(), 10) << c.status;
        EXPECT_EQ(lines[0], QStringLiteral("No se pudo obtener el ticket de OrvoCore."));
        EXPECT_EQ(lines[2], QStringLiteral("HTTP: ") + QString::number(c.status));
        EXPECT_EQ(lines.mid(3, 5), (QStringList{QStringLiteral("URL llamada: u/api"), QStringLiteral("URL base: u"),
                                                QStringLiteral("Modulo: m"), QStringLiteral("Servidor/Base SQL: S / B"),
                                                QStringLiteral("Usuario sistema: ana")}));
        EXPECT_TRUE(lines[9].startsWith(QStringLiteral("Pista: ")) && lines[9].contains(QString::fromUtf8(c.hint)))
            << c.status << ": " << lines[9].toStdString();
    }
    // Non-blank reply text is appended at the very end, after an empty line and its own heading.
    EXPECT_TRUE(MensajeErrorTicket(500, "", "", "", "", "", "", QStringLiteral("boom"))
                    .endsWith(QStringLiteral("\r\n\r\nRespuesta OrvoCore:\r\nboom")));
}

/// An ERP of its own (a SQLite file with TA_CONFIGURACION), a logged-on session, a recording process
/// launcher with a browser command that exists, short request time-outs and the HTTP fake.
class OrvoCore : public PromptTest {
protected:
    // The deadline starts first. Next the SQLite file with its configuration table is created and
    // opened as the global connection, and only then are its login globals set. The browser
    // setting points at an executable shell script, so starts can be recorded without a real
    // browser. The receive time-out is cut to 1.5 s so the slow-reply case fails well within the
    // 60-second deadline.
    void SetUp() override {
        PromptTest::SetUp();
        m_deadline.emplace(std::chrono::seconds(60));
        ASSERT_TRUE(m_fake.running());
        SqliteFixture::create(
            folder(), QStringLiteral("ERP"),
            QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO VARCHAR(50) NULL, CLAVE VARCHAR(100) "
                           "NULL, VALOR TEXT NULL, VALORAUX TEXT NULL, PoliticaNegocio BIT NULL)"));
        ASSERT_TRUE(openGDbOnSqlite(folder()));
        DB_Dll& db = gDB();
        // These values become the servidor, baseDatos, usuarioSql and passwordSql form fields. The
        // SQL password holds & and a blank, so the tests can check the percent-encoding and that
        // no message box ever shows it.
        db.gServidor = QStringLiteral("SRV01\\KORVEX");
        db.gDBName = QStringLiteral("DEMO");
        db.gUsuario = QStringLiteral("sa");
        db.gUserPassWord = QStringLiteral("sql p&ss");
        gUsuarioSistema = QStringLiteral("ana");
        // The system password has a non-ASCII letter and @. It is checked both as UTF-8 in the
        // form and as text absent from every error box.
        gClaveSistema = QStringLiteral("cl@ve ñ");

        m_browser = path(QStringLiteral("browser"));
        writeFile(m_browser, "#!/bin/sh\n");
        // Owner execute permission lets the script be started as the browser command.
        QFile::setPermissions(m_browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(BrowserCommandKey), m_browser));
        // This support number ends the texts of the Id prompts; one test clears it to check the
        // wording without it.
        ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(SupportWhatsAppKey),
                                                         QStringLiteral("+54 9 11 5555-0000")));
        m_launcher.emplace();
        RequestOptions shortWaits;
        shortWaits.timeouts.receive = std::chrono::milliseconds(1500);
        // The override lasts only as long as m_options holds it.
        m_options.emplace(requestOptionsSeam(), shortWaits);
    }
    // Overrides are dropped in the reverse order of SetUp, and only then does the base fixture
    // tear down.
    void TearDown() override {
        m_options.reset();
        m_launcher.reset();
        m_deadline.reset();
        PromptTest::TearDown();
    }

    // A direct-module entry: the directo=1 marker is what makes AbrirModuloWeb take it, and the
    // module sent is ventas/pedidos.
    QString entryFor(const QString& base) const {
        return QStringLiteral("msedge --app=\"") + base + QStringLiteral("/ventas/pedidos?directo=1#x\"");
    }
    QString entry() const { return entryFor(m_fake.url(QString())); }
    // Every answer is pinned to the ticket endpoint's path before the fake gets it.
    void answer(std::vector<FakeAnswer> answers) {
        for (FakeAnswer& a : answers)
            a.path = "/api/vb6/auth-ticket";
        m_fake.setAnswers(answers);
    }
    std::vector<RecordingLauncher::Start>& starts() { return m_launcher->launcher().starts; }
    /// The message boxes shown, in order.
    QStringList boxes() const {
        QStringList out;
        // prompts() is not const, hence the cast. Input prompts are skipped and only message boxes
        // are kept.
        for (const PromptRecord& r : const_cast<OrvoCore*>(this)->prompts().records())
            if (r.kind == PromptRecord::Kind::Message)
                out << r.text;
        return out;
    }
    int inputs() {
        int n = 0;
        for (const PromptRecord& r : prompts().records())
            n += r.kind == PromptRecord::Kind::Input;
        return n;
    }
    /// The stored VALOR of every ORVOCORE_IDBASE row.
    QStringList storedIds() {
        QStringList out;
        // Ordered by GRUPO, so rows of several groups come back in a fixed order.
        Recordset rs = gDB().gCnn().execute(
            QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'ORVOCORE_IDBASE' ORDER BY GRUPO"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("VALOR")).toString();
        return out;
    }
    /// The form fields of a request body, in order.
    static std::vector<std::pair<QString, QString>> fields(const QByteArray& body) {
        std::vector<std::pair<QString, QString>> out;
        // Splits on & and then on the first =; only the value is percent-decoded and read as
        // UTF-8.
        for (const QByteArray& pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            out.emplace_back(QString::fromLatin1(pair.left(eq)),
                             QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
        }
        return out;
    }

    HttpFake m_fake;
    QString m_browser;
    std::optional<RecordingLauncherGuard> m_launcher;
    std::optional<TestDeadline> m_deadline;
    std::optional<SeamOverride<RequestOptions>> m_options;
};

// The trimmed body of a 200 reply is the ticket. Here ab+/= is percent-encoded as ab%2B%2F%3D in
// the consume address, which becomes the browser's --app= argument. The request is a single
// form-encoded POST whose fields arrive in a fixed order. The session name joins a fixed prefix,
// the system user and the host name with |.
TEST_F(OrvoCore, ATicketOpensTheConsumePageInTheAppModeBrowser) {
    answer({FakeAnswer({}, 200, "  ab+/=  ").withMethod("POST")});
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), true));

    const std::vector<FakeRequest> seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/vb6/auth-ticket");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(seen[0].header("Accept"), "text/plain");
    const auto sent = fields(seen[0].body);
    const std::vector<std::pair<QString, QString>> expected{
        {"servidor", "SRV01\\KORVEX"},
        {"baseDatos", "DEMO"},
        {"usuarioSql", "sa"},
        {"passwordSql", "sql p&ss"},
        {"usuarioSistema", "ana"},
        {"passwordSistema", QStringLiteral("cl@ve ñ")},
        {"modulo", "ventas/pedidos"},
        {"nombreSesion", QStringLiteral("transfer_tests|ana|") + QSysInfo::machineHostName()},
    };
    EXPECT_EQ(sent, expected) << seen[0].body.toStdString();
    // The raw bytes are checked too: the backslash becomes %5C, the blank %20 and & %26, so no
    // value can split the form.
    EXPECT_TRUE(
        seen[0].body.startsWith("servidor=SRV01%5CKORVEX&baseDatos=DEMO&usuarioSql=sa&passwordSql=sql%20p%26ss&"))
        << "values are percent-encoded, blanks as %20";

    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].program, m_browser);
    EXPECT_EQ(starts()[0].arguments,
              QStringList{QStringLiteral("--app=") + m_fake.url(QStringLiteral("/vb6/consume?t=ab%2B%2F%3D"))});
    // Success shows no message box.
    EXPECT_TRUE(boxes().isEmpty());
}

// AbrirModuloWeb returns false, and sends nothing, for an entry without --app=, without the
// directo=1 marker, or whose address gives no module. The menu's own launcher is left to handle
// those.
TEST_F(OrvoCore, EntriesThatAreNoDirectModuleAreLeftToTheLauncher) {
    const QString base = m_fake.url(QString());
    for (const QString& command :
         {QStringLiteral("msedge --app=") + base + QStringLiteral("/ventas/pedidos"),
          QStringLiteral("msedge --app=") + base + QStringLiteral("/?directo=1"),
          QStringLiteral("msedge --app=") + base + QStringLiteral("?directo=1"), QStringLiteral("msedge --app="),
          QStringLiteral("msedge"), QStringLiteral("msedge ") + base + QStringLiteral("/v?directo=1")}) {
        EXPECT_FALSE(ModOrvoCore::AbrirModuloWeb(command, true)) << command.toStdString();
    }
    // The fake has no answers set here, so the one entry that is taken gets a refusal. It shows
    // one box, which this Ok answers.
    prompts().answer(mb::Ok);
    EXPECT_TRUE(
        ModOrvoCore::AbrirModuloWeb(QStringLiteral("msedge --app=") + base + QStringLiteral("/v?DIRECTO=1"), true))
        << "the marker in any letter case";
    EXPECT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(prompts().records().size(), 1u) << "the one taken entry reported the fake's refusal";
}

TEST_F(OrvoCore, TheLauncherHandsBrowserEntriesToTheInstalledOpener) {
    // With the opener seam replaced, MenuExes passes the shell: entry on to it and sets result to
    // 1. The browser is then started with the consume address for ticket t1.
    SeamOverride<WebModuleOpener> opener(WebModuleOpener::seam(), makeOpener());
    answer({FakeAnswer({}, 200, "t1")});
    QString menuEntry = QStringLiteral("shell:") + entry();
    QString parameter;
    int32_t result = 0;
    MenuExes(menuEntry, parameter, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].arguments, QStringList{QStringLiteral("--app=") + m_fake.url("/vb6/consume?t=t1")});
}

// Every failure still returns true, since the entry was handled. Each shows exactly one critical
// box with the service's title, whose start and end are checked and in which neither password may
// appear. The cases are a blank ticket, a closed port and a receive time-out. They also cover a
// reply over 64 KB that is cut off and logged to KXERR.LOG, a 500 whose reply is quoted up to 500
// characters, a redirect with the generic hint and a missing browser reported with code 2.
TEST_F(OrvoCore, FailuresAreShownUnderOrvoCoreAndNeverShowAPassword) {
    ClosedPort closed;
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
    const QString longReply(800, u'r');
    struct Case {
        const char* name;
        std::vector<FakeAnswer> answers;
        QString base;
        bool browserMissing;
        QString starts;
        QString ends;
    } cases[] = {
        {"empty body", {FakeAnswer({}, 200, "   ")}, {}, false, "OrvoCore no devolvio ticket.", {}},
        {"nothing listening",
         {},
         refused,
         false,
         QStringLiteral("No se pudo solicitar el ticket a OrvoCore.\r\nURL: ") + refused +
             QStringLiteral(
                 "/api/vb6/auth-ticket\r\nModulo: ventas/pedidos\r\nBase: SRV01\\KORVEX / DEMO\r\nDetalle: "),
         {}},
        {"too slow",
         {FakeAnswer({}, 200, "late").withDelay(5)},
         {},
         false,
         QStringLiteral("No se pudo solicitar el ticket a OrvoCore.\r\n"),
         {}},
        {"a reply no ticket is as long as",
         {FakeAnswer({}, 200, "tk").withFlood(200 * 1024)},
         {},
         false,
         QStringLiteral("No se pudo solicitar el ticket a OrvoCore.\r\n"),
         QStringLiteral(
             "Detalle: OrvoCore respondio con mas de 64 KB, demasiado para un ticket.\r\nEl detalle quedo en "
             "el registro de errores: ") +
             path(QStringLiteral("KXERR.LOG"))},
        {"server fault",
         {FakeAnswer({}, 500, longReply.toLatin1())},
         {},
         false,
         QStringLiteral("No se pudo obtener el ticket de OrvoCore.\r\n\r\nHTTP: 500\r\n"),
         QStringLiteral("\r\n\r\nRespuesta OrvoCore:\r\n") + longReply.left(500)},
        {"redirect",
         {FakeAnswer({}, 302, "")},
         {},
         false,
         {},
         QStringLiteral("Pista: Revisar respuesta HTTP y logs de OrvoCore.")},
        {"browser missing",
         {FakeAnswer({}, 200, "tk")},
         {},
         true,
         QStringLiteral("No se pudo abrir OrvoCore en modo app de Edge.\r\nURL: "),
         QStringLiteral("\r\nCodigo ShellExecute: 2")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.answers);
        // The browser setting is never restored, so the missing-browser case has to stay last.
        if (c.browserMissing)
            ProgramSettings::instance().setValue(QString::fromLatin1(BrowserCommandKey), path("no-such-browser"));
        prompts().answer(mb::Ok);
        const size_t before = prompts().records().size();
        // An empty base means the fake's own address; only the closed-port case supplies another.
        EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entryFor(c.base.isEmpty() ? m_fake.url(QString()) : c.base), true));
        ASSERT_EQ(prompts().records().size(), before + 1);
        const PromptRecord& shown = prompts().records().back();
        EXPECT_EQ(shown.title, QStringLiteral("OrvoCore"));
        EXPECT_EQ(shown.style, mb::Critical);
        EXPECT_TRUE(shown.text.startsWith(c.starts)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(c.ends)) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains(QStringLiteral("p&ss")) || shown.text.contains(QStringLiteral("cl@ve")));
        if (c.browserMissing) {
            EXPECT_TRUE(shown.text.contains(QStringLiteral("Comando: msedge --app=") + m_fake.url(QString()) +
                                            QStringLiteral("/vb6/consume?t=tk")));
        }
    }
    // No failure case started a browser, the missing-browser one included.
    EXPECT_TRUE(starts().empty());
    // Without messages the failure is handled all the same, silently.
    answer({FakeAnswer({}, 404, "")});
    // With messages off, the same kind of failure still returns true.
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), false));
}

// AbrirConTicket checks its eight values in a fixed order and treats text of only blanks as
// missing. It stops at the first missing one with that value's own message, overwriting the old
// message and clearing requiereIdBase, before any request is sent.
TEST_F(OrvoCore, ChecksStopInOrderBeforeAnyRequest) {
    const char* const texts[] = {"Falta serverBaseUrl.",       "Falta modulo.",           "Falta servidor SQL.",
                                 "Falta base de datos.",       "Falta usuario SQL.",      "Falta clave SQL.",
                                 "Falta usuario del sistema.", "Falta clave del sistema."};
    // blankFrom 0 blanks all eight, so the base address's message wins; blankFrom 7 blanks only
    // the system password.
    for (int blankFrom = 0; blankFrom < 8; ++blankFrom) {
        TicketData data{m_fake.url(QStringLiteral("/")),
                        QStringLiteral(" m "),
                        QStringLiteral("s"),
                        QStringLiteral("b"),
                        QStringLiteral("u"),
                        QStringLiteral("p"),
                        QStringLiteral("us"),
                        QStringLiteral("ps"),
                        QString(),
                        QString()};
        // The pointers follow the order of the messages, so values[i] pairs with texts[i].
        QString* values[] = {&data.serverBaseUrl, &data.modulo,      &data.servidor,       &data.baseDatos,
                             &data.usuarioSql,    &data.passwordSql, &data.usuarioSistema, &data.passwordSistema};
        // This value and every later one blank: the first blank one is reported.
        for (int i = blankFrom; i < 8; ++i)
            *values[i] = QStringLiteral("  ");
        bool requiereIdBase = true;
        QString mensajeError = QStringLiteral("old");
        EXPECT_FALSE(AbrirConTicket(data, requiereIdBase, mensajeError));
        EXPECT_EQ(mensajeError, QString::fromLatin1(texts[blankFrom]));
        EXPECT_FALSE(requiereIdBase);
    }
    EXPECT_TRUE(m_fake.requests().empty());
}

// A 428 reply means the base needs its Id. The user is asked once, the answer is stored under
// ORVOCORE_IDBASE and the request is repeated with idBaseCentral as the last field. The 428 is
// served only once, so the retry gets the 200 and the browser starts.
TEST_F(OrvoCore, ABaseThatNeedsItsIdIsAskedOnceStoredAndSentAgain) {
    answer({FakeAnswer({}, 428, "falta id").withTimes(1), FakeAnswer({}, 200, "tk")});
    prompts().input(QStringLiteral("17"));
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), true));

    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("17")});
    const std::vector<FakeRequest> seen = m_fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].body.contains("idBaseCentral"));
    EXPECT_TRUE(seen[1].body.endsWith("&idBaseCentral=17"));
    EXPECT_EQ(inputs(), 1);
    // The single record is the input prompt: success after the retry shows no message box.
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("OrvoCore - Falta un dato de configuracion"));
    EXPECT_TRUE(prompts().records()[0].text.endsWith(QStringLiteral("escribinos por WhatsApp al +54 9 11 5555-0000.")));
    EXPECT_EQ(starts().size(), 1u);

    // Stored, it travels with every later request without asking.
    answer({FakeAnswer({}, 200, "tk2")});
    // With the Id stored, a later request carries it from the start and no new prompt appears.
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), true));
    EXPECT_TRUE(m_fake.requests().back().body.endsWith("&idBaseCentral=17"));
    EXPECT_EQ(inputs(), 1);
}

// When the retry with the Id gets 428 again, the ticket error box is shown instead of a second
// prompt. That makes two requests in all, and no browser starts.
TEST_F(OrvoCore, ASecondRefusalForTheIdShowsItsTextWithoutAskingAgain) {
    answer({FakeAnswer({}, 428, "")});
    prompts().input(QStringLiteral("17")).answer(mb::Ok);
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), true));
    EXPECT_EQ(m_fake.requests().size(), 2u);
    EXPECT_EQ(inputs(), 1);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("HTTP: 428")));
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("(Id de la base en ORVO_CENTRAL).")));
    EXPECT_TRUE(starts().empty());
}

// PedirIdBase returns true only when the answer is stored. A cancelled or blank answer gives an
// information box and a non-numeric one an exclamation box. Zero or a negative number gives the
// not-valid box, and an Id too big to store gives a critical box with Overflow. In all these the
// OTRO row keeps 5. An accepted answer updates that row, trimmed and rounded: halves go to the
// even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST_F(OrvoCore, TheIdAnswerIsCheckedBeforeItIsStored) {
    gDB().gCnn().execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('OTRO', "
                                        "'ORVOCORE_IDBASE', '5')"));
    struct Case {
        std::optional<QString> answer;
        int style; ///< of the box shown; 0 for none
        const char* box;
        const char* stored; ///< "|" between the rows of the two groups
    } cases[] = {
        {std::nullopt, mb::Information,
         "No se configuro el Id de base.\r\nConsultale al administrador del sistema o "
         "escribinos por WhatsApp al +54 9 11 5555-0000 para poder abrir este modulo.",
         "5"},
        {QStringLiteral("   "), mb::Information, "No se configuro el Id de base.", "5"},
        {QStringLiteral("abc"), mb::Exclamation,
         "El Id de base tiene que ser un numero.\r\nConsultale al administrador "
         "del sistema o escribinos por WhatsApp al +54 9 11 5555-0000.",
         "5"},
        {QStringLiteral("0"), mb::Exclamation, "El Id de base no es valido.", "5"},
        {QStringLiteral("-3"), mb::Exclamation, "El Id de base no es valido.", "5"},
        {QStringLiteral("99999999999"), mb::Critical, "No se pudo guardar el Id de base.\r\nOverflow", "5"},
        // The row of another group is updated: the key is one, whatever its group.
        {QStringLiteral(" 17 "), 0, "", "17"},
        {QStringLiteral("2.5"), 0, "", "2"},
        {QStringLiteral("3.5"), 0, "", "4"},
    };
    // The cases share one row and run in order, so each stored value follows from the cases before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("(cancelled)")).toStdString());
        prompts().input(c.answer);
        // A box is answered only when one is expected; an accepted answer leaves the input prompt
        // as the last record.
        if (c.style)
            prompts().answer(mb::Ok);
        EXPECT_EQ(PedirIdBase(), c.style == 0);
        const PromptRecord& last = prompts().records().back();
        if (c.style) {
            EXPECT_EQ(last.kind, PromptRecord::Kind::Message);
            EXPECT_EQ(last.style, c.style);
            EXPECT_EQ(last.title, QStringLiteral("OrvoCore"));
            EXPECT_TRUE(last.text.startsWith(QString::fromUtf8(c.box))) << last.text.toStdString();
        } else {
            EXPECT_EQ(last.kind, PromptRecord::Kind::Input);
        }
        EXPECT_EQ(storedIds(), QStringList{QString::fromLatin1(c.stored)});
    }
}

// The table is recreated with a CHECK that rejects 17, so storing the Id fails. The box then
// carries the database's reason, the request is not repeated and no row is left.
TEST_F(OrvoCore, AStoreThatFailsIsReportedAndNothingIsSentAgain) {
    answer({FakeAnswer({}, 428, "")});
    gDB().gCnn().execute(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    gDB().gCnn().execute(QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO VARCHAR(50), CLAVE VARCHAR(100), VALOR "
                                        "TEXT, VALORAUX TEXT, PoliticaNegocio BIT, CHECK (VALOR <> '17'))"));
    prompts().input(QStringLiteral("17")).answer(mb::Ok);
    EXPECT_TRUE(ModOrvoCore::AbrirModuloWeb(entry(), true));
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("No se pudo guardar el Id de base.\r\n")));
    EXPECT_GT(shown[0].size(), 40) << "the database's reason follows";
    EXPECT_EQ(m_fake.requests().size(), 1u);
    EXPECT_TRUE(storedIds().isEmpty());
}

// With the support number cleared, both the prompt and the blank-answer box end at the
// administrator and carry no number.
TEST_F(OrvoCore, WithoutASupportNumberTheMessagesPointAtTheAdministratorAlone) {
    ProgramSettings::instance().setValue(QString::fromLatin1(SupportWhatsAppKey), QString());
    prompts().input(QString()).answer(mb::Ok);
    EXPECT_FALSE(PedirIdBase());
    EXPECT_TRUE(prompts().records()[0].text.endsWith(QStringLiteral("consultale al administrador del sistema.")));
    EXPECT_EQ(prompts().records()[1].text,
              QStringLiteral("No se configuro el Id de base.\r\nConsultale al administrador del sistema."));
}

} // namespace
