// The web image uploads against the test FTP server: where the files land, which folder and server the
// job takes, when no job runs, and that only images that arrived lose their "changed" mark.
#include "TestDeadline.h"
#include "UploadFixture.h"

#include "core/NotificationWindow.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publisher/VRLImgWeb.h"
#include "publisher/VRLMySQLImagenes.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

/// A notification that calls back with each information line and each value of its bar it is given.
class WatchedNotification : public NotificationWindow {
public:
    WatchedNotification(std::function<void(const QString&)>* onInfo, std::function<void(int)>* onValue)
        : m_onInfo(onInfo), m_onValue(onValue) {}
    void setCaption(const QString&) override {}
    void setTitle(const QString&) override {}
    void setInfo(const QString& text) override {
        if (*m_onInfo)
            (*m_onInfo)(text);
    }
    void setProgress(const QString&) override {}
    void setRange(int, int) override {}
    void setValue(int value) override {
        if (*m_onValue)
            (*m_onValue)(value);
    }
    void showNotification(long, int, int, int, int) override {}

private:
    std::function<void(const QString&)>* m_onInfo;
    std::function<void(int)>* m_onValue;
};

class ImageUpload : public ErpTest {
protected:
    void SetUp() override {
        ErpTest::SetUp();
        NotificationWindow::seam().setFactory(
            [this] { return std::make_unique<WatchedNotification>(&m_onInfo, &m_onValue); });
    }
    void useFtp(const FtpServer& ftp) { m_ftp.use(ftp); }
    void setting(const QString& key, const QString& value) {
        erp(u"DELETE FROM TA_CONFIGURACION WHERE CLAVE = '"_s + key.toUpper() + u"'"_s);
        erp(u"INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '"_s + key.toUpper() + u"', '"_s +
            value + u"')"_s);
    }
    QString thumbs3(const QString& name = QString()) const { return path(u"ImagenesWeb/thumbs3/"_s) + name; }

    ShopFtpAccount m_ftp;
    std::function<void(const QString&)> m_onInfo;
    std::function<void(int)> m_onValue;
};

TEST_F(ImageUpload, FilesLandInTheRemoteFolderByteForByte) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    writeFile(thumbs3(u"uno.bmp"_s), "primera imagen");
    writeFile(thumbs3(u"dos ñ.bmp"_s), QByteArray(70000, 'x'));
    // The server setting may carry a folder: the job takes the host alone.
    FtpAccount account = m_ftp.account;
    account.server = ftp.host + u"/www/tienda"_s;

    const ImageUploadResult r =
        SubirImagenesCatalogo({u"uno.bmp"_s, u"dos ñ.bmp"_s}, u"ImagenesWeb"_s, m_ftp.remote + u"/logos"_s, account);
    ASSERT_TRUE(r.ok()) << r.failure().toStdString();
    EXPECT_EQ(r.sent(), (QStringList{u"uno.bmp"_s, u"dos ñ.bmp"_s}));
    for (const QString& name : {u"uno.bmp"_s, u"dos ñ.bmp"_s})
        EXPECT_EQ(readBytes(ftp.local(u'/' + m_ftp.remote + u"/logos/"_s + name)), readBytes(thumbs3(name)))
            << name.toStdString();
    const std::vector<QString>& e = m_banner.events;
    EXPECT_NE(std::find(e.begin(), e.end(), u"inicio Subiendo imagenes a la web"_s), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), u"mostrar Subiendo imagenes |Total a subir 2"_s), e.end());
}

TEST_F(ImageUpload, TheRemoteFolderFallsBackToTheConfiguredThenTheBuiltInOne) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    const struct Case {
        QString publication, configured;
        bool cart;
        QString folder;
    } cases[] = {
        {u"  "_s, m_ftp.remote + u"-imgs/"_s, false, m_ftp.remote + u"-imgs/"_s},
        {m_ftp.remote + u"-tmp "_s, m_ftp.remote + u"-imgs/"_s, true, m_ftp.remote + u"-tmp/"_s},
        {u""_s, u" "_s, false, u"brimond/assets/images/"_s},
        {u""_s, u""_s, true, u"public_html/wp-content/uploads/OrvoShopCart/"_s},
    };
    // The uploads go where they are told: a folder another publication stored meanwhile is not read.
    setting(u"DIR_WEB_IMG_TMP"_s, m_ftp.remote + u"-otra-publicacion"_s);
    int n = 0;
    for (const Case& c : cases) {
        const QString name = m_ftp.remote + u"-%1.bmp"_s.arg(++n);
        SCOPED_TRACE(name.toStdString());
        writeFile((c.cart ? path(u"carrito/"_s) : thumbs3()) + name, name.toUtf8());
        const QString remote =
            remoteImageFolder(c.publication, c.configured, c.cart ? BuiltInCartFolder : BuiltInImagesFolder);
        const ImageUploadResult r = c.cart ? SubirImagenesCarrito({name}, path(u"carrito"_s), remote, m_ftp.account)
                                           : SubirImagenesCatalogo({name}, u"ImagenesWeb"_s, remote, m_ftp.account);
        EXPECT_TRUE(r.ok()) << r.failure().toStdString();
        EXPECT_EQ(readBytes(ftp.local(u'/' + c.folder + name)), name.toUtf8());
    }
}

TEST_F(ImageUpload, AnUploadSendsItsOwnNamesWhateverListAnotherPublicationLeft) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    for (const char* name : {"uno.bmp", "dos.bmp", "ajeno.bmp"})
        writeFile(thumbs3(QLatin1String(name)), name);
    // A list in the program folder, as another publication running at the same time would have written it.
    const QString shared = path(u"ComandosI.txt"_s);
    writeFile(shared, "ajeno.bmp\r\n");

    const ImageUploadResult r = SubirImagenesArticulos({u"uno.bmp"_s, u"dos.bmp"_s}, u"ImagenesWeb"_s,
                                                       m_ftp.remote + u"/propia"_s, m_ftp.account);
    ASSERT_TRUE(r.ok()) << r.failure().toStdString();
    EXPECT_EQ(r.sent(), (QStringList{u"uno.bmp"_s, u"dos.bmp"_s}));
    EXPECT_EQ(readBytes(ftp.local(u'/' + m_ftp.remote + u"/propia/uno.bmp"_s)), QByteArray("uno.bmp"));
    EXPECT_FALSE(QFile::exists(ftp.local(u'/' + m_ftp.remote + u"/propia/ajeno.bmp"_s)));
    EXPECT_EQ(readAll(shared), u"ajeno.bmp\r\n"_s) << "the other publication's list is left alone";
}

TEST_F(ImageUpload, AMissingSingleImageOrACancelRunsNoJob) {
    makeErp(20);
    const FtpAccount nowhere{u"127.0.0.1"_s, {}, {}}; // nothing may connect: a job would fail, not pass unseen
    m_ftp.usePort("1");
    ImageUploadResult r = SubirImagenesCatalogo({u"falta.bmp"_s}, u"ImagenesWeb"_s, u"img"_s, nowhere);
    EXPECT_EQ(r.end, ImageUploadEnd::NoImage);
    EXPECT_TRUE(r.job.files.empty());
    r = SubirImagenesArticulos({u"9999.bmp"_s}, u"ImagenesWeb"_s, u"img"_s, nowhere);
    EXPECT_EQ(r.end, ImageUploadEnd::NoImage);
    EXPECT_TRUE(r.job.files.empty());

    writeFile(thumbs3(u"a.bmp"_s), "a");
    writeFile(thumbs3(u"b.bmp"_s), "b");
    m_banner.cancelAt = u"Preparando para subir "_s;
    r = SubirImagenesCatalogo({u"a.bmp"_s, u"b.bmp"_s}, u"ImagenesWeb"_s, u"img"_s, nowhere);
    EXPECT_EQ(r.end, ImageUploadEnd::Cancelled);
    EXPECT_TRUE(r.job.files.empty());
}

// A publication's category step with many categories: each image goes by its category's code (blanks around it
// trimmed), the old work files of the program folder go first, and a category without an image sends nothing. The
// banner is told the step once and then follows it at the run's pace, here once an hour, so only the first and the
// last category show. A cancel on the banner stops the images not yet sent.
TEST_F(ImageUpload, TheCategoryStepSendsEachImageByItsCodeAndShowsOnTheBannerOnce) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    makeErp(20);
    useFtp(ftp);
    for (int code : {2, 50, 99})
        writeFile(path(u"rubros/Rubro_%1.bmp"_s.arg(code)), "rubro " + QByteArray::number(code));
    for (const char* work : {"TMPCMD.CMD", "tmpcomandos.txt", "imagenesactuales.txt"})
        writeFile(path(QLatin1String(work)), "viejo");
    m_banner.events.clear();

    const QString remote = m_ftp.remote + u"/rubros"_s;
    CategoryImageUploads images(path(u"rubros"_s), remote, m_ftp.account, std::chrono::hours(1));
    QStringList sent;
    for (int code = 1; code <= 100; ++code) {
        const ImageUploadResult r = images.ProcesarImagenesRubros(u" %1 "_s.arg(code), code == 100);
        if (r.end == ImageUploadEnd::NoImage)
            continue;
        EXPECT_TRUE(r.ok()) << code << ": " << r.failure().toStdString();
        sent << r.sent();
    }
    EXPECT_EQ(sent, (QStringList{u"Rubro_2.bmp"_s, u"Rubro_50.bmp"_s, u"Rubro_99.bmp"_s}));
    EXPECT_EQ(readBytes(ftp.local(u'/' + remote + u"/Rubro_50.bmp"_s)), QByteArray("rubro 50"));
    for (const char* work : {"TMPCMD.CMD", "tmpcomandos.txt", "imagenesactuales.txt"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(work)))) << work;
    EXPECT_EQ(m_banner.events, (std::vector<QString>{u"mostrar Procesando Imagenes.|Este proceso puede demorarse"_s,
                                                     u"mostrar Finalizado."_s}));

    WorkGuard::requestStop(); // the banner's cancel button
    const ImageUploadResult r =
        CategoryImageUploads(path(u"rubros"_s), remote, m_ftp.account).ProcesarImagenesRubros(u"2"_s, true);
    EXPECT_EQ(r.end, ImageUploadEnd::Cancelled);
    EXPECT_TRUE(r.job.files.empty());
}

// Thousands of names: the banner shows them as the upload is prepared every few dozen milliseconds, not one
// by one, and the last one always, so a cancel pressed meanwhile is still heard before the job. Nothing may
// connect: a job would fail, not pass unseen.
TEST_F(ImageUpload, ThePreparedNamesGoByAtTheRunsPace) {
    makeErp(20);
    const FtpAccount nowhere{u"127.0.0.1"_s, {}, {}};
    m_ftp.usePort("1");
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << u"n%1.bmp"_s.arg(i);
    int shown = 0;
    m_banner.onLine = [&](const QString& line) {
        if (!line.startsWith(u"Preparando para subir "_s))
            return;
        ++shown;
        if (m_banner.events.back().endsWith(u"|n2999.bmp"_s))
            WorkGuard::requestStop(); // pressed while the last name is on show
    };
    const ImageUploadResult r = SubirImagenesCatalogo(names, u"ImagenesWeb"_s, u"img"_s, nowhere);
    m_banner.onLine = nullptr;
    EXPECT_EQ(r.end, ImageUploadEnd::Cancelled);
    EXPECT_TRUE(r.job.files.empty());
    EXPECT_GE(shown, 2);
    EXPECT_LT(shown, 300) << "a line for each name";

    // The article upload shows no names (its caller has): nor does it let events run for each of them.
    WorkGuard::clearStop(); // the banner closes before the next upload
    int passes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++passes; });
    const ImageUploadResult articles = SubirImagenesArticulos(names, u"ImagenesWeb"_s, u"img"_s, nowhere);
    QObject::disconnect(counting);
    EXPECT_EQ(articles.end, ImageUploadEnd::JobRan);
    EXPECT_FALSE(articles.job.connected);
    EXPECT_LT(passes, 300) << "events let run for each name";
}

TEST_F(ImageUpload, OnlyTheImagesThatArrivedLoseTheirMark) {
    FtpServer ftp;
    REQUIRE_FTP(ftp);
    OwnFtpServer own;
    makeErp(40);
    useFtp(own.server());
    // Thumbnails of the sample's articles, all marked as changed.
    const QStringList names{u"1001.bmp"_s, u"1004.bmp"_s, u"1007.bmp"_s, u"1010.bmp"_s, u"1016.bmp"_s, u"1019.bmp"_s};
    erp(u"UPDATE V_MA_ARTICULOS SET ModificoImagen = 1"_s);

    // The server goes away while the fourth image is on its way.
    bool fourth = false;
    bool killed = false;
    m_onInfo = [&](const QString& info) { fourth = fourth || info == u"Subiendo 1010.bmp"_s; };
    m_onValue = [&](int value) {
        if (fourth && !killed && value > 0) {
            own.kill();
            killed = true;
        }
    };
    const ImageUploadResult r = SubirImagenesArticulos(names, u"ImagenesWeb"_s, u"img"_s, m_ftp.account);
    m_onInfo = nullptr;
    m_onValue = nullptr;
    ASSERT_TRUE(killed);
    EXPECT_EQ(r.sent(), (QStringList{u"1001.bmp"_s, u"1004.bmp"_s, u"1007.bmp"_s}));
    EXPECT_FALSE(r.ok());
    for (const QString& name : r.sent())
        EXPECT_EQ(readBytes(own.server().local(u"/img/"_s + name)), readBytes(thumbs3(name)));

    EXPECT_TRUE(ResetModificoImagen(r.sent()));
    std::vector<QString> marks;
    Recordset rs =
        gDB().gCnn().execute(u"SELECT LTRIM(IdArticulo) AS id, ModificoImagen AS m FROM V_MA_ARTICULOS "
                             "WHERE IdArticulo IN ('                     1001', '                     1004', "
                             "'                     1007', '                     1010', "
                             "'                     1016', '                     1019')"_s);
    for (; !rs.eof(); rs.moveNext())
        marks.push_back(rs.value(u"id"_s).toString() + u'=' + QString::number(rs.value(u"m"_s).toInt32()));
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks,
              (std::vector<QString>{u"1001=0"_s, u"1004=0"_s, u"1007=0"_s, u"1010=-1"_s, u"1016=-1"_s, u"1019=-1"_s}));
}

// "Cancelar" on the banner while the images go: the upload ends at once and says it was cancelled; what arrived
// before is whole under its name, and nothing after it is tried.
TEST_F(ImageUpload, ACancelDuringTheUploadEndsItAtOnceAndSaysSo) {
    const TestDeadline deadline(std::chrono::seconds(60));
    OwnFtpServer own;
    makeErp(40);
    useFtp(own.server());
    const QStringList names{u"1001.bmp"_s, u"1004.bmp"_s, u"1007.bmp"_s, u"1010.bmp"_s};
    const WorkGuard work;
    m_onInfo = [&](const QString& info) {
        if (info == u"Subiendo 1007.bmp"_s)
            WorkGuard::requestStop(); // what the banner's button does
    };
    const ImageUploadResult r = SubirImagenesArticulos(names, u"ImagenesWeb"_s, u"img"_s, m_ftp.account);
    m_onInfo = nullptr;
    EXPECT_TRUE(r.cancelled());
    EXPECT_EQ(r.end, ImageUploadEnd::Cancelled);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.failure().startsWith(u"Subida de imagenes cancelada."_s)) << r.failure().toStdString();
    ASSERT_FALSE(r.sent().isEmpty());
    EXPECT_EQ(r.sent().front(), u"1001.bmp"_s);
    for (const QString& name : r.sent())
        EXPECT_EQ(readBytes(own.server().local(u"/img/"_s + name)), readBytes(thumbs3(name))) << name.toStdString();
    for (const char* name : {"1007.bmp", "1010.bmp"}) {
        EXPECT_TRUE(r.job.failed().contains(QLatin1String(name))) << name;
        EXPECT_FALSE(QFile::exists(own.server().local(u"/img/"_s + QLatin1String(name)))) << name;
    }
    EXPECT_TRUE(prompts().records().empty());
}

// The images arrived: a mark the ERP refuses to clear only sends them again next time, and the log says so.
// A server that takes the images slower than the limits allow is told as slow to the operator, as the job's own line
// in the log tells it, not as a server that did not answer.
TEST_F(ImageUpload, AServerSlowerThanTheLimitsIsToldAsSlowAsTheLogSays) {
    const TestDeadline deadline(std::chrono::seconds(60));
    OwnFtpServer::Options options;
    // Files larger than what the kernel holds for the server, so it is seen taking their bytes, too slowly.
    options.throttle = 32 * 1024;
    OwnFtpServer own(options);
    makeErp(20);
    useFtp(own.server());
    ASSERT_TRUE(ProgramSettings::instance().setValue(u"FtpStallSeconds"_s, u"1"_s));
    // 512 KB may take 1 s and 4 s more; the server needs 16 s.
    ASSERT_TRUE(ProgramSettings::instance().setValue(u"FtpMinimumRate"_s, u"128"_s));
    for (const char* name : {"a.bmp", "b.bmp"})
        writeFile(path(u"carrito/"_s) + QLatin1String(name), QByteArray(512 * 1024, 'x'));
    const ImageUploadResult r =
        SubirImagenesCarrito({u"a.bmp"_s, u"b.bmp"_s}, path(u"carrito"_s), m_ftp.remote, m_ftp.account);
    ASSERT_TRUE(r.job.tooSlow) << r.failure().toStdString();
    const QString slow = u"recibe los archivos mas despacio que lo minimo admitido"_s;
    EXPECT_TRUE(readAll(path(u"KXERR.LOG"_s)).contains(slow));
    EXPECT_TRUE(r.cause().contains(slow)) << r.cause().toStdString();
    EXPECT_FALSE(r.failure().contains(u"no respondio"_s)) << r.failure().toStdString();
}

TEST_F(ImageUpload, AMarkTheErpRefusesToClearIsLogged) {
    makeErp(20);
    erp(u"CREATE TRIGGER bloqueo BEFORE UPDATE OF ModificoImagen ON V_MA_ARTICULOS BEGIN "
        "SELECT RAISE(ABORT, 'articulos bloqueados'); END"_s);
    EXPECT_FALSE(ResetModificoImagen({u"1001.bmp"_s}));
    const QString log = readAll(path(u"KXERR.LOG"_s));
    EXPECT_TRUE(log.contains(u"ResetModificoImagen"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"articulos bloqueados"_s)) << log.toStdString();
}

TEST(ModificoImagenReset, OneStatementPerFiveHundredArrivedImagesEachQuoted) {
    EXPECT_EQ(modificoImagenResetBatch({}), QString());
    EXPECT_EQ(modificoImagenResetBatch({u"1001.bmp"_s, u"10'13.BMP"_s, u"1001_2.bmp"_s}),
              u"\r\n update V_MA_ARTICULOS set ModificoImagen = 0  WHERE LTRIM(RTRIM(idarticulo)) IN ('1001', "
              "'10''13', '1001_2')"_s);
    QStringList many;
    for (int i = 1; i <= 1001; ++i)
        many << QString::number(i) + u".bmp"_s;
    const QStringList statements = modificoImagenResetBatch(many).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(statements.size(), 3);
    EXPECT_TRUE(statements[0].endsWith(u"'499', '500')"_s));
    EXPECT_TRUE(statements[1].contains(u"IN ('501', '502', "_s) && statements[1].endsWith(u"'1000')"_s));
    EXPECT_TRUE(statements[2].endsWith(u"IN ('1001')"_s));
}

} // namespace
