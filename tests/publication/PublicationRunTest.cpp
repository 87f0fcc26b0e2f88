// The publication through the logic library alone: no window is made (the test does not even link one). The
// sample ERP goes to the test MariaDB and FTP server; the maker's link service is a fake on 127.0.0.1.
#include "HttpFake.h"
#include "MySqlProxy.h"
#include "PublicationFixture.h"
#include "TestDeadline.h"

#include "core/ConfigStore.h"
#include "core/StartupSettings.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publication/ModeFlags.h"
#include "publication/PublicationRun.h"
#include "publication/PublicationSettings.h"
#include "publisher/VRLMySQLConexion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <set>

using namespace std::chrono_literals;

namespace {

/// The progress a run shows, recorded.
class RecordingProgress : public PublicationWindow {
public:
    void setLblGrabado(const QString& text) override {
        captions.push_back(text);
        if (onCaption)
            onCaption(text);
    }
    void drawPicMsg(double, int, const QString&) override {}
    void setLblInfo(int, const QString&) override {}
    void setCatalogueTitle(const QString& text) override { title = text; }
    std::vector<QString> captions;
    QString title;
    std::function<void(const QString&)> onCaption; ///< called with each caption as it is set
};

class PublicationCore : public PublicationTest {
protected:
    void SetUp() override {
        PublicationTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(m_fake.running());
        setting("CATALOGOS-ConfigurarWeb", QStringLiteral("SI"));
        setting("CATALOGOS-RutaWeb", m_fake.url(QStringLiteral("/tienda/45/")));
        ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
        ProgramSettings::instance().setValue(QStringLiteral("OrvoCorePublicHost"), QStringLiteral("catalogos.example"));
    }

    /// The settings of catalogue 1, as start-up reads them; the link service trusted as the test's own.
    PublicationSettings settings() {
        PublicationSettings s = loadPublicationSettings(readModeFlags(QStringLiteral("1|AUTOMATICO")));
        s.linkCaFile = m_fake.caFile();
        return s;
    }

    TestDeadline m_deadline{120s};
    HttpFake m_fake{HttpFake::Scheme::Https};
};

TEST_F(PublicationCore, TheSampleErpIsPublishedFromItsSettingsWithNoWindow) {
    m_fake.setAnswers({FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200,
                                  R"({"ok":true,"url":"http://10.9.9.9:8080/c/abc"})")});
    const std::set<QString> changed = thumbnails(true);
    ASSERT_GE(changed.size(), 2u);
    const PublicationSettings s = settings();
    // Read once: what the ERP holds after that changes nothing of this run, passwords included.
    erp(QStringLiteral("UPDATE V_TA_TPV SET Password = 'otra' WHERE LTRIM(Puerto) = '3306'"));
    setting("SHOPCART_PASS", QStringLiteral("otra"));
    setting("CATALOGOS-ConfigurarWeb", QStringLiteral("NO"));

    RecordingProgress progress;
    const PublicationOutcome outcome = publishCatalogue(s, false, &progress);

    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    EXPECT_TRUE(outcome.reason.isEmpty());
    EXPECT_TRUE(outcome.ranToEnd);
    EXPECT_EQ(outcome.webLink(), QStringLiteral("http://catalogos.example/c/abc"));
    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].header("X-Api-Key"), QByteArray("clave"));
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_GT(batch(), 5);
    EXPECT_EQ(finished(), batch());
    const std::set<QString> sent = sentFiles();
    for (const QString& name : changed)
        EXPECT_EQ(sent.count(name), 1u) << name.toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")), 1u);
    EXPECT_TRUE(thumbnails(true).empty()) << "the images that arrived lose their mark";
    EXPECT_TRUE(progress.title.startsWith(QStringLiteral("Publicar Catalogo Nro 1 "))) << progress.title.toStdString();
    ASSERT_FALSE(progress.captions.empty());
    EXPECT_EQ(progress.captions.back(), QStringLiteral("FINALIZADO!"));
    EXPECT_EQ(m_banner.events.back(), QStringLiteral("cerrar"));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no window was made";
}

// Settings handed to a run that differ from the stored ones (another workstation saved new ones meanwhile): the
// whole run takes the ones it was given, for its rows, its logo, its thumbnails and its category images alike.
TEST_F(PublicationCore, ARunUsesTheSettingsItWasGivenAndNotTheStoredOnes) {
    m_fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200, R"({"ok":true,"url":"https://h/c/1"})")});
    std::set<QString> expected;
    for (QString name : thumbnails(true))
        expected.insert(name.replace(QStringLiteral("DEMO011/"), QStringLiteral("dada/OTRA21/")));
    ASSERT_GE(expected.size(), 2u);
    PublicationSettings s = settings();
    s.accountCode = QStringLiteral(" OTRA2 ");
    s.remoteImageFolder = m_remote + QStringLiteral("/dada");
    s.imageFolder = QStringLiteral("ImagenesDadas");
    // The stored image folder no longer holds the images: they are only where the run was told.
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("ImagenesWeb")), path(QStringLiteral("ImagenesDadas"))));
    const QDate today = FechaServidor().date();
    const QString logo = QStringLiteral("OTRA2%1%2%3.bmp").arg(today.day()).arg(today.month()).arg(today.year());
    expected.insert(QStringLiteral("dada/logos/") + logo);
    expected.insert(QStringLiteral("dada/OTRA21/rubros/Rubro_1.bmp"));

    const PublicationOutcome outcome = publishCatalogue(s, false);

    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    EXPECT_EQ(webRows(QStringLiteral("SELECT idcliente, logo FROM cuentas")),
              std::vector<QString>{QStringLiteral("OTRA2|") + logo});
    EXPECT_EQ(webRows(QStringLiteral("SELECT DISTINCT idcliente FROM catalogos")),
              std::vector<QString>{QStringLiteral("OTRA2")});
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    std::set<QString> sent = sentFiles();
    // Category images the sample has besides Rubro_1 may go too; nothing goes anywhere else.
    std::erase_if(sent, [](const QString& f) {
        return f.startsWith(QStringLiteral("dada/OTRA21/rubros/Rubro_")) &&
               f != QStringLiteral("dada/OTRA21/rubros/Rubro_1.bmp");
    });
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(vb::trim(Cfg(QStringLiteral("DIR_WEB_IMG_TMP"))), m_remote + QStringLiteral("/dada/OTRA21/rubros"));
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("ImagenesDadas")), path(QStringLiteral("ImagenesWeb"))));
    EXPECT_TRUE(thumbnails(true).empty()) << "the images that arrived lose their mark";
}

// The caller's settings object changed while the run lets events run (a save in the window during the logo's
// upload): the run goes on with what it started with, its whole catalogue in one folder and its link from the same
// place.
TEST_F(PublicationCore, SettingsChangedDuringTheRunChangeNothingOfIt) {
    m_fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200, R"({"ok":true,"url":"https://h/c/1"})")});
    std::set<QString> expected = thumbnails(true);
    ASSERT_GE(expected.size(), 2u);
    const QDate today = FechaServidor().date();
    expected.insert(QStringLiteral("logos/DEMO01%1%2%3.bmp").arg(today.day()).arg(today.month()).arg(today.year()));
    expected.insert(QStringLiteral("DEMO011/rubros/Rubro_1.bmp"));
    PublicationSettings s = settings();
    bool changed = false;
    m_banner.onLine = [&](const QString& line) {
        if (changed || !line.startsWith(QStringLiteral("Subiendo imagenes")))
            return;
        changed = true;
        s.remoteImageFolder = m_remote + QStringLiteral("/otra");
        s.imageFolder = QStringLiteral("NoHayTal");
        s.accountCode = QStringLiteral("OTRA2");
        s.publicWebPath = m_fake.url(QStringLiteral("/otra/46/"));
    };

    const PublicationOutcome outcome = publishCatalogue(s, false);

    ASSERT_TRUE(changed) << "no image upload to change the settings in";
    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    std::set<QString> sent = sentFiles();
    std::erase_if(sent, [](const QString& f) {
        return f.startsWith(QStringLiteral("DEMO011/rubros/Rubro_")) &&
               f != QStringLiteral("DEMO011/rubros/Rubro_1.bmp");
    });
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(webRows(QStringLiteral("SELECT DISTINCT idcliente FROM catalogos")),
              std::vector<QString>{QStringLiteral("DEMO01")});
    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].path.toStdString(), "/api/public-links/catalogo/tienda/45/1");
}

// Without an FTP server (SHOPCART_SERVER empty) no image is tried, and the run tells it only when an image was to go:
// the shop's logo, a changed thumbnail (every one with PUBLICAR TODO), a category's image. A shop with none to send
// is published.
TEST_F(PublicationCore, WithoutAnFtpServerOnlyImagesThatWereToGoAreToldAsUnsent) {
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/1"})")});
    setting("SHOPCART_SERVER", QString());
    const QString images = path(QStringLiteral("ImagenesWeb/"));
    const QString someThumbnail = thumbnails(false).begin()->section(u'/', 1).chopped(4);
    // Puts a file in its place, or aside.
    const auto place = [](const QString& file, bool there) {
        const QString aside = file + QStringLiteral(".aparte");
        if (there && !QFile::exists(file)) {
            ASSERT_TRUE(QFile::rename(aside, file)) << file.toStdString();
        }
        if (!there && QFile::exists(file)) {
            ASSERT_TRUE(QFile::rename(file, aside)) << file.toStdString();
        }
    };
    const QString noImage = QStringLiteral("No se envio ninguna imagen del catalogo: no esta configurado el Sitio Web "
                                           "(SHOPCART_SERVER, en Configurar).");
    const QString noLogo = QStringLiteral("No se envio ninguna imagen, ni el logo de la tienda: ");
    const struct Case {
        const char* what;
        bool logo, changedThumbnail, categoryImage, publishAll;
        QString reason; ///< how the reason begins; empty: published
    } cases[] = {
        {"nothing to send", false, false, false, false, {}},
        {"the shop's logo", true, false, false, false, noLogo},
        {"a changed thumbnail", false, true, false, false, noImage},
        {"every thumbnail (PUBLICAR TODO)", false, false, false, true, noImage},
        {"a category's image", false, false, true, false, noImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(images + QStringLiteral("thumbs3/logo.bmp"), c.logo);
        for (const char* k : {"1", "2", "4"}) {
            place(images + QStringLiteral("Rubro_%1.bmp").arg(QLatin1String(k)), c.categoryImage);
            place(images + QStringLiteral("thumbs3/Rubro_%1.bmp").arg(QLatin1String(k)), c.categoryImage);
        }
        erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET ModificoImagen = CASE WHEN LTRIM(IdArticulo) = '%1' THEN %2 "
                           "ELSE 0 END")
                .arg(someThumbnail)
                .arg(c.changedThumbnail ? 1 : 0));

        const PublicationOutcome outcome = publishCatalogue(settings(), c.publishAll);

        if (c.reason.isEmpty()) {
            EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
        } else {
            EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
            EXPECT_TRUE(outcome.reason.startsWith(c.reason)) << outcome.reason.toStdString();
        }
        EXPECT_FALSE(outcome.webLink().isEmpty());
        EXPECT_TRUE(sentFiles().empty());
    }
}

// An ERP write of the image steps that fails: the reason names what did not happen, and only that.
TEST_F(PublicationCore, AFailedErpWriteOfTheImageStepsNamesOnlyWhatWasLeftUndone) {
    const SeamOverride unattended(runmode::seam(), RunMode::Unattended);
    const SeamOverride boxes(Prompter::seam(), std::make_unique<UnattendedPrompter>());
    const struct Case {
        const char* what;
        std::vector<const char*> refused; ///< the triggers' events and conditions: what the ERP refuses
        bool categoriesSent, marksCleared;
        QString reason; ///< "<n>": how many images were sent
    } cases[] = {
        // First: the other case clears the marks.
        {"the image marks",
         {"UPDATE OF ModificoImagen ON V_MA_ARTICULOS"},
         true,
         false,
         QStringLiteral("Las <n> imagenes enviadas siguen marcadas como modificadas en el ERP "
                        "(V_MA_ARTICULOS.ModificoImagen): se enviaran de nuevo en la proxima publicacion.")},
        {"the category images' folder",
         {"INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = 'DIR_WEB_IMG_TMP' AND NEW.VALOR LIKE '%/rubros'",
          "UPDATE ON TA_CONFIGURACION WHEN NEW.CLAVE = 'DIR_WEB_IMG_TMP' AND NEW.VALOR LIKE '%/rubros'"},
         false,
         true,
         QStringLiteral("No se pudo grabar DIR_WEB_IMG_TMP = ") + m_remote +
             QStringLiteral("/DEMO011/rubros: no se enviaron las imagenes de los rubros.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_ftp.local(u'/' + m_remote)).removeRecursively();
        const std::set<QString> changed = thumbnails(true);
        ASSERT_GE(changed.size(), 2u);
        for (size_t i = 0; i < c.refused.size(); ++i)
            erp(QStringLiteral("CREATE TRIGGER bloqueo%1 BEFORE ").arg(i) + QLatin1String(c.refused[i]) +
                QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'ERP bloqueado'); END"));
        m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});

        const PublicationOutcome outcome = publishCatalogue(settings(), false);

        for (size_t i = 0; i < c.refused.size(); ++i)
            erp(QStringLiteral("DROP TRIGGER bloqueo%1").arg(i));
        EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
        EXPECT_EQ(outcome.reason, QString(c.reason).replace(QStringLiteral("<n>"), QString::number(changed.size())));
        EXPECT_TRUE(outcome.ranToEnd);
        EXPECT_FALSE(outcome.webLink().isEmpty());
        const std::set<QString> sent = sentFiles();
        for (const QString& name : changed)
            EXPECT_EQ(sent.count(name), 1u) << name.toStdString();
        EXPECT_EQ(sent.count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")), c.categoriesSent ? 1u : 0u);
        EXPECT_EQ(thumbnails(true).empty(), c.marksCleared);
    }
}

// The steps that end a run give their reasons as values: the web database's own words, the link service's.
TEST_F(PublicationCore, AFailedStepEndsTheRunWithItsOwnReason) {
    const SeamOverride unattended(runmode::seam(), RunMode::Unattended);
    const SeamOverride boxes(Prompter::seam(), std::make_unique<UnattendedPrompter>());

    // A price class the ERP lacks: the lines are not sent, and the run says which column it missed.
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    setting("ClasePrecioVenta", QStringLiteral("9"));
    PublicationOutcome outcome = publishCatalogue(settings(), false);
    EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
    // The account's row was committed before the lines were read.
    EXPECT_TRUE(outcome.reason.startsWith(
        QStringLiteral("El envio del catalogo a la web no termino: llegaron a la web los datos de la cuenta de la "
                       "tienda (nombre, telefono, e-mail, direccion y logo); las lineas del catalogo conservan lo "
                       "publicado antes. ")))
        << outcome.reason.toStdString();
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("PRECIO9"), Qt::CaseInsensitive))
        << outcome.reason.toStdString();
    EXPECT_FALSE(outcome.ranToEnd);
    EXPECT_FALSE(outcome.webChanged) << "the web keeps what it held, and the link that showed it";
    EXPECT_TRUE(m_fake.requests().empty()) << "no link for a catalogue that was not sent";
    EXPECT_EQ(finished(), 0);

    // The service that gives no link: the rows and images went, the run says why it has no link.
    setting("ClasePrecioVenta", QStringLiteral("4"));
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":false,"message":"Cuenta suspendida"})")});
    outcome = publishCatalogue(settings(), false);
    EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
    EXPECT_EQ(outcome.link.reason, QStringLiteral("Cuenta suspendida"));
    EXPECT_EQ(outcome.reason, QStringLiteral("No se obtuvo el enlace publico del catalogo. Cuenta suspendida"));
    EXPECT_TRUE(outcome.webLink().isEmpty());
    EXPECT_TRUE(outcome.ranToEnd);
    EXPECT_TRUE(outcome.webChanged) << "a link given before no longer speaks for the new rows";
    EXPECT_EQ(finished(), batch());

    // The web database refusing the login: nothing is sent.
    erp("UPDATE V_MV_INSERT SET FINALIZADO = 0");
    PublicationSettings refused = settings();
    refused.webStore->Password = QStringLiteral("no-es-la-clave");
    outcome = publishCatalogue(refused, false);
    EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
    EXPECT_EQ(outcome.reason, QStringLiteral("No se pudo conectar con la base de datos web: no se envio el catalogo."));
    EXPECT_EQ(finished(), 0);
    EXPECT_FALSE(outcome.webChanged);
    EXPECT_FALSE(outcome.reason.contains(QStringLiteral("no-es-la-clave")));
}

// The shop's account is committed on its own before the catalogue's lines start: a run that stops among the lines
// (its link lost, or "Cancelar" pressed while a statement waits) says that the new account reached the web and that
// the lines kept their previous rows; one whose link was lost at the lines' COMMIT cannot know which the server
// kept, and says so. A run that stops before any commit says the web kept what it had.
TEST_F(PublicationCore, AnUploadThatStopsSaysWhatItCommittedBefore) {
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), QStringLiteral("2")));
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    enum class Stop { LinkLostAtALine, CancelledAtALine, CommitLost, LinkLostAtTheAccount };
    const QString account = QStringLiteral("llegaron a la web los datos de la cuenta de la tienda (nombre, telefono, "
                                           "e-mail, direccion y logo)");
    const QString linesKept = QStringLiteral("; las lineas del catalogo conservan lo publicado antes");
    struct Case {
        const char* name;
        Stop stop;
        QString start;
        QString end;
        bool accountArrived;
    };
    const Case cases[] = {
        {"the link lost at a line, after the account", Stop::LinkLostAtALine,
         QStringLiteral("El envio del catalogo a la web no termino: ") + account + linesKept +
             QStringLiteral(". La base de datos web "),
         QStringLiteral("."), true},
        {"a cancel while a line waits, after the account", Stop::CancelledAtALine,
         QStringLiteral("Proceso cancelado en el paso 2 (catalogos"),
         QStringLiteral("): la publicacion no termino; ") + account + linesKept + u'.', true},
        {"the link lost at the lines' COMMIT", Stop::CommitLost,
         QStringLiteral("El envio del catalogo a la web no termino: ") + account +
             QStringLiteral("; las lineas del catalogo pueden tener lo publicado antes o lo nuevo: la conexion se "
                            "perdio durante su confirmacion; lo demas conserva lo publicado antes. La base de datos "
                            "web no confirmo lo enviado: se perdio la conexion con la base de datos web."),
         QStringLiteral("."), true},
        {"the link lost at the account, before any commit", Stop::LinkLostAtTheAccount,
         QStringLiteral("El envio del catalogo a la web no termino: la web conserva lo publicado antes. La base de "
                        "datos web "),
         QStringLiteral("."), false},
    };
    const QString lines = QStringLiteral("SELECT idCatalogo, idcliente, idArticulo FROM catalogos ORDER BY idArticulo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web(QStringLiteral("DELETE FROM cuentas"));
        web(QStringLiteral("DELETE FROM catalogos"));
        web(QStringLiteral("INSERT INTO cuentas (idcliente, nombre) VALUES ('DEMO01', 'anterior')"));
        web(QStringLiteral("INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', "
                           "'anterior1'), (1, 'DEMO01', 'anterior2')"));
        const std::vector<QString> before = webRows(lines);
        const size_t linkRequests = m_fake.requests().size();
        MySqlProxy proxy(m_server.port);
        const EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
        RecordingProgress progress;
        switch (c.stop) {
        case Stop::LinkLostAtALine:
            proxy.freezeOn("INSERT INTO catalogos");
            prompts().answer(mb::Ok);
            break;
        case Stop::CancelledAtALine:
            // The lines go while the person presses "Cancelar": the server's wait ends the run as cancelled.
            proxy.freezeOn("INSERT INTO catalogos");
            progress.onCaption = [](const QString& caption) {
                if (caption.startsWith(QStringLiteral("INSERTANDO ARTICULO")))
                    WorkGuard::requestStop();
            };
            break;
        case Stop::CommitLost:
            proxy.dropOn("COMMIT", 1); // the account's goes through, the lines' is lost
            prompts().answer(mb::Ok);
            break;
        case Stop::LinkLostAtTheAccount:
            proxy.freezeOn("INSERT INTO cuentas");
            prompts().answer(mb::Ok);
            break;
        }

        const PublicationOutcome outcome = publishCatalogue(settings(), false, &progress);

        EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
        EXPECT_TRUE(outcome.reason.startsWith(c.start)) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.endsWith(c.end)) << outcome.reason.toStdString();
        EXPECT_EQ(webRows(lines), before) << "the lines' transaction did not reach the web";
        EXPECT_EQ(webRows(QStringLiteral("SELECT nombre FROM cuentas")) !=
                      std::vector<QString>{QStringLiteral("anterior")},
                  c.accountArrived);
        EXPECT_EQ(finished(), 0);
        EXPECT_EQ(m_fake.requests().size(), linkRequests) << "no link for a catalogue that was not sent";
        if (c.stop == Stop::CancelledAtALine) {
            // The log's line tells the step as cancelled, not as skipped.
            const QStringList log = readAll(path(QString::fromLatin1(errorlog::FileName)))
                                        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            const auto line = std::find_if(log.crbegin(), log.crend(), [](const QString& l) {
                return l.contains(QStringLiteral("(cancelado por el operador)"));
            });
            ASSERT_NE(line, log.crend());
            EXPECT_TRUE(line->endsWith(QStringLiteral("Paso cancelado"))) << line->toStdString();
        }
    }
}

// A table that cannot roll back may have carried out a statement whose answer was lost with the link: the words say
// that it may have taken it, and no more, the box does not say the server refused it, and the run ends as published in
// part, also when the operator had pressed "Cancelar" before (then the end text says so, not that the catalogue was
// published).
TEST_F(PublicationCore, AnAnswerLostOnATableThatCannotRollBackIsToldAsPerhapsTaken) {
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), QStringLiteral("2")));
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    const QString partly = QStringLiteral("la web quedo publicada en parte, sin poder deshacerlo: ");
    const QString account = QStringLiteral("Ademas, llegaron a la web los datos de la cuenta de la tienda (nombre, "
                                           "telefono, e-mail, direccion y logo).");
    const QString notKnown = QStringLiteral("No se sabe si la base de datos web tomo lo enviado para ");
    const QString lost = QStringLiteral(": se perdio la conexion con la base de datos web.");
    const QString fifthLine = QStringLiteral("catalogos (MyISAM): se borraron 2 filas anteriores y llegaron 4 filas "
                                             "nuevas, y quizas 1 mas. ");
    struct Case {
        const char* name;
        const char* accountEngine;
        QByteArray statement;
        int passing;
        bool cancel;
        QString reason; ///< "<line>" stands for the line whose answer was lost
        QString box;    ///< the end of the box that says the web was published in part
        long accounts;  ///< rows of cuentas on the web
        long lines;     ///< rows of catalogos on the web
        bool accountArrived;
    };
    const Case cases[] = {
        {"every table MyISAM, the account's delete", "MyISAM", "delete FROM cuentas", 0, false,
         QStringLiteral("El envio del catalogo a la web no termino y ") + partly +
             QStringLiteral("cuentas (MyISAM): quizas se borraron sus filas anteriores. ") + notKnown +
             QStringLiteral("cuentas") + lost,
         QString(), 0, 2, false},
        {"the catalogue's delete", "InnoDB", "delete FROM catalogos", 0, false,
         QStringLiteral("El envio del catalogo a la web no termino y ") + partly +
             QStringLiteral("catalogos (MyISAM): quizas se borraron sus filas anteriores. ") + account + u' ' +
             notKnown + QStringLiteral("catalogos") + lost,
         QString(), 1, 0, true},
        {"the fifth line", "InnoDB", "INSERT INTO catalogos", 4, false,
         QStringLiteral("El envio del catalogo a la web no termino y ") + partly + fifthLine + account + u' ' +
             notKnown + QStringLiteral("<line>") + lost,
         QString(), 1, 5, true},
        {"a cancel, then the fifth line", "InnoDB", "INSERT INTO catalogos", 4, true,
         QStringLiteral("Proceso cancelado en el paso 2 (<line>): la publicacion no termino y ") + partly + fifthLine +
             account,
         fifthLine + account + QStringLiteral(" Se cancelo el envio en <line>."), 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web(QStringLiteral("ALTER TABLE cuentas ENGINE=") + QLatin1String(c.accountEngine));
        web(QStringLiteral("ALTER TABLE catalogos ENGINE=MyISAM"));
        web(QStringLiteral("DELETE FROM cuentas"));
        web(QStringLiteral("DELETE FROM catalogos"));
        web(QStringLiteral("INSERT INTO cuentas (idcliente, nombre) VALUES ('DEMO01', 'anterior')"));
        web(QStringLiteral("INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', "
                           "'anterior1'), (1, 'DEMO01', 'anterior2')"));
        const size_t linkRequests = m_fake.requests().size();
        const size_t boxes = prompts().records().size();
        MySqlProxy proxy(m_server.port);
        const EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
        proxy.dropAfter(c.statement, c.passing);
        // The lost answer's box, then (unless cancelled) the one that says the web was published in part.
        prompts().answer(mb::Ok);
        if (!c.cancel)
            prompts().answer(mb::Ok);
        RecordingProgress progress;
        if (c.cancel) {
            // "Cancelar" as the lines start: they go on until one fails.
            progress.onCaption = [](const QString& caption) {
                if (caption.startsWith(QStringLiteral("INSERTANDO ARTICULO")))
                    WorkGuard::requestStop();
            };
        }

        const PublicationOutcome outcome = publishCatalogue(settings(), false, &progress);

        // The line whose answer was lost is the last one on the web.
        const std::vector<QString> sent =
            webRows(QStringLiteral("SELECT idArticulo FROM catalogos WHERE idArticulo NOT LIKE 'anterior%'"));
        const QString line = sent.empty() ? QString() : QStringLiteral("catalogos ") + sent.back();
        EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
        EXPECT_EQ(outcome.reason, QString(c.reason).replace(QStringLiteral("<line>"), line));
        EXPECT_TRUE(outcome.webChanged);
        EXPECT_EQ(webCount(QStringLiteral("cuentas")), c.accounts);
        EXPECT_EQ(webCount(QStringLiteral("catalogos")), c.lines);
        EXPECT_EQ(webRows(QStringLiteral("SELECT nombre FROM cuentas WHERE nombre <> 'anterior'")).size(),
                  c.accountArrived ? 1u : 0u);
        EXPECT_EQ(finished(), 0);
        EXPECT_EQ(m_fake.requests().size(), linkRequests) << "no link for a catalogue that was not sent";
        for (size_t i = boxes; i < prompts().records().size(); ++i)
            EXPECT_FALSE(prompts().records()[i].text.contains(QStringLiteral("no acepto")))
                << prompts().records()[i].text.toStdString();
        if (!c.box.isEmpty()) {
            ASSERT_GT(prompts().records().size(), boxes);
            EXPECT_TRUE(
                prompts().records().back().text.endsWith(QString(c.box).replace(QStringLiteral("<line>"), line)))
                << prompts().records().back().text.toStdString();
        }
    }
}

// "Omitir" on the shop account's refused row commits its delete with no row of its own: a run that then stops among the
// lines says that the account's previous data went and no new came, not that it reached the web.
TEST_F(PublicationCore, AnAccountWhoseRowWasLeftOutIsNotToldAsArrived) {
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), QStringLiteral("2")));
    web(QStringLiteral("DELETE FROM cuentas"));
    web(QStringLiteral("INSERT INTO cuentas (idcliente, nombre) VALUES ('DEMO01', 'anterior')"));
    MySqlProxy proxy(m_server.port);
    const EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
    proxy.refuse("INSERT INTO cuentas", 1406, "22001", "Data too long for column 'nombre' at row 1");
    proxy.freezeOn("INSERT INTO catalogos");
    prompts().answer(mb::Ignore).answer(mb::Ok);

    const PublicationOutcome outcome = publishCatalogue(settings(), false);

    EXPECT_EQ(outcome.end, PublicationEnd::NotPublished);
    EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral(
        "El envio del catalogo a la web no termino: de los datos de la cuenta de la tienda (nombre, "
        "telefono, e-mail, direccion y logo) se borro lo publicado antes y no llego lo nuevo; las lineas "
        "del catalogo conservan lo publicado antes. ")))
        << outcome.reason.toStdString();
    EXPECT_EQ(webCount(QStringLiteral("cuentas")), 0);
    EXPECT_EQ(finished(), 0);
}

// What another window stores while a run goes on (here as soon as the run shows its first line) does not reach that
// run: the shop's row, the price rule and class of the lines' discounts, and the folder a single changed image's
// thumbnails are made again from are those stored as it started. Without that, the shop's row takes the new values,
// the lines ask for a price column the ERP lacks, a line's discount leaves out its taxes, and the thumbnails are
// made in the other folder.
TEST_F(PublicationCore, WhatIsStoredDuringARunDoesNotReachIt) {
    m_fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200, R"({"ok":true,"url":"https://h/c/a"})")});
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("ImagenesWeb/thumbs3/logo.bmp"))));
    // One changed image: its thumbnails are made again from the article's own picture before it goes.
    const std::set<QString> changed = thumbnails(true);
    ASSERT_FALSE(changed.empty());
    const QString image = QFileInfo(*changed.begin()).completeBaseName();
    erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET ModificoImagen = 0 WHERE LTRIM(IdArticulo) <> '%1'")
            .arg(QString(image).replace(u'\'', QStringLiteral("''"))));
    const QString refreshed = path(QStringLiteral("ImagenesERP/thumbs3/") + image + QStringLiteral(".bmp"));
    ASSERT_FALSE(QFile::exists(refreshed));
    // A line whose taxes make its discount: with final prices (PreciosFinales "SI") a price of 100 against a sale
    // price of 100 plus 100 of taxes is 50 % off; without them, nothing.
    Recordset priced = gDB().gCnn().execute(QStringLiteral(
        "SELECT MIN(p.IdArticulo) AS code FROM V_MA_PRECIOS p JOIN VT_MA_PRECIOS_ARTICULOS v ON "
        "v.IDARTICULO = p.IdArticulo AND v.IDLISTA = p.IdLista WHERE p.IdLista = '   1' AND p.precio1 > 0"));
    const QString article = priced.value(QStringLiteral("code")).toString();
    ASSERT_FALSE(article.isEmpty());
    erp(QStringLiteral("UPDATE V_MA_PRECIOS SET precio1 = 100 WHERE IdLista = '   1' AND IdArticulo = '%1'")
            .arg(article));
    erp(QStringLiteral("UPDATE VT_MA_PRECIOS_ARTICULOS SET PRECIO4 = 100, Impuestos = 100 WHERE IDLISTA = '   1' AND "
                       "IDARTICULO = '%1'")
            .arg(article));
    ASSERT_EQ(vb::trim(Cfg(QStringLiteral("PreciosFinales"))), QStringLiteral("SI"));
    const PublicationSettings started = settings();
    bool stored = false;
    m_banner.onLine = [&](const QString&) {
        if (stored)
            return;
        stored = true;
        for (const char* key : {"NOMBRE", "TELEFONO", "EMAIL_DE", "CALLE", "NUMERO", "LOCALIDAD", "CPOSTAL"})
            setting(key, QStringLiteral("guardado durante la publicacion"));
        setting("ClasePrecioVenta", QStringLiteral("9"));
        setting("PreciosFinales", QStringLiteral("NO"));
        setting("RutaImagenes", QStringLiteral("ImagenesOtra"));
    };
    const PublicationOutcome outcome = publishCatalogue(started, false);
    m_banner.onLine = nullptr;

    ASSERT_TRUE(stored) << "the run showed nothing";
    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    EXPECT_EQ(
        webRows(QStringLiteral("SELECT idcliente, nombre, telefono, email, whatsapp, direccion FROM cuentas")),
        std::vector<QString>{QStringLiteral("DEMO01|Ferretería O'Brien & Cía.|+54 11 4555-0000|ventas@example.com|"
                                            "+54 11 4555-0000|Av. Siempre Viva 742San Martín (1650)")});
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_EQ(finished(), batch());
    EXPECT_EQ(webRows(QStringLiteral("SELECT porc_descuento + 0E0 FROM catalogos WHERE idArticulo = '%1'")
                          .arg(vb::trim(article))),
              std::vector<QString>{QStringLiteral("50")})
        << "the line's taxes were left out";
    EXPECT_TRUE(QFile::exists(refreshed)) << "the changed image's thumbnails were not made where the run began";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ImagenesOtra"))));
    EXPECT_EQ(sentFiles().count(*changed.begin()), 1u);
    EXPECT_TRUE(prompts().records().empty()) << prompts().records().front().text.toStdString();
}

// While a category's image is on its way the caption names that category, not the one sent before it: when the
// caption names a category, its image has not reached the server yet.
TEST_F(PublicationCore, TheCaptionNamesTheCategoryWhoseImageIsOnItsWay) {
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/a"})")});
    RecordingProgress progress;
    QStringList named;
    progress.onCaption = [&](const QString& text) {
        const QString prefix = QStringLiteral("SUBIENDO RUBROS ");
        if (!text.startsWith(prefix))
            return;
        const QString code = text.mid(prefix.size());
        const bool there = sentFiles().count(QStringLiteral("DEMO011/rubros/Rubro_") + code + QStringLiteral(".bmp"));
        named << code + (there ? QStringLiteral(" (ya enviado)") : QString());
    };
    const PublicationOutcome outcome = publishCatalogue(settings(), false, &progress);

    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    ASSERT_TRUE(sentFiles().count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")));
    EXPECT_TRUE(named.contains(QStringLiteral("1"))) << named.join(u',').toStdString();
    EXPECT_TRUE(named.filter(QStringLiteral("ya enviado")).isEmpty()) << named.join(u',').toStdString();
}

// The program folder may have any name, a backslash in it too (a scheduled task hands it over as it is): the shop's
// logo, the changed thumbnails and the category images are found under it and reach the FTP server, and the account's
// row names its logo. The image folder the settings give may be written with Windows separators.
struct ProgramFolderCase {
    const char* name;
    const char* home;        ///< the program folder, in the test's folder
    const char* imageFolder; ///< SHOPCART_CARPETAIMG
    const char* images;      ///< where that folder is, under the program folder
};

void PrintTo(const ProgramFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class PublicationInProgramFolder : public PublicationCore, public ::testing::WithParamInterface<ProgramFolderCase> {};

TEST_P(PublicationInProgramFolder, SendsTheLogoAndTheImagesFoundUnderIt) {
    const ProgramFolderCase& c = GetParam();
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/a"})")});
    std::set<QString> expected = thumbnails(true);
    ASSERT_GE(expected.size(), 2u);
    expected.insert(QStringLiteral("DEMO011/rubros/Rubro_1.bmp"));

    // The sample's images and settings file move into the program folder.
    const QString home = path(QString::fromUtf8(c.home)) + u'/';
    const QString images = home + QString::fromUtf8(c.images);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(images).path()));
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("ImagenesWeb")), images));
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("ImagenesERP")), home + QStringLiteral("ImagenesERP")));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("EM_Tavelin.conf")), home + QStringLiteral("EM_Tavelin.conf")));
    setting("SHOPCART_CARPETAIMG", QString::fromUtf8(c.imageFolder));
    const EnvGuard programFolder("EM_TAVELIN_HOME", QFile::encodeName(home));
    const QDate today = FechaServidor().date();
    const QString logo = QStringLiteral("DEMO01%1%2%3.bmp").arg(today.day()).arg(today.month()).arg(today.year());
    expected.insert(QStringLiteral("logos/") + logo);

    RecordingProgress progress;
    const PublicationOutcome outcome = publishCatalogue(settings(), false, &progress);

    EXPECT_EQ(outcome.end, PublicationEnd::Published) << outcome.reason.toStdString();
    EXPECT_TRUE(outcome.reason.isEmpty()) << outcome.reason.toStdString();
    std::set<QString> sent = sentFiles();
    // Category images the sample has besides Rubro_1 may go too.
    std::erase_if(sent, [](const QString& f) {
        return f.startsWith(QStringLiteral("DEMO011/rubros/Rubro_")) &&
               f != QStringLiteral("DEMO011/rubros/Rubro_1.bmp");
    });
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(webRows(QStringLiteral("SELECT idcliente, logo FROM cuentas")),
              std::vector<QString>{QStringLiteral("DEMO01|") + logo});
    ASSERT_FALSE(progress.captions.empty());
    EXPECT_EQ(progress.captions.back(), QStringLiteral("FINALIZADO!"));
    EXPECT_TRUE(readAll(path(QString::fromLatin1(errorlog::FileName))).isEmpty())
        << readAll(path(QString::fromLatin1(errorlog::FileName))).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolders, PublicationInProgramFolder,
    ::testing::Values(ProgramFolderCase{"PlainName", "programa", "ImagenesWeb", "ImagenesWeb"},
                      ProgramFolderCase{"BackslashesInItsName", "e\\x\\%y", "ImagenesWeb", "ImagenesWeb"},
                      ProgramFolderCase{"BackslashesInItsNameAndTheSetting", "e\\x\\%y", "Imagenes\\Web",
                                        "Imagenes/Web"}),
    [](const ::testing::TestParamInfo<ProgramFolderCase>& row) { return std::string(row.param.name); });

} // namespace
