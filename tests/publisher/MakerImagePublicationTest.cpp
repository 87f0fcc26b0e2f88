/*
 * Drives publicarImagenesFabricante, which sends a catalogue's article images and their thumbs4
 * thumbnails to an FTP folder. The fixture swaps the progress window for a recorder and points the
 * image folder at a local fotos directory. It also sets the base id to 7, which appears in the
 * remote path. useTestServer gives each test its own customer folder on a shared server and routes
 * the port environment variable to it. The tests then check which files reach the server, the
 * progress events, the summary box and the error log. They also check the single warning that ends
 * a run early.
 */
#include "publisher/MakerImagePublication.h"
#include "FtpFixture.h"
#include "LoopbackPorts.h"
#include "MakerImagesFixture.h"
#include "TestDeadline.h"
#include "core/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <unistd.h>

namespace {

// What the progress window was told, in order: "linea:…", "archivo:…", "total:n", "show", "hide".
class RecordingProgress : public ProgressWindow {
public:
    // Holds a pointer it does not own, so the list must outlive the recorder; here that list is
    // the fixture's m_shown.
    explicit RecordingProgress(QStringList* events) : m_events(events) {}
    void setLine1(const QString& t) override { *m_events << QStringLiteral("linea:") + t; }
    void setFile(const QString& t) override { *m_events << QStringLiteral("archivo:") + t; }
    void setTotal(int v) override { *m_events << QStringLiteral("total:") + QString::number(v); }
    void showWindow() override { *m_events << QStringLiteral("show"); }
    void hideWindow() override { *m_events << QStringLiteral("hide"); }
    // Refreshes are not recorded, so the event list holds only text, totals and visibility
    // changes.
    void refreshWindow() override {}

private:
    QStringList* m_events;
};

class MakerImagePublication : public MakerImagesTest {
protected:
    // The base SetUp runs first so that path() and setConfig work. The recorder is then installed
    // for the whole test, and the 60 second deadline bounds any run against the server.
    void SetUp() override {
        MakerImagesTest::SetUp();
        m_progress.emplace(ProgressWindow::seam(), std::make_unique<RecordingProgress>(&m_shown));
        m_deadline.emplace(std::chrono::seconds(60));
        m_images = path(QStringLiteral("fotos"));
        QDir().mkpath(m_images + QStringLiteral("/thumbs4"));
        setConfig(QStringLiteral("SHOPCART_CARPETAIMG"), m_images);
        setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("7"));
    }
    // The customer folder, the port variable and the recorder are dropped before the base
    // TearDown, while the state they depend on is still in place.
    void TearDown() override {
        m_customer.reset();
        m_port.reset();
        m_progress.reset();
        MakerImagesTest::TearDown();
    }
    /// Points the program at the shared test FTP server, with a customer folder of the test's own.
    void useTestServer() {
        // The folder prefix carries the test's name, so tests sharing the server do not write into
        // each other's remote folders. An empty name means no such folder could be made.
        m_customer.emplace(m_server,
                           QStringLiteral("T-%1-").arg(
                               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())),
                           QString(), QStringLiteral("/Clientes"));
        ASSERT_FALSE(m_customer->name().isEmpty()) << "no customer folder of the test's own on the FTP server";
        m_code = m_customer->name();
        setConfig(QStringLiteral("FTP_CODIGOCTA"), m_code);
        setServer(m_server.host, m_server.user, m_server.password);
        m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(m_server.port));
    }
    // The expected remote layout is root/Clientes/<customer code>/<base id 7>/imagenes.
    QString remoteImages() const {
        return m_server.root + QStringLiteral("/Clientes/") + m_code + QStringLiteral("/7/imagenes");
    }
    void image(const QString& name, const QByteArray& bytes) { writeFile(m_images + u'/' + name, bytes); }

    FtpServer m_server;
    std::optional<OwnRemoteFolder> m_customer;
    QString m_code;
    QString m_images;
    QStringList m_shown;
    std::optional<SeamOverride<ProgressWindow>> m_progress;
    std::optional<TestDeadline> m_deadline;
    std::optional<EnvGuard> m_port;
};

// Catalogue 12 holds A1, A2 and A3, while B9 belongs to catalogue 13 and must not be sent. A1 has
// both a bmp and a jpg, and only the bmp goes, with its thumbnail beside it. A3 sends its jpg but
// has no thumbnail to send. A2 has no image, which is counted as "Sin imagen local: 1". Uploaded
// counts main images only, giving 2.
TEST_F(MakerImagePublication, SendsTheMainImagesAndTheirThumbnailsWithProgressAndASummary) {
    REQUIRE_FTP(m_server);
    useTestServer();
    addArticles(12, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    addArticles(13, {QStringLiteral("B9")});
    image(QStringLiteral("A1.bmp"), "main bmp of A1");
    image(QStringLiteral("A1.jpg"), "jpg of A1, not sent");
    image(QStringLiteral("thumbs4/A1.bmp"), "thumb of A1");
    image(QStringLiteral("A3.jpg"), "jpg of A3");
    image(QStringLiteral("B9.jpg"), "another catalogue");
    prompts().answer(mb::Ok);

    const MakerImageCounts counts = publicarImagenesFabricante(12);

    EXPECT_EQ(counts.uploaded, 2);
    EXPECT_EQ(readAll(remoteImages() + QStringLiteral("/A1.bmp")), QStringLiteral("main bmp of A1"));
    EXPECT_FALSE(QFile::exists(remoteImages() + QStringLiteral("/A1.jpg")));
    EXPECT_EQ(readAll(remoteImages() + QStringLiteral("/thumbs4/A1.bmp")), QStringLiteral("thumb of A1"));
    EXPECT_EQ(readAll(remoteImages() + QStringLiteral("/A3.jpg")), QStringLiteral("jpg of A3"));
    EXPECT_FALSE(QFile::exists(remoteImages() + QStringLiteral("/thumbs4/A3.bmp")));
    EXPECT_FALSE(QFile::exists(remoteImages() + QStringLiteral("/B9.jpg")));

    // The filter keeps only per-upload events. The total is a percentage of images sent: 1 of 2
    // gives 50 and 2 of 2 gives 100, while the [1-9] excludes any total:0 reset.
    const QStringList uploads =
        m_shown.filter(QRegularExpression(QStringLiteral("^(linea:Subiendo|archivo:A|total:[1-9])")));
    EXPECT_EQ(uploads, (QStringList{QStringLiteral("linea:Subiendo 1 de 2"), QStringLiteral("archivo:A1.bmp"),
                                    QStringLiteral("total:50"), QStringLiteral("linea:Subiendo 2 de 2"),
                                    QStringLiteral("archivo:A3.jpg"), QStringLiteral("total:100")}));
    EXPECT_EQ(m_shown.first(), QStringLiteral("linea:Conectando al FTP..."));
    EXPECT_EQ(m_shown.last(), QStringLiteral("hide"));
    // Only one box appears, the summary, which means no other prompt interrupted the run.
    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& summary = prompts().records()[0];
    EXPECT_EQ(summary.title, QStringLiteral("Publicar Imagenes"));
    EXPECT_EQ(summary.style, mb::Information);
    EXPECT_EQ(summary.text, QStringLiteral("Publicacion de imagenes finalizada.\r\nArticulos en el catalogo: 3\r\n"
                                           "Imagenes subidas OK: 2\r\nSin imagen local: 1\r\nCon error al subir: 0"));
}

// A folder at A1.bmp makes the main upload fail. It is counted in failed, and its thumbnail is
// then never sent. A folder at thumbs4/A2.bmp fails only the thumbnail: A2 still counts as
// uploaded, and the log names that thumbnail.
TEST_F(MakerImagePublication, AFailedUploadIsCountedAndAFailedThumbnailIsLoggedByName) {
    REQUIRE_FTP(m_server);
    useTestServer();
    addArticles(12, {QStringLiteral("A1"), QStringLiteral("A2")});
    image(QStringLiteral("A1.bmp"), "A1");
    image(QStringLiteral("thumbs4/A1.bmp"), "thumb A1");
    image(QStringLiteral("A2.bmp"), "A2");
    image(QStringLiteral("thumbs4/A2.bmp"), "thumb A2");
    // A folder in the file's place makes the server refuse the file.
    ASSERT_TRUE(QDir().mkpath(remoteImages() + QStringLiteral("/A1.bmp")));
    ASSERT_TRUE(QDir().mkpath(remoteImages() + QStringLiteral("/thumbs4/A2.bmp")));
    prompts().answer(mb::Ok);

    const MakerImageCounts counts = publicarImagenesFabricante(12);

    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.uploaded, 1);
    EXPECT_FALSE(QFile::exists(remoteImages() + QStringLiteral("/thumbs4/A1.bmp"))) << "no thumbnail after a failure";
    EXPECT_EQ(readAll(remoteImages() + QStringLiteral("/A2.bmp")), QStringLiteral("A2"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.endsWith(QStringLiteral("Imagenes subidas OK: 1\r\nSin imagen local: 0\r\n"
                                                                    "Con error al subir: 1")));
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("miniatura thumbs4/A2.bmp"))) << log.toStdString();
    // The log line for the failure must not contain the server password.
    EXPECT_FALSE(log.contains(m_server.password));
}

// A1 has no image. "../x" would resolve to x.bmp just outside the image folder, but it must not
// count as a local image. The connection is still made first, which creates the remote folder
// tree.
TEST_F(MakerImagePublication, NoLocalImageEndsAfterConnectingWithItsMessage) {
    REQUIRE_FTP(m_server);
    useTestServer();
    addArticles(12, {QStringLiteral("A1"), QStringLiteral("../x")});
    writeFile(path(QStringLiteral("x.bmp")), "outside the image folder");
    prompts().answer(mb::Ok);

    publicarImagenesFabricante(12);

    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No se encontraron imagenes locales para subir."));
    EXPECT_TRUE(QDir(remoteImages()).exists()) << "the folder tree is made on connecting";
    EXPECT_TRUE(QDir(remoteImages()).isEmpty());
    EXPECT_EQ(m_shown.last(), QStringLiteral("hide"));
}

// The port points at a closed port so the unreachable case fails at once. The cases run in order
// and share configuration. The account code stays unset until "no base Id" writes it padded with
// spaces, which still passes the check. "empty catalogue" restores base id 7, and clearing the
// host comes last.
TEST_F(MakerImagePublication, MissingDataOrAnUnreachableServerEndItWithTheirMessage) {
    const ClosedPort closed;
    const EnvGuard port("EM_TAVELIN_FTP_PORT", QByteArray::number(closed.port()));
    addArticles(12, {QStringLiteral("A1")});
    image(QStringLiteral("A1.bmp"), "A1");
    setServer(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"));
    struct Case {
        const char* name;
        std::optional<int32_t> catalogue;
        std::function<void()> prepare;
        QString message;
        int style;
    } cases[] = {
        {"catalogue 0", 0, [] {}, QStringLiteral("Debe seleccionar un catalogo."), mb::Information},
        {"no catalogue", std::nullopt, [] {}, QStringLiteral("Debe seleccionar un catalogo."), mb::Information},
        {"no account code", 12, [] {},
         QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de publicar imagenes."), mb::Exclamation},
        {"no base Id", 12,
         [this] {
             setConfig(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("  C1 "));
             // The base id row from SetUp is removed before a blank base id is written. A blank
             // made only of spaces must count as missing.
             gDB().gCnn().execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'ORVOCORE_IDBASE'"));
             setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("   "));
         },
         QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de publicar imagenes."), mb::Exclamation},
        {"empty catalogue", 99,
         [this] {
             gDB().gCnn().execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'ORVOCORE_IDBASE'"));
             setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("7"));
         },
         QStringLiteral("El catalogo no tiene articulos cargados."), mb::Information},
        {"server down", 12, [] {}, QStringLiteral("No se pudo conectar al servidor FTP 127.0.0.1."), mb::Critical},
        {"no server host", 12, [this] { setServer(QString(), QStringLiteral("u"), QStringLiteral("p")); },
         QStringLiteral("No esta configurado el servidor FTP de imagenes (clave ImageFtpServer de EM_Tavelin.conf)."),
         mb::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gTablaConfiguracion is cleared before each case, ahead of that case's prepare step.
        gTablaConfiguracion.clear();
        c.prepare();
        m_shown.clear();
        const size_t before = prompts().records().size();
        prompts().answer(mb::Ok);
        // Both 0 and an absent catalogue must give the same "select a catalogue" message.
        const MakerImageCounts counts = publicarImagenesFabricante(c.catalogue);
        EXPECT_EQ(counts.uploaded, 0);
        ASSERT_EQ(prompts().records().size(), before + 1);
        EXPECT_EQ(prompts().records().back().text, c.message);
        EXPECT_EQ(prompts().records().back().style, c.style);
        // Every early-exit warning shares the "Aviso" title, whatever its style.
        EXPECT_EQ(prompts().records().back().title, QStringLiteral("Aviso"));
        // Some checks fail before the progress window is ever shown. When it was shown, its last
        // event must be hide.
        if (!m_shown.isEmpty()) {
            EXPECT_EQ(m_shown.last(), QStringLiteral("hide")) << "the progress window does not stay open";
        }
    }
}

} // namespace
