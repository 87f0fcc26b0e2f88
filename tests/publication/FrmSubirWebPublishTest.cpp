// The publication window's PUBLICAR and PUBLICAR TODO, offscreen with scripted prompts, on the sample ERP,
// the test MariaDB and the test FTP server.
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "MySqlProxy.h"
#include "PublicationFixture.h"
#include "TestDeadline.h"
#include "UserInput.h"
#include "WindowControls.h"

#include "core/Globals.h"
#include "core/ui/Lbf_CtrlDisplay.h"
#include "core/ui/PictureBox.h"
#include "platform/prompt_ui/QtPrompter.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"
#include "publication/ui/FittingLabel.h"
#include "publication/ui/FrmSubirWeb.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <set>

using namespace std::chrono_literals;

namespace {

/// The window with its end recorded instead of ending the program.
class PublishingForm : public FrmSubirWeb {
public:
    using FrmSubirWeb::FrmSubirWeb;
    void Form_Unload() override { ++unloads; }
    int unloads = 0;
};

class FrmSubirWebPublishTest : public PublicationTest {
protected:
    void TearDown() override {
        m_form.reset();
        PublicationTest::TearDown();
    }

    /// The window of catalogue 1, loaded as the program loads it.
    PublishingForm& form() {
        FrmSubirWeb::Startup startup;
        startup.executableName = QStringLiteral("EM_Tavelin");
        startup.VerificaConexion = [] { gParametroAdicional = QStringLiteral("1"); };
        m_form = std::make_unique<PublishingForm>(startup);
        m_form->Form_Load();
        return *m_form;
    }

    /// The window shown, with the stored settings asking `service` for the link, which it shows at once.
    PublishingForm& formAskingTheService(const HttpFake& service) {
        PublishingForm& f = windowAskingTheService(service);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        auto* link = child<QLineEdit>(f, "txtLink");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !link->text().isEmpty(); }));
        return f;
    }

    /// The window, not shown yet, with the stored settings asking `service` for the link: it asks as it shows.
    PublishingForm& windowAskingTheService(const HttpFake& service) {
        setting("CATALOGOS-ConfigurarWeb", QStringLiteral("SI"));
        setting("CATALOGOS-RutaWeb", service.url(QStringLiteral("/tienda/45/")));
        ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
        ProgramSettings::instance().setValue(QStringLiteral("OrvoCorePublicHost"), QStringLiteral("catalogos.example"));
        ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreCaFile"), service.caFile());
        return form();
    }

    std::unique_ptr<PublishingForm> m_form;
};

// The run takes the stored settings, never what the window's fields hold: fields changed and not saved change
// nothing of what it sends, where to or with which passwords.
TEST_F(FrmSubirWebPublishTest, PublicarSendsTheCatalogueWithTheStoredSettingsAndOpensItsLink) {
    erp("UPDATE V_MA_PRECIOS SET DescripcionArticulo = 'Llave 1/2'' O''Brien \\ 10%' WHERE IdArticulo = "
        "(SELECT MIN(IdArticulo) FROM V_MA_PRECIOS WHERE IdLista = '   1' AND precio1 > 0)");
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    for (const char* key :
         {"FTPSERVER", "FTPUSER", "FTPPASS", "DIR_WEB_IMG", "SERVER", "DBNAME", "USUARIO", "PASSWORD"})
        f.campo(QLatin1String(key))->setText(QStringLiteral("tecleado-sin-grabar"));
    child<QLineEdit>(f, "txtLink")->setText(QStringLiteral("https://enlace.anterior/"));
    const std::set<QString> changed = thumbnails(true);
    ASSERT_FALSE(changed.empty());

    QTest::mouseClick(child<QPushButton>(f, "CmdPublicar"), Qt::LeftButton);

    EXPECT_EQ(f.unloads, 0) << "an interactive run keeps the window open";
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_EQ(finished(), batch());
    EXPECT_EQ(webRows(QStringLiteral("SELECT descripcion FROM catalogos WHERE descripcion LIKE 'Llave 1%'")),
              std::vector<QString>{QStringLiteral("Llave 1/2' O'Brien \\ 10%")});
    std::set<QString> sent = sentFiles();
    for (const QString& name : changed)
        EXPECT_EQ(sent.count(name), 1u) << name.toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")), 1u);

    // The legacy link is made of the stored site.
    const QString link =
        QStringLiteral("https://") + m_ftp.host + QStringLiteral("?catalogo=01&op=articulos&idrubro=ALL");
    EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), link);
    ASSERT_FALSE(launcher.launcher().starts.empty());
    EXPECT_EQ(launcher.launcher().starts.back().program, QStringLiteral("xdg-open")) << "the URL handler opens it";
    EXPECT_EQ(launcher.launcher().starts.back().arguments, QStringList{link});
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("FINALIZADO!"));
    EXPECT_TRUE(child<QPushButton>(f, "CmdPublicar")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(f, "cmdSalir")->isEnabled());
    EXPECT_EQ(m_banner.events.back(), QStringLiteral("cerrar"));
    f.show();
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-published"));
}

TEST_F(FrmSubirWebPublishTest, PublicarTodoSendsEveryThumbnailAndACancelAtPaso2EndsTheRun) {
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();

    // Cancel pressed once "paso 2" has sent the catalogue: the batch stays unfinished and nothing more is
    // sent. (Each step shows its name as it starts and once more as it ends.)
    int checkpoints = 0;
    m_banner.onLine = [&](const QString& line) {
        if (line == QStringLiteral("Subiendo lista a la web") && ++checkpoints == 4)
            WorkGuard::requestStop();
    };
    prompts().answer(mb::Ok);
    f.cmdPublicarTodo_Click();
    // The catalogue's rows are on the web by then, and the reason says so.
    EXPECT_EQ(
        child<QLabel>(f, "LblGrabado")->text(),
        QStringLiteral("Proceso cancelado en el paso 2: el catalogo quedo publicado en la web, sin enlace publico; "
                       "las imagenes que faltaban quedan para la proxima publicacion."));
    ASSERT_FALSE(prompts().records().empty());
    EXPECT_EQ(prompts().records().back().text, child<QLabel>(f, "LblGrabado")->text());
    EXPECT_EQ(finished(), 0);
    std::set<QString> early = sentFiles();
    std::erase_if(early, [](const QString& name) { return name.startsWith(QStringLiteral("logos/")); });
    EXPECT_TRUE(early.empty()) << "the shop's logo goes with the account; no other image";
    EXPECT_TRUE(child<QLineEdit>(f, "txtLink")->text().isEmpty());
    EXPECT_EQ(m_banner.events.back(), QStringLiteral("cerrar"));
    EXPECT_TRUE(f.publishAll()) << "a run that ended early leaves PUBLICAR TODO for the next";
    m_banner.onLine = nullptr;

    // The next PUBLICAR starts afresh and, as asked before, sends every thumbnail.
    QTest::mouseClick(child<QPushButton>(f, "CmdPublicar"), Qt::LeftButton);
    EXPECT_EQ(finished(), batch());
    std::set<QString> sent = sentFiles();
    std::erase_if(sent, [](const QString& name) { return !name.startsWith(QStringLiteral("DEMO011/1")); });
    EXPECT_EQ(sent, thumbnails(false));
    EXPECT_FALSE(f.publishAll());
}

/// The program's busy banner while it is on the screen; null when none is.
Lbf_CtrlDisplay* visibleBanner() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* banner = qobject_cast<Lbf_CtrlDisplay*>(w); banner && banner->isVisible())
            return banner;
    return nullptr;
}

/// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

/// Whether every pixel of the progress picture is white: nothing drawn on it.
bool blank(PictureBox* picture) {
    const QImage& image = picture->image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu)
                return false;
    return true;
}

// A run that cannot reach the web shop's database, and a run the operator cancels, say so where the run's
// progress showed and in a box; what an earlier run left on the progress bar goes.
TEST_F(FrmSubirWebPublishTest, ARunThatDidNotPublishSaysWhatHappened) {
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* bar = child<PictureBox>(f, "PicMsg");
    auto* status = child<QLabel>(f, "LblGrabado");
    // The link the window showed before: a run that sends nothing to the web leaves it standing.
    auto* link = child<QLineEdit>(f, "txtLink");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->text().isEmpty(); }));
    const QString earlierLink = link->text();
    const auto earlierRun = [&] {
        DibujaProgreso(bar, 100, 255, QStringLiteral("Leidos: 79 de 79"));
        status->setText(QStringLiteral("FINALIZADO!"));
    };

    {
        SCOPED_TRACE("the web database does not answer");
        earlierRun();
        const ClosedPort closed;
        const EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(closed.port()));
        prompts().answer(mb::Abort).answer(mb::Ok); // the connection's own error box, then the run's
        userinput::click(child<QPushButton>(f, "CmdPublicar"));
        const QString reason = QStringLiteral("No se pudo conectar con la base de datos web: no se envio el catalogo.");
        EXPECT_EQ(status->text(), reason);
        EXPECT_LE(status->heightForWidth(status->width()), status->height()) << "the reason is cut";
        ASSERT_FALSE(prompts().records().empty());
        EXPECT_EQ(prompts().records().back().text, reason);
        EXPECT_EQ(prompts().records().back().title, QStringLiteral("Aviso"));
        EXPECT_TRUE(blank(bar));
        EXPECT_EQ(link->text(), earlierLink);
        EXPECT_TRUE(child<QPushButton>(f, "CmdPublicar")->isEnabled());
        EXPECT_EQ(finished(), 0);
    }
    {
        SCOPED_TRACE("the operator cancels on the busy banner");
        // The program's own banner, its "Cancelar" clicked as soon as it shows the first step.
        BusyBanner::seam().install(nullptr);
        installBusyBanner();
        QTimer clicker;
        bool clicked = false;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* banner = qobject_cast<Lbf_CtrlDisplay*>(w);
                if (!clicked && banner && banner->isVisible() &&
                    banner->LblCtrol[2]->text() == QStringLiteral("paso 1")) {
                    clicked = true;
                    userinput::click(banner->CmdDisplayCancelar);
                }
            }
        });
        clicker.start(0);
        earlierRun();
        prompts().answer(mb::Ok);
        userinput::click(child<QPushButton>(f, "CmdPublicar"));
        EXPECT_TRUE(clicked);
        // The click lands at the step's checkpoint, or while the web database is being waited for.
        const QString reason = status->text();
        const QStringList cancelled = {
            QStringLiteral("Proceso cancelado en el paso 1: la publicacion no termino."),
            QStringLiteral(
                "Proceso cancelado en el paso 1 (esperando la base de datos web): la publicacion no termino.")};
        EXPECT_TRUE(cancelled.contains(reason)) << reason.toStdString();
        EXPECT_EQ(prompts().records().back().text, reason);
        EXPECT_TRUE(blank(bar));
        EXPECT_EQ(link->text(), earlierLink);
        EXPECT_EQ(webCount(QStringLiteral("catalogos")), 0);
        EXPECT_EQ(finished(), 0);
    }
    EXPECT_TRUE(prompts().unscripted().empty());
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-cancelled"));
}

// A long reason (images that could not be sent) stays in its place under the progress bar: it shows the lines that
// fit, the last one cut with "…", never over the bar or under the status bar, and the whole reason on hover.
TEST_F(FrmSubirWebPublishTest, ALongReasonFitsItsPlaceAndShowsWholeOnHover) {
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* status = child<QLabel>(f, "LblGrabado");
    const ClosedPort closed;
    const EnvGuard port("EM_TAVELIN_FTP_PORT", QByteArray::number(closed.port()));
    for (int i = 0; i < 8; ++i)
        prompts().answer(mb::Ok);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    const QString reason = status->text();
    ASSERT_GT(
        status->fontMetrics().boundingRect(QRect(0, 0, status->width(), 10000), Qt::TextWordWrap, reason).height(),
        status->height())
        << "a reason that fits: " << reason.toStdString();

    // What the window shows where the caption is: nothing of it beyond its own place.
    const QImage window = f.grab().toImage();
    f.hide();
    const QRect place = status->geometry();
    const QRect around = place.adjusted(0, -8, 0, 8); // the gap to the bar above and the status bar below
    const QColor back = window.pixelColor(place.right() - 1, place.bottom() - 1);
    for (const QRect& strip :
         {QRect(around.left(), around.top(), around.width(), place.top() - around.top()),
          QRect(around.left(), place.bottom() + 1, around.width(), around.bottom() - place.bottom())})
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x) {
                const QWidget* under = f.childAt(x, y);
                if (under && under != &f)
                    continue; // another control's own pixels
                ASSERT_EQ(window.pixelColor(x, y), back) << "text at " << x << "," << y;
            }
    // No line is cut across at the caption's top or bottom edge.
    for (const int y : {place.top(), place.bottom()})
        for (int x = place.left(); x <= place.right(); ++x)
            ASSERT_EQ(window.pixelColor(x, y), back) << "a cut line at " << x << "," << y;
    auto* shown = dynamic_cast<FittingLabel*>(status);
    ASSERT_NE(shown, nullptr);
    const QStringList lines = shown->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size() * status->fontMetrics().lineSpacing(), status->height());
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
    EXPECT_TRUE(reason.startsWith(lines.front().trimmed()));

    // Hovering shows the whole reason.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QHelpEvent hover(QEvent::ToolTip, status->rect().center(), status->mapToGlobal(status->rect().center()));
    QApplication::sendEvent(status, &hover);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), reason);
    QToolTip::hideText();
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-long-reason"));
}

// The web shop's database takes the connection and never answers (a server stopped with SIGSTOP). The run's
// banner is on the screen, drawn, before the run waits for the server; the window goes on repainting while it
// waits; "Cancelar" ends the wait at once (the open is still waiting when the run has ended) and asks nothing.
TEST_F(FrmSubirWebPublishTest, AWebDatabaseThatDoesNotAnswerLeavesTheWindowAliveAndCancelEndsTheWait) {
    const TestDeadline deadline(120s);
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    std::optional<MySqlProxy> proxy(std::in_place, m_server.port);
    proxy->freezeNow();
    const EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy->port()));

    const PaintCounter windowPaints(&f);
    int paintsWhileWaiting = -1;
    int waiting = 0;
    bool bannerDrawn = false, clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        Lbf_CtrlDisplay* banner = visibleBanner();
        if (clicked || !banner || banner->LblCtrol[2]->text() != QStringLiteral("paso 1"))
            return;
        // The first passes may still be the checkpoint before the open; the later ones are the wait.
        if (++waiting == 5) {
            bannerDrawn = banner->painted() && banner->windowHandle() && banner->windowHandle()->isExposed();
            paintsWhileWaiting = windowPaints.paints;
            f.update();
        }
        if (waiting == 30) {
            paintsWhileWaiting = windowPaints.paints - paintsWhileWaiting;
            clicked = true;
            userinput::click(banner->CmdDisplayCancelar);
        }
    });
    watcher.start(1);
    prompts().answer(mb::Ok); // the run's reason
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    watcher.stop();

    ASSERT_TRUE(clicked) << "the program never let events run while it waited for the server";
    EXPECT_TRUE(bannerDrawn) << "the banner was not drawn while the run waited";
    EXPECT_GT(paintsWhileWaiting, 0) << "the window did not repaint while the run waited";
    EXPECT_EQ(Connection::givenUpOpens(), 1) << "the run waited for the open to end";
    const QString reason =
        QStringLiteral("Proceso cancelado en el paso 1 (esperando la base de datos web): la publicacion no termino.");
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), reason);
    ASSERT_EQ(prompts().records().size(), 1u) << "nothing but the run's reason is shown";
    EXPECT_EQ(prompts().records().back().text, reason);
    EXPECT_EQ(visibleBanner(), nullptr);
    EXPECT_TRUE(child<QPushButton>(f, "CmdPublicar")->isEnabled());
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), 0);
    EXPECT_EQ(finished(), 0);

    // The open given up ends by itself once the server's link goes, and never becomes the program's.
    proxy.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return Connection::givenUpOpens() == 0; }, 60000));
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    EXPECT_EQ(prompts().records().size(), 1u);
}

// The shop's FTP server takes the connection and never answers. "Cancelar" on the banner while an image is on its
// way ends the run as cancelled, naming where, and asks nothing: no retry box, no "Seguro de cancelar"; the steps
// after it do not run.
TEST_F(FrmSubirWebPublishTest, ACancelWhileAnImageWaitsForTheFtpServerEndsTheRunThere) {
    const TestDeadline deadline(120s);
    OwnFtpServer stalled;
    setting("SHOPCART_SERVER", stalled.server().host);
    setting("SHOPCART_USER", stalled.server().user);
    setting("SHOPCART_PASS", stalled.server().password);
    const EnvGuard ftpPort("EM_TAVELIN_FTP_PORT", QByteArray::number(stalled.server().port));
    // Bounds the wait of an FTP client that does not hear the cancel.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QStringLiteral("FtpStallSeconds"), QStringLiteral("2")));
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    const QString logo = path(QStringLiteral("ImagenesWeb/thumbs3/logo.bmp"));
    const std::set<QString> changed = thumbnails(true);
    ASSERT_FALSE(changed.empty());

    struct Case {
        const char* name;
        bool withLogo; ///< the shop's logo goes first, inside "paso 2"
        QString reason;
        bool rowsSent; ///< the catalogue's lines reached the web before the cancel
    };
    const Case cases[] = {
        {"the shop's logo", true,
         QStringLiteral("Proceso cancelado en el paso 2 (logo de la tienda): la publicacion no termino."), false},
        {"the article images", false,
         QStringLiteral("Proceso cancelado en el paso 4 (subiendo las imagenes de los articulos): el catalogo quedo "
                        "publicado en la web, sin enlace publico; las imagenes que faltaban quedan para la proxima "
                        "publicacion."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withLogo) {
            ASSERT_TRUE(QFile::rename(logo, logo + QStringLiteral(".aside")));
        }
        erp(QStringLiteral("UPDATE V_MV_INSERT SET FINALIZADO = 0"));
        setting("DIR_WEB_IMG_TMP", QStringLiteral("antes"));
        PublishingForm& f = form();
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        stalled.pause();
        bool clicked = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            Lbf_CtrlDisplay* banner = visibleBanner();
            if (!clicked && banner && banner->LblCtrol[0]->text() == QStringLiteral("Subiendo imagenes ") &&
                banner->LblCtrol[1]->text().startsWith(QStringLiteral("Total a subir"))) {
                clicked = true;
                userinput::click(banner->CmdDisplayCancelar);
            }
        });
        watcher.start(1);
        const QString earlierLink = child<QLineEdit>(f, "txtLink")->text();
        const size_t before = prompts().records().size();
        prompts().answer(mb::Ok); // the run's reason
        userinput::click(child<QPushButton>(f, "CmdPublicar"));
        watcher.stop();
        stalled.resume();

        ASSERT_TRUE(clicked) << "the run never waited for the FTP server with its banner up";
        EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), c.reason);
        ASSERT_EQ(prompts().records().size(), before + 1) << "nothing but the run's reason is shown";
        EXPECT_EQ(prompts().records().back().text, c.reason);
        EXPECT_EQ(visibleBanner(), nullptr);
        EXPECT_EQ(finished(), c.rowsSent ? batch() : 0);
        EXPECT_EQ(webCount(QStringLiteral("catalogos")), c.rowsSent ? batch() : 0);
        EXPECT_FALSE(vb::trim(Cfg(QStringLiteral("DIR_WEB_IMG_TMP"))).endsWith(QStringLiteral("/rubros")))
            << "the category images were not started";
        // No link was asked for: the box keeps the earlier one while the web keeps the earlier rows.
        EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), c.rowsSent ? QString() : earlierLink);
        EXPECT_EQ(thumbnails(true), changed) << "every image keeps its mark";
        if (!c.withLogo) {
            ASSERT_TRUE(QFile::rename(logo + QStringLiteral(".aside"), logo));
        }
        m_form.reset();
    }
    EXPECT_TRUE(prompts().unscripted().empty());
}

// While the catalogue's lines go to the web the busy banner names that step, not the shop logo's upload that
// ran before them in the same step; and it belongs to the window, which keeps it above itself.
TEST_F(FrmSubirWebPublishTest, TheBannerNamesTheStepThatRunsAndBelongsToTheWindow) {
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* status = child<QLabel>(f, "LblGrabado");

    // What the banner shows each time the window names the next line inserted.
    std::set<QString> shownWhileInserting;
    std::set<QWidget*> owners;
    QString lastStatus;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const bool inserting =
            status->text() != lastStatus && status->text().startsWith(QStringLiteral("INSERTANDO ARTICULO"));
        lastStatus = status->text();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* banner = qobject_cast<Lbf_CtrlDisplay*>(w); banner && banner->isVisible()) {
                owners.insert(banner->parentWidget());
                if (inserting)
                    shownWhileInserting.insert(banner->LblCtrol[0]->text() + u'|' + banner->LblCtrol[1]->text() + u'|' +
                                               banner->LblCtrol[2]->text());
            }
    });
    watcher.start(0);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    watcher.stop();

    EXPECT_EQ(status->text(), QStringLiteral("FINALIZADO!"));
    EXPECT_EQ(finished(), batch());
    EXPECT_EQ(shownWhileInserting,
              std::set<QString>{QStringLiteral("Subiendo lista a la web|Espere por favor|paso 2")});
    EXPECT_EQ(owners, std::set<QWidget*>{&f});
    std::set<QString> sent = sentFiles();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& n) { return n.startsWith("logos/"); }))
        << "the logo went up in the same step";
}

// The maker's service that keeps the run waiting: the busy banner and its "Cancelar" are up while the link is asked
// for, and a click on it ends the wait at once. The run ends cancelled with the catalogue published and asks
// nothing more; the link shown before the run no longer speaks for the rows it changed. (The stored settings ask
// the service for the link; the person has unticked "Configurar catalogo en web" without saving it, which shows
// PUBLICAR.)
TEST_F(FrmSubirWebPublishTest, CancelWhileTheLinkIsAskedForEndsTheRunAtOnce) {
    const TestDeadline deadline(120s);
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    const QByteArray path = "/api/public-links/catalogo/tienda/45/1";
    service.setAnswers({FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/antes"})").withTimes(1),
                        FakeAnswer(path).withSilence()});
    RecordingLauncherGuard launcher;
    PublishingForm& f = formAskingTheService(service);
    auto* link = child<QLineEdit>(f, "txtLink");
    ASSERT_FALSE(link->text().isEmpty());
    EXPECT_EQ(link->text(), QStringLiteral("https://catalogos.example/c/antes"));
    QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
    userinput::click(tabs, tabs->tabRect(1).center());
    userinput::click(child<QCheckBox>(f, "chkCfgCatalogoWeb"), QPoint(8, 8));
    userinput::click(tabs, tabs->tabRect(0).center());
    ASSERT_TRUE(child<QPushButton>(f, "CmdPublicar")->isVisible());

    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    bool clicked = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* banner = qobject_cast<Lbf_CtrlDisplay*>(w);
            if (!clicked && banner && banner->isVisible() && banner->CmdDisplayCancelar->isVisible() &&
                banner->LblCtrol[2]->text() == QStringLiteral("enlace publico") && service.requests().size() == 2) {
                clicked = true;
                userinput::click(banner->CmdDisplayCancelar);
            }
        }
    });
    clicker.start(0);
    const QString reason = QStringLiteral("Proceso cancelado al obtener el enlace publico: el catalogo quedo publicado "
                                          "en la web, sin enlace publico.");
    prompts().answer(mb::Ok);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    clicker.stop();

    EXPECT_TRUE(clicked) << "no banner to cancel with while the link was asked for";
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), reason);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records().back().text, reason);
    EXPECT_TRUE(link->text().isEmpty()) << link->text().toStdString();
    EXPECT_TRUE(launcher.launcher().starts.empty());
    EXPECT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(finished(), batch());
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_TRUE(prompts().unscripted().empty());
}

// A sale price the ERP cannot give (the price class names a column, PRECIO9, that its price table lacks): each line's
// box says in Spanish which value of which article could not be read, the driver's own text going to the error log.
// Answered "Omitir" each time, the lines go with discount 0, and the run's end says how many went so, where the
// progress showed and in a box: it is no published run.
TEST_F(FrmSubirWebPublishTest, APriceThatCannotBeReadNamesItsLineAndTheEndSaysHowManyLinesWentWithout) {
    setting("ClasePrecioVenta", QStringLiteral("9"));
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The person goes on past every failed read ("Omitir") and takes note of the run's end.
    prompts().onPrompt = [this](const PromptRecord& r) {
        prompts().answer(r.title == QStringLiteral("Aviso") ? mb::Ok : mb::Ignore);
    };
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    prompts().onPrompt = nullptr;

    const long lines = batch();
    ASSERT_GT(lines, 1);
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), lines);
    EXPECT_EQ(webRows(QStringLiteral("SELECT DISTINCT porc_descuento + 0E0 FROM catalogos")),
              std::vector<QString>{QStringLiteral("0")});
    std::set<QString> named;
    int runBoxes = 0;
    for (const PromptRecord& r : prompts().records()) {
        if (r.title != QStringLiteral("Aviso al Operador"))
            continue;
        ++runBoxes;
        EXPECT_FALSE(r.text.contains(QStringLiteral("no such column"), Qt::CaseInsensitive)) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(path(QStringLiteral("KXERR.LOG")))) << r.text.toStdString();
        const QString line = QStringLiteral("No se pudo leer el precio de venta (VT_MA_PRECIOS_ARTICULOS.PRECIO9) del "
                                            "articulo ");
        if (r.text.startsWith(line))
            named.insert(r.text.mid(line.size()).section(u' ', 0, 0));
        else
            EXPECT_TRUE(r.text.startsWith(QStringLiteral("No se pudieron leer los precios de venta de la lista ")))
                << r.text.toStdString();
    }
    EXPECT_EQ(runBoxes, lines + 1) << "a box for the list and one for each line";
    EXPECT_EQ(long(named.size()), lines) << "each line's box names its own article";
    const QString reason = QStringLiteral("%1 lineas del catalogo se enviaron sin su precio de venta, con descuento 0: "
                                          "no se pudo leer el precio de venta. El detalle quedo en el registro de "
                                          "errores: ")
                               .arg(lines) +
                           path(QStringLiteral("KXERR.LOG"));
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), reason);
    ASSERT_FALSE(prompts().records().empty());
    EXPECT_EQ(prompts().records().back().text, reason);
    EXPECT_EQ(prompts().records().back().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(
        readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("no such column"), Qt::CaseInsensitive))
        << "the driver's detail";
    EXPECT_TRUE(prompts().unscripted().empty());
}

// While the maker's service is asked for the link the run is not over: the caption says what it waits for, and says
// "FINALIZADO!" only once the link came.
TEST_F(FrmSubirWebPublishTest, TheCaptionSaysFinishedOnlyOnceTheLinkCame) {
    const TestDeadline deadline(120s);
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    const QByteArray path = "/api/public-links/catalogo/tienda/45/1";
    service.setAnswers({FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/antes"})").withTimes(1),
                        FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/nuevo"})").withDelay(1.5)});
    RecordingLauncherGuard launcher;
    PublishingForm& f = formAskingTheService(service);
    auto* link = child<QLineEdit>(f, "txtLink");
    ASSERT_FALSE(link->text().isEmpty());
    // Unticked without saving: PUBLICAR shows, and the run takes the stored settings, which ask the service.
    QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
    userinput::click(tabs, tabs->tabRect(1).center());
    userinput::click(child<QCheckBox>(f, "chkCfgCatalogoWeb"), QPoint(8, 8));
    userinput::click(tabs, tabs->tabRect(0).center());

    // What the caption says in the second the service takes to answer the run's request.
    auto* status = child<QLabel>(f, "LblGrabado");
    std::set<QString> whileAsking;
    QElapsedTimer asked;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (service.requests().size() < 2)
            return;
        if (!asked.isValid())
            asked.start();
        if (asked.elapsed() < 1000)
            whileAsking.insert(status->text());
    });
    watcher.start(5);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    watcher.stop();

    EXPECT_EQ(whileAsking, std::set<QString>{QStringLiteral(" OBTENIENDO EL ENLACE PUBLICO, ESPERE POR FAVOR... ")});
    EXPECT_EQ(status->text(), QStringLiteral("FINALIZADO!"));
    EXPECT_EQ(link->text(), QStringLiteral("https://catalogos.example/c/nuevo"));
    EXPECT_TRUE(prompts().records().empty());
}

/// The colour of the progress bar's drawn part (OLE colour 255).
bool barColour(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0xFF0000u;
}

// The bar of a run that ended keeps what it showed while the person widens the window and narrows it again: drawn
// across the whole bar at each width, its text still there.
TEST_F(FrmSubirWebPublishTest, TheProgressBarKeepsItsStateThroughAResize) {
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    ASSERT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("FINALIZADO!"));
    auto* bar = child<PictureBox>(f, "PicMsg");
    const QSize designed = f.size();
    for (const QSize size : {designed + QSize(240, 60), designed}) {
        SCOPED_TRACE(size.width());
        f.windowHandle()->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.size() == size; }));
        QApplication::processEvents();
        const QImage shown = bar->grab().toImage();
        ASSERT_EQ(shown.width(), bar->width());
        EXPECT_FALSE(blank(bar)) << "the bar went white";
        for (const int x : {2, shown.width() / 4, shown.width() - 3})
            EXPECT_TRUE(barColour(shown.pixel(x, 2))) << "not drawn at " << x << " of " << shown.width();
    }
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-resized"));
}

// "Cancelar" on the busy banner: the box that says the run ended opens over the publication window, not in the middle
// of the screen where the banner or nothing was active.
TEST_F(FrmSubirWebPublishTest, TheBoxAfterACancelOpensOverTheWindow) {
    const SeamOverride<Prompter> realBoxes(Prompter::seam(), std::make_unique<QtPrompter>());
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    PublishingForm& f = form();
    f.move(0, 0); // away from the middle of the screen
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    bool clicked = false;
    QRect box;
    QString told;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* banner = qobject_cast<Lbf_CtrlDisplay*>(w);
                !clicked && banner && banner->isVisible() && banner->LblCtrol[2]->text() == QStringLiteral("paso 1")) {
                clicked = true;
                // The window clicked becomes the active one, as the window manager makes it.
                banner->activateWindow();
                userinput::click(banner->CmdDisplayCancelar);
            }
            if (w->inherits("QMessageBox") && w->isVisible() && box.isNull()) {
                box = w->frameGeometry();
                told = w->property("text").toString();
                QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
            }
        }
    });
    watcher.start(0);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    watcher.stop();

    ASSERT_TRUE(clicked);
    ASSERT_FALSE(box.isNull()) << "no box";
    EXPECT_TRUE(told.startsWith(QStringLiteral("Proceso cancelado en el paso 1"))) << told.toStdString();
    EXPECT_LE((box.center() - f.frameGeometry().center()).manhattanLength(), 4)
        << "box at " << box.x() << "," << box.y() << "; window at " << f.frameGeometry().x() << ","
        << f.frameGeometry().y() << " " << f.frameGeometry().width() << "x" << f.frameGeometry().height();
}

// Without the FTP server's name (SHOPCART_SERVER) no transfer is tried: no box for the logo, none naming an empty
// server. The catalogue's rows go, and the run's end names the setting to fill in, as the link does.
TEST_F(FrmSubirWebPublishTest, WithoutAnFtpServerNoImageIsTriedAndTheEndNamesTheSetting) {
    setting("SHOPCART_SERVER", QString());
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    prompts().answer(mb::Ok); // the window's link, which names the setting too
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts().records().size() == 1; }));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("ImagenesWeb/thumbs3/logo.bmp"))));
    prompts().answer(mb::Ok); // the run's end
    userinput::click(child<QPushButton>(f, "CmdPublicar"));

    const QString reason = QStringLiteral("No se envio ninguna imagen, ni el logo de la tienda: no esta configurado el "
                                          "Sitio Web (SHOPCART_SERVER, en Configurar). Las imagenes del catalogo "
                                          "quedan marcadas para la proxima publicacion.");
    ASSERT_EQ(prompts().records().size(), 2u) << prompts().records().back().text.toStdString();
    EXPECT_TRUE(prompts().records().back().text.startsWith(reason)) << prompts().records().back().text.toStdString();
    EXPECT_TRUE(child<QLabel>(f, "LblGrabado")->text().startsWith(reason));
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_EQ(finished(), batch());
    EXPECT_TRUE(sentFiles().empty());
    EXPECT_FALSE(prompts().records().back().text.contains(QStringLiteral("servidor FTP")));
    EXPECT_TRUE(prompts().unscripted().empty());
}

// The shop's logo the FTP server did not take, passed over with "Omitir": the run's end names it with the images
// that did not go either.
TEST_F(FrmSubirWebPublishTest, ALogoPassedOverIsNamedAtTheEnd) {
    const ClosedPort closed;
    const EnvGuard port("EM_TAVELIN_FTP_PORT", QByteArray::number(closed.port()));
    PublishingForm& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    prompts().onPrompt = [this](const PromptRecord& r) {
        prompts().answer(r.text.startsWith(QStringLiteral("No se pudo subir el logo")) ? mb::Ignore : mb::Ok);
    };
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    prompts().onPrompt = nullptr;

    ASSERT_FALSE(prompts().records().empty());
    EXPECT_TRUE(prompts().records().front().text.startsWith(QStringLiteral("No se pudo subir el logo ")))
        << prompts().records().front().text.toStdString();
    const QString reason = child<QLabel>(f, "LblGrabado")->text();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("No se pudo subir el logo "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("No se subieron las imagenes de los rubros"))) << reason.toStdString();
    EXPECT_EQ(prompts().records().back().text, reason);
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
    EXPECT_TRUE(prompts().unscripted().empty());
}

/// The banner has shown the start of an image upload (the shop's logo is the run's first).
bool imagesOnTheirWay(const RecordingBanner::State& banner) {
    return std::any_of(banner.events.begin(), banner.events.end(), [](const QString& e) {
        return e.startsWith(QStringLiteral("mostrar Subiendo imagenes |Total a subir"));
    });
}

/// "Configurar catalogo en web" unticked without saving, which shows PUBLICAR: a run takes the stored settings, and
/// asks the service for its link when they say so.
void untickWebCatalogue(FrmSubirWeb& f) {
    QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
    userinput::click(tabs, tabs->tabRect(1).center());
    userinput::click(child<QCheckBox>(f, "chkCfgCatalogoWeb"), QPoint(8, 8));
    userinput::click(tabs, tabs->tabRect(0).center());
}

// The window's close box (or Alt+F4) while a run waits on a server: the run goes on to its end, its link included,
// and the window closes only then, whichever server the run was waiting for.
TEST_F(FrmSubirWebPublishTest, AWindowClosedDuringARunClosesOnceTheRunHasEnded) {
    const TestDeadline deadline(120s);
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    const QByteArray path = "/api/public-links/catalogo/tienda/45/1";
    struct Case {
        const char* waitingFor;
        bool linkAsked; ///< the close comes once the run has asked for its link; before, once the logo is on its way
    };
    for (const Case c : {Case{"the FTP server", false}, Case{"the link service", true}}) {
        SCOPED_TRACE(c.waitingFor);
        service.setAnswers({FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/antes"})").withTimes(1),
                            FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/nuevo"})").withDelay(1.5)});
        RecordingLauncherGuard launcher;
        m_banner.events.clear();
        PublishingForm& f = formAskingTheService(service);
        const size_t asked = service.requests().size();
        untickWebCatalogue(f);
        auto* status = child<QLabel>(f, "LblGrabado");
        bool closed = false;
        bool shownAfterClose = false;
        bool unloadedDuringRun = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (f.unloads > 0 && f.publishing())
                unloadedDuringRun = true;
            const bool due = c.linkAsked ? service.requests().size() > asked : imagesOnTheirWay(m_banner);
            if (closed || !due)
                return;
            closed = true;
            f.windowHandle()->close(); // as the window manager asks for it
            unloadedDuringRun = f.unloads > 0;
            shownAfterClose = f.isVisible();
        });
        person.start(0);
        userinput::click(child<QPushButton>(f, "CmdPublicar"));
        person.stop();

        ASSERT_TRUE(closed) << "the run never let events run while it waited";
        EXPECT_FALSE(unloadedDuringRun) << "the program ended in the middle of the run";
        EXPECT_TRUE(shownAfterClose);
        EXPECT_EQ(status->text(), QStringLiteral("FINALIZADO!"));
        EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), QStringLiteral("https://catalogos.example/c/nuevo"));
        ASSERT_FALSE(launcher.launcher().starts.empty());
        EXPECT_EQ(launcher.launcher().starts.back().arguments,
                  QStringList{QStringLiteral("https://catalogos.example/c/nuevo")});
        EXPECT_EQ(finished(), batch());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.unloads == 1; })) << "the close was lost";
        EXPECT_FALSE(f.isVisible());
        m_form.reset();
    }
    EXPECT_TRUE(prompts().records().empty());
}

// What a person does in the window while a run sends its images (types another "Ruta Remota de Imagenes" and presses
// "Grabar", ticks "Configurar catalogo en web", presses "Ver Catalogo") changes nothing of the run: every image goes
// to the folder it started with, the only link asked for is its own, and its caption stays its own. Once it has
// ended, the same save is taken, for the next run.
TEST_F(FrmSubirWebPublishTest, WhatThePersonDoesDuringARunChangesNothingOfIt) {
    const TestDeadline deadline(120s);
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    service.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200, R"({"ok":true,"url":"https://h/c/nuevo"})")});
    RecordingLauncherGuard launcher;
    PublishingForm& f = formAskingTheService(service);
    const size_t asked = service.requests().size();
    untickWebCatalogue(f);
    QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
    QLineEdit* remoteFolder = f.campo(QStringLiteral("DIR_WEB_IMG"));
    auto* status = child<QLabel>(f, "LblGrabado");
    const QString otherFolder = m_remote + QStringLiteral("-otra/");
    const auto typeRemoteFolderAndSave = [&] {
        userinput::click(tabs, tabs->tabRect(1).center());
        userinput::click(remoteFolder);
        userinput::press(remoteFolder, Qt::Key_A, Qt::ControlModifier);
        userinput::typeKeys(remoteFolder, otherFolder);
        userinput::click(child<QPushButton>(f, "CmdGuardar"));
    };
    const std::set<QString> changed = thumbnails(true);
    ASSERT_FALSE(changed.empty());

    bool acted = false;
    std::set<QString> captions;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        captions.insert(status->text());
        if (acted || !imagesOnTheirWay(m_banner))
            return;
        acted = true;
        typeRemoteFolderAndSave();
        userinput::click(child<QCheckBox>(f, "chkCfgCatalogoWeb"), QPoint(8, 8));
        userinput::click(tabs, tabs->tabRect(0).center());
        userinput::click(child<QPushButton>(f, "CmdVerCatalogo"));
        captions.insert(status->text());
    });
    person.start(0);
    userinput::click(child<QPushButton>(f, "CmdPublicar"));
    person.stop();

    ASSERT_TRUE(acted) << "the run never let events run while the logo went";
    EXPECT_EQ(status->text(), QStringLiteral("FINALIZADO!"));
    EXPECT_EQ(captions.count(QStringLiteral("Grabado correctamente!.")), 0u);
    const std::set<QString> sent = sentFiles();
    for (const QString& name : changed)
        EXPECT_EQ(sent.count(name), 1u) << name.toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")), 1u);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& n) { return n.startsWith("logos/"); }));
    EXPECT_FALSE(QFileInfo::exists(m_ftp.local(u'/' + otherFolder))) << "part of the run went to the other folder";
    EXPECT_EQ(service.requests().size(), asked + 1) << "a link asked for besides the run's own";
    ASSERT_EQ(launcher.launcher().starts.size(), 1u);
    EXPECT_EQ(launcher.launcher().starts.back().arguments,
              QStringList{QStringLiteral("https://catalogos.example/c/nuevo")});
    EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), QStringLiteral("https://catalogos.example/c/nuevo"));
    gTablaConfiguracion.clear();
    EXPECT_EQ(vb::trim(Cfg(QStringLiteral("DIR_WEB_IMG"))), m_remote);

    // After the run the save is taken, for the next one.
    typeRemoteFolderAndSave();
    EXPECT_EQ(status->text(), QStringLiteral("Grabado correctamente!."));
    gTablaConfiguracion.clear();
    EXPECT_EQ(vb::trim(Cfg(QStringLiteral("DIR_WEB_IMG"))), otherFolder);
    EXPECT_TRUE(prompts().unscripted().empty());
}

// While the window waits for its own link (asked for as it shows; the service answers after 30 s), the busy banner
// says what it waits for, with its "Cancelar": a click on "Publicar Imagenes" meanwhile starts nothing and asks
// nothing, "Generar QR" pressed from the keyboard (Space on the focused button: the banner covers it) starts no
// second wait, and the window's close box waits. "Cancelar" ends the wait at once, with no box, and the window closed
// meanwhile closes then.
TEST_F(FrmSubirWebPublishTest, TheWindowsOwnLinkWaitShowsTheBannerAndCancelEndsIt) {
    const TestDeadline deadline(120s);
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    service.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/tienda/45/1", 200, R"({"ok":true,"url":"https://h/c/a"})")
             .withDelay(30)});
    // "Generar QR" would fetch the QR image of the service's default link at once, from the same service.
    setting("CATALOGOS-QR-USAR-PRED", QStringLiteral("SI"));
    setting("ORVOCORE_IDBASE", QStringLiteral("12"));
    ProgramSettings::instance().setValue(QStringLiteral("QrServiceHost"),
                                         QStringLiteral("127.0.0.1:%1").arg(service.port()));
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    PublishingForm& f = windowAskingTheService(service);

    QStringList shown;
    bool closed = false, cancelled = false, stillOpen = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        Lbf_CtrlDisplay* banner = visibleBanner();
        if (cancelled || !banner || service.requests().empty())
            return;
        if (!closed) {
            shown = {banner->LblCtrol[0]->text(), banner->LblCtrol[1]->text()};
            if (!banner->CmdDisplayCancelar->isVisible())
                return;
            userinput::click(child<QPushButton>(f, "cmdPublicarImagenes"));
            auto* generar = child<QPushButton>(f, "cmdGenerarQR");
            generar->setFocus(Qt::TabFocusReason); // reached with Tab
            userinput::press(generar, Qt::Key_Space);
            closed = true;
            f.windowHandle()->close(); // as the window manager asks for it
            stillOpen = f.isVisible() && f.unloads == 0;
            return;
        }
        cancelled = true;
        userinput::click(banner->CmdDisplayCancelar);
    });
    person.start(20);
    QElapsedTimer waited;
    waited.start();
    f.show();
    const bool unloaded = QTest::qWaitFor([&] { return f.unloads == 1; }, 60000);
    person.stop();

    ASSERT_TRUE(closed) << "nothing on the screen said what the window waited for";
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Obteniendo el enlace publico del catalogo"),
                                  QStringLiteral("Espere por favor")}));
    EXPECT_TRUE(stillOpen) << "the window closed under the wait";
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(unloaded) << "the close was lost";
    EXPECT_LT(waited.elapsed(), 20000) << "the wait was not given up";
    EXPECT_EQ(visibleBanner(), nullptr);
    EXPECT_TRUE(child<QLineEdit>(f, "txtLink")->text().isEmpty());
    EXPECT_EQ(service.requests().size(), 1u) << "a second wait (the QR image's) began under the link's";
    EXPECT_TRUE(prompts().records().empty()) << prompts().records().front().text.toStdString();
}

// What the link is made from, changed while the window waits for its web link (the service answers after 30 s):
// "Configurar catalogo en web" unticked, or another web path typed and saved with its "Grabar". The request under way
// is given up at once and the link box shows the link of the window as it now stands, not the service's late one.
// PUBLICAR, which the untick shows, then publishes.
TEST_F(FrmSubirWebPublishTest, ChangingWhatTheLinkIsMadeOfDuringTheWindowsLinkWaitShowsTheNewLink) {
    const TestDeadline deadline(240s);
    ProgramSettings::instance().setValue(QStringLiteral("CatalogueEditCode"), QStringLiteral("Codigo@12"));
    const QByteArray path = "/api/public-links/catalogo/tienda/45/1";
    const QByteArray otherPath = "/api/public-links/catalogo/tienda/46/1";
    const QString legacy =
        QStringLiteral("https://") + m_ftp.host + QStringLiteral("?catalogo=01&op=articulos&idrubro=ALL");
    const auto saveAnotherPath = [](PublishingForm& f, const QString& typed) {
        QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
        userinput::click(tabs, tabs->tabRect(1).center());
        userinput::click(child<QPushButton>(f, "cmdEditar"));
        QLineEdit* field = f.campo(QStringLiteral("CATALOGOS-RutaWeb"));
        userinput::click(field);
        userinput::press(field, Qt::Key_A, Qt::ControlModifier);
        userinput::typeKeys(field, typed);
        userinput::click(child<QPushButton>(f, "cmdGrabar"));
        userinput::click(tabs, tabs->tabRect(0).center());
    };
    enum class Change { Untick, AnotherPath };
    for (const Change change : {Change::Untick, Change::AnotherPath}) {
        SCOPED_TRACE(change == Change::Untick ? "unticked" : "another path saved");
        HttpFake service(HttpFake::Scheme::Https);
        ASSERT_TRUE(service.running());
        service.setAnswers(
            {FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/tarde"})").withDelay(30).withTimes(1),
             FakeAnswer(path, 200, R"({"ok":true,"url":"https://h/c/nuevo"})"),
             FakeAnswer(otherPath, 200, R"({"ok":true,"url":"https://h/c/otra"})")});
        RecordingLauncherGuard launcher;
        PublishingForm& f = windowAskingTheService(service);
        auto* link = child<QLineEdit>(f, "txtLink");
        const QString expected = change == Change::Untick ? legacy : QStringLiteral("https://catalogos.example/c/otra");

        bool changed = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (changed || service.requests().empty())
                return;
            changed = true;
            if (change == Change::Untick) {
                untickWebCatalogue(f);
            } else {
                prompts().input(QStringLiteral("Codigo@12"));
                saveAnotherPath(f, service.url(QStringLiteral("/tienda/46/")));
            }
        });
        person.start(20);
        QElapsedTimer waited;
        waited.start();
        f.show();
        const bool shown = QTest::qWaitFor([&] { return changed && link->text() == expected; }, 60000);
        person.stop();

        ASSERT_TRUE(changed) << "the window never let events run while it waited";
        EXPECT_TRUE(shown) << link->text().toStdString();
        EXPECT_LT(waited.elapsed(), 20000) << "the service's late link was waited for";
        if (change == Change::AnotherPath) {
            const std::vector<FakeRequest> asked = service.requests();
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back().path.toStdString(), otherPath.toStdString()) << "the saved path was never asked for";
            EXPECT_TRUE(prompts().unscripted().empty());
            m_form.reset();
            continue;
        }
        ASSERT_TRUE(child<QPushButton>(f, "CmdPublicar")->isVisible());
        userinput::click(child<QPushButton>(f, "CmdPublicar"));

        EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("FINALIZADO!"));
        EXPECT_EQ(webCount(QStringLiteral("catalogos")), batch());
        EXPECT_EQ(finished(), batch());
        EXPECT_EQ(link->text(), QStringLiteral("https://catalogos.example/c/nuevo")) << "the run's own link";
        EXPECT_TRUE(prompts().records().empty()) << prompts().records().front().text.toStdString();
        m_form.reset();
    }
}

// "Generar QR" with a QR-image service that takes the request and never answers: the busy banner says what the window
// waits for, with its "Cancelar". Meanwhile PUBLICAR and "Generar QR" again (from the keyboard: the banner covers it)
// start nothing (no row reaches the web, the service gets one QR request), "Configurar catalogo en web" ticked asks for
// no link under the wait, and the window's close box waits. "Cancelar" ends the wait at once, with no box and nothing
// opened; the web link is asked for then, and the window closed meanwhile closes once it has come.
TEST_F(FrmSubirWebPublishTest, TheQrImageWaitShowsTheBannerAndCancelEndsIt) {
    const TestDeadline deadline(120s);
    // One stand-in for both services: the maker's link answers at once, the QR image never.
    HttpFake services(HttpFake::Scheme::Https);
    ASSERT_TRUE(services.running());
    const QByteArray linkPath = "/api/public-links/catalogo/tienda/45/1";
    services.setAnswers(
        {FakeAnswer(linkPath, 200, R"({"ok":true,"url":"https://h/c/web"})"), FakeAnswer().withSilence()});
    setting("CATALOGOS-RutaWeb", services.url(QStringLiteral("/tienda/45/")));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCorePublicHost"), QStringLiteral("catalogos.example"));
    ProgramSettings::instance().setValue(QStringLiteral("QrServiceHost"),
                                         QStringLiteral("127.0.0.1:%1").arg(services.port()));
    const auto asked = [&](const QByteArray& prefix) {
        const std::vector<FakeRequest> all = services.requests();
        return std::count_if(all.begin(), all.end(), [&](const FakeRequest& r) { return r.path.startsWith(prefix); });
    };
    BusyBanner::seam().install(nullptr);
    installBusyBanner();
    RecordingLauncherGuard launcher;
    PublishingForm& f = form();
    f.linkCaFile = services.caFile();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* link = child<QLineEdit>(f, "txtLink");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->text().isEmpty(); }));
    auto* generar = child<QPushButton>(f, "cmdGenerarQR");

    QStringList shown;
    bool acted = false, cancelled = false, stillOpen = false;
    long linksUnderTheWait = -1;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        Lbf_CtrlDisplay* banner = visibleBanner();
        if (cancelled || !banner || asked("/v1/create-qr-code/") == 0)
            return;
        if (!acted) {
            if (!banner->CmdDisplayCancelar->isVisible())
                return;
            shown = {banner->LblCtrol[0]->text(), banner->LblCtrol[1]->text()};
            acted = true;
            userinput::click(child<QPushButton>(f, "CmdPublicar"));
            userinput::press(generar, Qt::Key_Space);
            QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
            userinput::click(tabs, tabs->tabRect(1).center());
            userinput::click(child<QCheckBox>(f, "chkCfgCatalogoWeb"), QPoint(8, 8));
            userinput::click(tabs, tabs->tabRect(0).center());
            f.windowHandle()->close(); // as the window manager asks for it
            stillOpen = f.isVisible() && f.unloads == 0;
            return;
        }
        cancelled = true;
        linksUnderTheWait = asked(linkPath);
        userinput::click(banner->CmdDisplayCancelar);
    });
    person.start(20);
    QElapsedTimer waited;
    waited.start();
    userinput::click(generar);
    const bool unloaded = QTest::qWaitFor([&] { return f.unloads == 1; }, 60000);
    person.stop();

    ASSERT_TRUE(acted) << "nothing on the screen said what the window waited for";
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Generando el codigo QR del catalogo"), QStringLiteral("Espere por favor")}));
    EXPECT_TRUE(stillOpen) << "the window closed under the wait";
    EXPECT_TRUE(cancelled) << "the banner went away before the QR image's wait was over";
    EXPECT_TRUE(unloaded) << "the close was lost";
    EXPECT_LT(waited.elapsed(), 20000) << "the wait was not given up";
    EXPECT_EQ(visibleBanner(), nullptr);
    EXPECT_EQ(asked("/v1/create-qr-code/"), 1) << "a second fetch while one ran";
    EXPECT_EQ(linksUnderTheWait, 0) << "a link was asked for under the QR image's wait";
    EXPECT_EQ(asked(linkPath), 1) << "the web link was not asked for after the wait";
    EXPECT_EQ(link->text(), QStringLiteral("https://catalogos.example/c/web"));
    EXPECT_EQ(webCount(QStringLiteral("catalogos")), 0) << "PUBLICAR ran under the wait";
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(launcher.launcher().starts.empty()) << "something was opened after the cancel";
    EXPECT_TRUE(prompts().records().empty()) << prompts().records().front().text.toStdString();
}

// Whatever way a run ends (published, failed, cancelled), every control it greyed out is available again, and while
// it ran none of them was.
TEST_F(FrmSubirWebPublishTest, EveryControlARunGreysIsAvailableAgainHoweverItEnds) {
    RecordingLauncherGuard launcher;
    const ClosedPort closed;
    const char* const controls[] = {"CmdPublicar",         "cmdPublicarTodo",  "cmdSalir",      "cmdEditarCatalogo",
                                    "CmdCopiarLink",       "CmdVerCatalogo",   "cmdGenerarQR",  "optSizeQR_0",
                                    "cmdPublicarImagenes", "CmdAceptar",       "cmdCrearTarea", "CmdGuardar",
                                    "cmdGrabar",           "chkCfgCatalogoWeb"};
    enum class End { Published, Failed, Cancelled };
    for (const End end : {End::Published, End::Failed, End::Cancelled}) {
        SCOPED_TRACE(end == End::Published ? "published" : end == End::Failed ? "failed" : "cancelled");
        PublishingForm& f = form();
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        std::optional<EnvGuard> webDown;
        if (end == End::Failed)
            webDown.emplace("EM_TAVELIN_MYSQL_PORT", QByteArray::number(closed.port()));
        if (end == End::Cancelled)
            m_banner.cancelAt = QStringLiteral("Subiendo lista a la web");
        // The web database that cannot be reached is given up ("Anular"); the run's end box is read.
        prompts().onPrompt = [this](const PromptRecord& r) {
            prompts().answer(r.title == QStringLiteral("Aviso") ? mb::Ok : mb::Abort);
        };
        QStringList availableDuringRun;
        bool looked = false;
        m_banner.onLine = [&](const QString&) {
            if (looked)
                return;
            looked = true;
            for (const char* name : controls)
                if (child<QWidget>(f, QLatin1String(name))->isEnabled())
                    availableDuringRun << QLatin1String(name);
        };
        userinput::click(child<QPushButton>(f, "CmdPublicar"));
        m_banner.onLine = nullptr;
        prompts().onPrompt = nullptr;

        ASSERT_TRUE(looked);
        EXPECT_TRUE(availableDuringRun.isEmpty()) << availableDuringRun.join(u' ').toStdString();
        const QString status = child<QLabel>(f, "LblGrabado")->text();
        switch (end) {
        case End::Published:
            EXPECT_EQ(status, QStringLiteral("FINALIZADO!"));
            break;
        case End::Failed:
            EXPECT_EQ(status, QStringLiteral("No se pudo conectar con la base de datos web: no se envio el catalogo."));
            break;
        case End::Cancelled:
            EXPECT_TRUE(status.startsWith(QStringLiteral("Proceso cancelado en el paso 1"))) << status.toStdString();
            break;
        }
        QStringList greyAfter;
        for (const char* name : controls)
            if (!child<QWidget>(f, QLatin1String(name))->isEnabled())
                greyAfter << QLatin1String(name);
        EXPECT_TRUE(greyAfter.isEmpty()) << greyAfter.join(u' ').toStdString();
        m_form.reset();
    }
}

} // namespace
