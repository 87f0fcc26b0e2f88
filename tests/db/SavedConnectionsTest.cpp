// The saved connections file "BASES.TXT": what the writer appends byte for byte, and what the reader
// takes back.
#include "db/SavedConnections.h"
#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class SavedConnectionsFile : public PromptTest {
protected:
    QString file() const { return path(QStringLiteral("BASES.TXT")); }
    QByteArray bytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /// The file with each encrypted password replaced by "<pw>" (it holds a random nonce).
    QByteArray shape() const {
        QString text = QString::fromUtf8(bytes());
        // A comma-bounded run of 24 or more URL-safe base64 characters with up to two '=' pads is
        // taken as a password; masking it makes the comparison independent of the nonce.
        static const QRegularExpression encrypted(QStringLiteral(",[A-Za-z0-9_-]{24,}={0,2},"));
        return text.replace(encrypted, QStringLiteral(",<pw>,")).toUtf8();
    }
    static void save(const char* db, const char* server) {
        const QString d = QString::fromUtf8(db);
        const QString s = QString::fromUtf8(server);
        // Passes the database name as the second, third and password fields, which is why the
        // decoded password of Almacen is Almacen.
        GrabarBaseEnArchivo(SavedConnections::key(d, s), d, d, d, s);
    }
};

} // namespace

TEST_F(SavedConnectionsFile, WritesFiveTrimmedFieldsEndedByCrLf) {
    EXPECT_TRUE(SavedConnections::read(file()).empty());
    save("Almacen", "srv01:1500");
    // Key, database name and server are written trimmed; the server keeps its case, and this
    // hand-built key is written as given once trimmed.
    GrabarBaseEnArchivo(QStringLiteral(" VENTAS / SRV01\\SQL2008 "), QStringLiteral(" Ventas "),
                        QStringLiteral("Ventas"), QStringLiteral("Ventas"), QStringLiteral(" srv01\\sql2008 "));
    EXPECT_EQ(shape(), QByteArray("ALMACEN / SRV01,Almacen,Almacen,<pw>,srv01:1500\r\n"
                                  "VENTAS / SRV01\\SQL2008,Ventas,Ventas,<pw>,srv01\\sql2008\r\n"));
    const std::vector<SavedConnection> saved = SavedConnections::read(file());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(ClsHerramientas::instance().Decodificar(saved[0].password), QStringLiteral("Almacen"));
    EXPECT_EQ(saved[1].servidor, QStringLiteral("srv01\\sql2008"));
}

TEST_F(SavedConnectionsFile, ALineAfterAnUnterminatedOneStartsWithALoneCarriageReturn) {
    // The old line has no line ending, so the writer puts only a CR before its own record; the
    // reader still splits the file into two records.
    writeFile(file(), "VIEJA / SRV,Vieja,Vieja,x,srv");
    save("Almacen", "srv01");
    EXPECT_EQ(shape(), QByteArray("VIEJA / SRV,Vieja,Vieja,x,srv\rALMACEN / SRV01,Almacen,Almacen,<pw>,srv01\r\n"));
    const std::vector<SavedConnection> saved = SavedConnections::read(file());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].servidor, QStringLiteral("srv"));
    EXPECT_EQ(saved[1].clave, QStringLiteral("ALMACEN / SRV01"));
}

TEST_F(SavedConnectionsFile, ACommaIsQuotedAndAQuoteOrLineBreakRefused) {
    // The comma in the server also goes into the key, so both fields are quoted; a comma does not
    // cut the key the way a port's colon does.
    save("Almacen", "srv,01");
    save("Otra", "srv02");
    EXPECT_EQ(shape(), QByteArray("\"ALMACEN / SRV,01\",Almacen,Almacen,<pw>,\"srv,01\"\r\n"
                                  "OTRA / SRV02,Otra,Otra,<pw>,srv02\r\n"));
    const QByteArray before = bytes();
    // Each refused server raises InvalidProcedureCall and leaves the file byte for byte as it was.
    for (const char* server : {"srv\"01", "srv\n01", "srv\r01"})
        EXPECT_EQ(raised([&] { save("Nueva", server); }).number(), errnum::InvalidProcedureCall) << server;
    EXPECT_EQ(bytes(), before);
    const std::vector<SavedConnection> saved = SavedConnections::read(file());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].servidor, QStringLiteral("srv,01"));
    EXPECT_EQ(saved[1].clave, QStringLiteral("OTRA / SRV02"));
}

TEST_F(SavedConnectionsFile, LookupIsExactOnTheTrimmedKeyAndTheFirstLineWins) {
    // Fields are trimmed on read, the blank line is skipped and a bare LF ends a line, giving
    // three records from four lines.
    writeFile(file(), "  ALMACEN / SRV01 , Almacen , Almacen , x , srv01:1500 \r\n"
                      "\r\n"
                      "almacen / srv02,minusculas,m,x,srv02\r\n"
                      "ALMACEN / SRV01,Segunda,s,x,otro\n");
    const std::vector<SavedConnection> saved = SavedConnections::read(file());
    ASSERT_EQ(saved.size(), 3u);
    // The lookup key is trimmed but compared case-sensitively: the lowercase srv02 line does not
    // match ALMACEN / SRV02, and of the two SRV01 lines the first wins.
    std::optional<SavedConnection> c = SavedConnections::find(saved, QStringLiteral(" ALMACEN / SRV01"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->dbName, QStringLiteral("Almacen"));
    EXPECT_EQ(c->servidor, QStringLiteral("srv01:1500"));
    EXPECT_FALSE(SavedConnections::find(saved, QStringLiteral("ALMACEN / SRV02")));
    // Trimmed, uppercased and cut at the first colon: " srv02:1433:x" keeps only SRV02.
    EXPECT_EQ(SavedConnections::key(QStringLiteral(" almacen "), QStringLiteral(" srv02:1433:x")),
              QStringLiteral("ALMACEN / SRV02"));
    // A local database folder has no port to cut.
    EXPECT_EQ(SavedConnections::key(QStringLiteral("erp"), QStringLiteral(" sqlite:/datos/erp")),
              QStringLiteral("ERP / SQLITE:/DATOS/ERP"));
}
