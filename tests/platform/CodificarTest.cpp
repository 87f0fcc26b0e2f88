/*
 * Tests ClsHerramientas::Codificar and Decodificar, which encrypt text with a key kept in the
 * EM_Tavelin.conf settings file, along with the ProgramSettings store that holds that key.
 * Encoding makes the key on first use, writes it with owner-only permissions and reuses it
 * afterwards. Decoding gives an empty string for anything not made with the current key. The last
 * test checks that ProgramSettings rewrites single values, matching keys without case, while
 * keeping the rest of the file as it was.
 */
#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
class Codificar : public PromptTest {
protected:
    ClsHerramientas& h() { return ClsHerramientas::instance(); }
    // The file in the fixture's folder where the key is looked for and stored; removing it makes
    // the next Codificar create a fresh key.
    QString confPath() { return path(QStringLiteral("EM_Tavelin.conf")); }
};
} // namespace

TEST_F(Codificar, RoundTripsAndNeverRepeatsACipherText) {
    for (const QString& plain :
         {QString(), QStringLiteral("DEMO"), QStringLiteral("clave con blancos y ñ €"), QString(500, u'x')}) {
        const QString enc = h().Codificar(plain);
        // Even the empty string encrypts to non-empty text, so an empty result can signal failure,
        // as DamagedKeyIsNeverReplaced relies on.
        ASSERT_FALSE(enc.isEmpty());
        EXPECT_NE(enc, plain);
        // Safe inside the saved-connections file and a command line.
        for (QChar c : {u',', u'"', u'=', u';', u'|', u' ', u'\n'})
            EXPECT_FALSE(enc.contains(c)) << enc.toStdString();
        EXPECT_EQ(h().Decodificar(enc), plain);
        EXPECT_NE(h().Codificar(plain), enc); // random nonce
    }
}

TEST_F(Codificar, TamperedOrForeignTextDecodesToNothing) {
    const QString enc = h().Codificar(QStringLiteral("secreto"));
    QString flipped = enc;
    // Swaps the middle character between 'A' and 'B', so it always changes, whatever it held.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == u'A' ? u'B' : u'A';
    const QString cases[] = {flipped,
                             enc.left(enc.size() - 1),
                             enc + QStringLiteral("AA"),
                             QStringLiteral("secreto"),
                             QStringLiteral("!!!"),
                             QStringLiteral("AAAA"),
                             QString(),
                             enc.left(10)};
    for (const QString& c : cases)
        EXPECT_EQ(h().Decodificar(c), QString()) << c.toStdString();

    // Encrypted with another installation's key.
    QFile::remove(confPath());
    // With the file gone, decoding gives nothing. The next Codificar makes a new key, and under
    // that key the old text still decodes to nothing.
    EXPECT_EQ(h().Decodificar(enc), QString());
    EXPECT_EQ(h().Decodificar(h().Codificar(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_EQ(h().Decodificar(enc), QString());
}

TEST_F(Codificar, KeyIsMadeOnceAndKeptInAPrivateSettingsFile) {
    EXPECT_FALSE(QFileInfo::exists(confPath()));
    const QString enc = h().Codificar(QStringLiteral("pw"));
    ASSERT_TRUE(QFileInfo::exists(confPath()));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(confPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString key = ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::ClaveSetting));
    EXPECT_FALSE(key.isEmpty());
    // Settings values are written quoted, so finding pw followed by a quote would mean the
    // plaintext had been stored beside the key.
    EXPECT_FALSE(readAll(confPath()).contains(QStringLiteral("pw\"")));
    h().Codificar(QStringLiteral("again"));
    EXPECT_EQ(ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::ClaveSetting)), key);
    EXPECT_EQ(h().Decodificar(enc), QStringLiteral("pw"));
}

TEST_F(Codificar, DamagedKeyIsNeverReplaced) {
    writeFile(confPath(), "[EM_Tavelin]\nClaveCodificacion=\"no-es-una-clave\"\n");
    // A stored key that cannot be read makes Codificar return an empty string instead of making a
    // new key, and the setting stays as written; the key name is matched without case.
    EXPECT_EQ(h().Codificar(QStringLiteral("x")), QString());
    EXPECT_EQ(ProgramSettings::instance().value(QStringLiteral("claveCODIFICACION")),
              QStringLiteral("no-es-una-clave"));
}

using ProgramSettingsTest = Codificar;

TEST_F(ProgramSettingsTest, KeepsOtherLinesAndValuesExactly) {
    writeFile(confPath(), "; ajustes\n[Otra]\nA=1\n[em_tavelin]\nSqlUsuario=\"sa\"\n");
    ProgramSettings& s = ProgramSettings::instance();
    // The existing key is matched without case and rewritten in place inside a section whose
    // header also differs in case. Values with quotes, "=", ";" or edge blanks come back exactly,
    // while a value with a line break is refused.
    EXPECT_TRUE(s.setValue(QStringLiteral("SQLUSUARIO"), QStringLiteral("  usr  ")));
    EXPECT_TRUE(s.setValue(QStringLiteral("SqlClave"), QStringLiteral("p\"w=x;")));
    EXPECT_FALSE(s.setValue(QStringLiteral("Mala"), QStringLiteral("dos\nlineas")));
    EXPECT_EQ(s.value(QStringLiteral("SqlUsuario")), QStringLiteral("  usr  "));
    EXPECT_EQ(s.value(QStringLiteral("sqlclave")), QStringLiteral("p\"w=x;"));
    EXPECT_EQ(s.value(QStringLiteral("Falta"), QStringLiteral("def")), QStringLiteral("def"));
    // A exists only in the section Otra, so this store does not see it.
    EXPECT_FALSE(s.contains(QStringLiteral("A")));
    const QString text = readAll(confPath());
    EXPECT_TRUE(text.startsWith(QStringLiteral("; ajustes\n[Otra]\nA=1\n[em_tavelin]\n"))) << text.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(confPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // a file created by hand is made private on the first write
}
