/*
 * Checks ClsIni::ObtenerValorIni, the singleton's INI lookup. The lookups run against a file
 * written into the fixture's folder with CRLF line ends, comments, blanks, quotes, duplicate keys
 * and a repeated section. Each case gives a file name, section and key, and compares the returned
 * text with the expected value or with the default passed in. Further tests cover Windows-1252
 * bytes and files that exist but cannot be read.
 */
#include "platform/korvex/ClsIni.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {
class ObtenerValorIni : public PromptTest {
protected:
    // Wraps the lookup so each case can pass plain UTF-8 section and key names; def defaults to
    // "def", so a case can show that the default came back.
    QString get(const QString& file, const char* section, const char* key, const QString& def = QStringLiteral("def")) {
        return ClsIni::instance().ObtenerValorIni(file, QString::fromUtf8(section), QString::fromUtf8(key), def);
    }
};
} // namespace

TEST_F(ObtenerValorIni, FollowsTheWindowsReaderRules) {
    writeFile(path(QStringLiteral("RK512tw.INI")), "; comentario\r\n"
                                                   "antes=fuera de seccion\r\n"
                                                   "[PC1|JUAN BaseDeDatos]\r\n"
                                                   "  Servidor  =   srv01,1433   \r\n"
                                                   "DbName=DEMO\r\n"
                                                   "Vacio=\r\n"
                                                   "Comillas=\"  con blancos  \"\r\n"
                                                   "SinIgual\r\n"
                                                   "DbName=SEGUNDO\r\n"
                                                   "[ Otra ]\r\n"
                                                   "Clave=otra\r\n"
                                                   "[pc1|juan basededatos]\r\n"
                                                   "Extra=de la seccion repetida\r\n");
    // One lookup per row; result is the expected text, or "def" when the key must count as absent.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* result;
    } cases[] = {
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "Servidor", "srv01,1433"}, // trimmed
        {"rk512tw.ini", "pc1|juan basededatos", "SERVIDOR", "srv01,1433"}, // file, section and key case-blind
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "DbName", "DEMO"},         // first key wins
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "Vacio", ""},              // present and empty: not the default
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "Comillas", "  con blancos  "},
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "SinIgual", "def"},
        {"RK512tw.INI", "PC1|JUAN BaseDeDatos", "Extra", "def"}, // only the first section of a name
        {"RK512tw.INI", "Otra", "clave", "otra"},
        {"RK512tw.INI", "Otra", "Falta", "def"},
        {"RK512tw.INI", "NoHay", "Servidor", "def"},
        {"RK512tw.INI", "", "antes", "def"},
        {"NOEXISTE.INI", "Otra", "Clave", "def"},
    };
    // Traces of the less obvious rows: "SinIgual" has no "=", so it is no key. "Extra" sits in a
    // second section whose name matches the first only when case is ignored, and only the first
    // section of a name is searched. "antes" comes before every header, so even an empty section
    // name does not reach it.
    for (const Case& c : cases)
        EXPECT_EQ(get(QString::fromUtf8(c.file), c.section, c.key), QString::fromUtf8(c.result))
            << c.file << " [" << c.section << "] " << c.key;
    // The default loses its trailing blanks, as with the Windows reader.
    EXPECT_EQ(get(QStringLiteral("NOEXISTE.INI"), "a", "b", QStringLiteral(" 1 ")), QStringLiteral(" 1"));
    // A path is used as given.
    EXPECT_EQ(get(path(QStringLiteral("rk512TW.ini")), "Otra", "Clave"), QStringLiteral("otra"));
}

// The file is on disk in lower case and asked for in upper case. Its bytes F1 and 80 must come
// back as the ñ and € shown, so the text is decoded as Windows-1252.
TEST_F(ObtenerValorIni, ReadsWindows1252Files) {
    writeFile(path(QStringLiteral("rk512tw.ini")), "[Estilo]\r\nFuente=Tahoma Espa\xF1ol \x80\r\n");
    EXPECT_EQ(get(QStringLiteral("RK512TW.INI"), "estilo", "fuente"), QStringLiteral("Tahoma Español €"));
}

TEST_F(ObtenerValorIni, UnreadableFileGivesTheDefault) {
    // A folder in the file's place cannot be read as a file, even by root.
    QDir().mkpath(path(QStringLiteral("rk512tw.ini")));
    EXPECT_EQ(get(QStringLiteral("RK512tw.INI"), "S", "K"), QStringLiteral("def"));
    if (geteuid() == 0)
        return; // root reads files without read permission
    const QString file = path(QStringLiteral("Otro.INI"));
    writeFile(file, "[S]\nK=v\n");
    // Leaves only the owner's write bit, so opening the file for reading fails and the lookup
    // falls back to the default.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    EXPECT_EQ(get(QStringLiteral("otro.ini"), "S", "K"), QStringLiteral("def"));
}
