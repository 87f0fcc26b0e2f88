/*
 * Tests for the shell script that uploads article images. Its text is compared with a golden file
 * and checked to keep hostile values as plain data, and generarScriptImagenes is checked for
 * where, with what mode and with which source folder it writes the script. The ImageUploadScript
 * fixture adds a test FTP server and the customer folders each test creates on it. Scripts run
 * under /bin/sh through QProcess, and uploads are verified by listing the server's local root.
 */
#include "publisher/ImageUploadScript.h"
#include "FtpFixture.h"
#include "MakerImagesFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The password mixes a double quote, a backslash and a single quote, so the golden text covers
// every level of escaping in the login line.
ImageUploadScriptValues goldenValues() {
    ImageUploadScriptValues v;
    v.executableName = QStringLiteral("EM_Tavelin");
    v.serverDate = QDate(2026, 12, 13);
    v.folder = QStringLiteral("/srv/fotos/Imagenes Web");
    v.accountCode = QStringLiteral("DEMO01");
    v.baseId = QStringLiteral("7");
    v.host = QStringLiteral("imagenes.example.com");
    v.port = 21;
    v.user = QStringLiteral("usuario");
    v.password = QStringLiteral("cl\"a\\ve'9");
    return v;
}

TEST(ImageUploadScriptText, IsTheGoldenTextWhateverTheFoldersTrailingSlash) {
    const QString golden = readAll(QStringLiteral(EM_TAVELIN_TEST_DATA "/subir_imagenes_articulos.sh.golden"));
    ImageUploadScriptValues v = goldenValues();
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(imageUploadScript(v), golden);
    // A trailing slash must give the same text, so the generator drops it before writing the
    // folder.
    v.folder += u'/';
    EXPECT_EQ(imageUploadScript(v), golden);
}

TEST(ImageUploadScriptText, ValuesStayDataInCommentsAssignmentsAndTheLogin) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ran"));
    ImageUploadScriptValues v = goldenValues();
    // The folder does not exist, so the script stops early; nothing of the values may run before that.
    v.folder = dir.filePath(QStringLiteral("missing\ntouch ")) + marker;
    // The single quote would end the shell quoting unless escaped, and then touch would create the
    // marker.
    v.accountCode = QStringLiteral("a'; touch ") + marker + QStringLiteral("; '");
    // Command substitution runs only if the value lands unquoted or inside double quotes.
    v.baseId = QStringLiteral("$(touch ") + marker + u')';
    const QString text = imageUploadScript(v);
    // Each single quote of the password becomes '\'' for the outer shell quoting, while the double
    // quote and backslash get a backslash for the inner "user:password" string.
    EXPECT_TRUE(text.contains(QStringLiteral("FTP_LOGIN='user = \"usuario:cl\\\"a\\\\ve'\\''9\"'\n")));
    const QString script = dir.filePath(QStringLiteral("s.sh"));
    writeFile(script, text.toUtf8());
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {script});
    ASSERT_TRUE(sh.waitForFinished(20000));
    // Exit code 1 with the missing-folder message shows the script stopped at its first check.
    EXPECT_EQ(sh.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(sh.readAllStandardOutput()).startsWith(QStringLiteral("No se encontro la carpeta: ")));
    EXPECT_FALSE(QFile::exists(marker)) << "a value ran as a command";
}

class ImageUploadScript : public MakerImagesTest {
protected:
    void TearDown() override {
        m_customers.clear();
        MakerImagesTest::TearDown();
    }
    // Creates a folder under /Clientes on the test server from the tail and keeps it in
    // m_customers for the whole test. Callers use the returned name, not the tail, and an empty
    // name fails the test but is still returned.
    QString code(const QString& tail) {
        m_customers.emplace_back(m_server, QStringLiteral("S"), u'-' + tail, QStringLiteral("/Clientes"));
        EXPECT_FALSE(m_customers.back().name().isEmpty()) << "no customer folder of the test's own on the FTP server";
        return m_customers.back().name();
    }
    /// Runs the script with sh and its arguments, with a deadline; returns its standard output.
    QString runScript(const QString& script, const QStringList& arguments) {
        QProcess sh;
        // Merged channels let the returned text include error lines as well.
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start(QStringLiteral("/bin/sh"), QStringList{script} + arguments);
        EXPECT_TRUE(sh.waitForFinished(60000));
        // A nonzero exit fails the test, but the output is still returned so the caller's checks
        // can print it.
        EXPECT_EQ(sh.exitCode(), 0);
        return QString::fromUtf8(sh.readAll());
    }
    // Lists regular files only, in case-sensitive name order, from the server's local copy; a
    // missing folder gives an empty list.
    QStringList remoteFiles(const QString& folder) const {
        return QDir(m_server.root + u'/' + folder).entryList(QDir::Files, QDir::Name);
    }

    FtpServer m_server;
    // std::list keeps each OwnRemoteFolder in place as more are added, so back() stays valid.
    std::list<OwnRemoteFolder> m_customers;
};

TEST_F(ImageUploadScript, IsWrittenPrivateIntoTheProgramFolderAndSaysWhere) {
    setConfig(QStringLiteral("SHOPCART_CARPETAIMG"), path(QStringLiteral("fotos/")));
    setConfig(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("C1"));
    prompts().answer(mb::Ok);
    // Without ORVOCORE_IDBASE the generator refuses, returns an empty path and shows the message
    // below.
    EXPECT_TRUE(generarScriptImagenes().isEmpty());
    EXPECT_EQ(prompts().records().back().text,
              QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de generar el script."));

    setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("7"));
    setServer(QStringLiteral("imagenes.example.com"), QStringLiteral("u"), QStringLiteral("p"));
    prompts().answer(mb::Ok);
    const QString written = generarScriptImagenes();
    EXPECT_EQ(written, path(QStringLiteral("subir_imagenes_articulos.sh")));
    EXPECT_EQ(prompts().records().back().text, QStringLiteral("Script generado correctamente:\r\n") + written);
    EXPECT_EQ(prompts().records().back().title, QStringLiteral("Generar Script"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(written).constData(), &st), 0);
    // Only the owner may read, write or run the file, because the script holds the FTP password.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString text = readAll(written);
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nCARPETA_ORIGEN='") + path(QStringLiteral("fotos")) + QStringLiteral("'\n")));
    // The prompt uses \r\n, but the script must use Unix line ends only.
    EXPECT_FALSE(text.contains(u'\r'));
}

// A program folder whose name holds backslashes gets the script, and the image folder the settings give relative to
// it, with Windows separators, is the script's source folder.
TEST_F(ImageUploadScript, IsWrittenIntoAProgramFolderAsItIsNamed) {
    // Backslashes and % in the folder name must stay literal, while the configured image folder's
    // backslashes become slashes.
    const QString home = path(QStringLiteral("e\\x\\%y"));
    ASSERT_TRUE(QDir().mkpath(home));
    const EnvGuard programFolder("EM_TAVELIN_HOME", QFile::encodeName(home));
    setConfig(QStringLiteral("SHOPCART_CARPETAIMG"), QStringLiteral("Imagenes\\Web"));
    setConfig(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("C1"));
    setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("7"));
    setServer(QStringLiteral("imagenes.example.com"), QStringLiteral("u"), QStringLiteral("p"));
    prompts().answer(mb::Ok);
    const QString written = generarScriptImagenes();
    EXPECT_EQ(written, home + QStringLiteral("/subir_imagenes_articulos.sh"));
    EXPECT_TRUE(
        readAll(written).contains(QStringLiteral("\nCARPETA_ORIGEN='") + home + QStringLiteral("/Imagenes/Web'\n")))
        << readAll(written).toStdString();
}

TEST_F(ImageUploadScript, UploadsWithCurlSkippingTmpFilesAndTakesItsArguments) {
    REQUIRE_FTP(m_server);
    const QString first = code(QStringLiteral("own"));
    const QString folder = path(QStringLiteral("fotos"));
    // Six images are sent from the top folder, and TMP_x and tmp_y are skipped case-insensitively.
    // notes.txt is neither sent nor counted, and in thumbs4 only a.jpg goes.
    for (const char* name : {"a.jpg", "B.JPEG", "c.Png", "d.webp", "e.BMP", "TMP_x.jpg", "tmp_y.jpg", "notes.txt",
                             "thumbs4/a.jpg", "thumbs4/TMP_z.bmp", "ñandú 1.jpg"})
        writeFile(folder + u'/' + QString::fromUtf8(name), QByteArray("image ") + name);
    setConfig(QStringLiteral("SHOPCART_CARPETAIMG"), folder);
    setConfig(QStringLiteral("FTP_CODIGOCTA"), first);
    setConfig(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("7"));
    setServer(m_server.host, m_server.user, m_server.password);
    // The script takes the server's port from this variable.
    const EnvGuard port("EM_TAVELIN_FTP_PORT", QByteArray::number(m_server.port));
    prompts().answer(mb::Ok);
    const QString script = generarScriptImagenes();
    ASSERT_FALSE(script.isEmpty());

    const QString out = runScript(script, {});
    EXPECT_TRUE(out.contains(QStringLiteral("Archivos a subir: 6 (omitidos TMP_: 2)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Subidos correctamente: 6 | Con error: 0"))) << out.toStdString();
    // The thumbs4 pass reports its single image separately.
    EXPECT_TRUE(out.contains(QStringLiteral("Subidos correctamente: 1 | Con error: 0"))) << out.toStdString();
    const QString base = QStringLiteral("Clientes/") + first + QStringLiteral("/7/");
    // Files land in Clientes/<code>/<base id>/imagenes, and B.JPEG sorts first because upper case
    // comes before lower case.
    EXPECT_EQ(remoteFiles(base + QStringLiteral("imagenes")),
              (QStringList{"B.JPEG", "a.jpg", "c.Png", "d.webp", "e.BMP", "ñandú 1.jpg"}));
    EXPECT_EQ(remoteFiles(base + QStringLiteral("thumbs4")), QStringList{"a.jpg"});
    EXPECT_EQ(readAll(m_server.root + u'/' + base + QStringLiteral("imagenes/e.BMP")), QStringLiteral("image e.BMP"));
    // The script's output must never echo the password.
    EXPECT_FALSE(out.contains(m_server.password));

    // Arguments override the folder and the customer: a code with a quote, "$" and ";" stays a name.
    const QString other = path(QStringLiteral("otra carpeta"));
    writeFile(other + QStringLiteral("/9.jpg"), "nine");
    const QString hostile = code(QStringLiteral("O'B$HOME;x"));
    // The arguments are the source folder (trailing slash allowed), the customer code and the base
    // id, which replace the generated values.
    const QString out2 = runScript(script, {other + u'/', hostile, QStringLiteral("8")});
    // The other folder has no thumbnail subfolder: the script reports it but still exits with 0.
    EXPECT_TRUE(out2.contains(QStringLiteral("No se encontro la carpeta de miniaturas"))) << out2.toStdString();
    EXPECT_EQ(remoteFiles(QStringLiteral("Clientes/") + hostile + QStringLiteral("/8/imagenes")), QStringList{"9.jpg"});
}

} // namespace
