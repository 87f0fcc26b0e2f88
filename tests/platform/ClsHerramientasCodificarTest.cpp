// Encrypting the secrets the program stores: cipher texts that never repeat, tampered text refused, and the key
// made once in the private settings file, also by programs starting together.
#include "ProgramsTogether.h"
#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// h() is the shared singleton; confPath() is the settings file in the test folder that holds the
// key.
class Codificar : public PromptTest {
protected:
    ClsHerramientas& h() { return ClsHerramientas::instance(); }
    QString confPath() { return path(QStringLiteral("EM_Tavelin.conf")); }
};
} // namespace

// Every plain text, whether empty, accented or 500 characters long, must give a non-empty cipher
// text that differs from it. The cipher text must contain none of the listed separators and must
// decode back. A second encryption of the same text must differ from the first.
TEST_F(Codificar, RoundTripsAndNeverRepeatsACipherText) {
    for (const QString& plain :
         {QString(), QStringLiteral("DEMO"), QStringLiteral("clave con blancos y ñ €"), QString(500, u'x')}) {
        const QString enc = h().Codificar(plain);
        ASSERT_FALSE(enc.isEmpty());
        EXPECT_NE(enc, plain);
        // Safe inside the saved-connections file and a command line.
        for (QChar c : {u',', u'"', u'=', u';', u'|', u' ', u'\n'})
            EXPECT_FALSE(enc.contains(c)) << enc.toStdString();
        EXPECT_EQ(h().Decodificar(enc), plain);
        EXPECT_NE(h().Codificar(plain), enc); // random nonce
    }
}

// Any altered, cut, lengthened or foreign text decodes to an empty QString rather than throwing.
TEST_F(Codificar, TamperedOrForeignTextDecodesToNothing) {
    const QString enc = h().Codificar(QStringLiteral("secreto"));
    QString flipped = enc;
    // The middle character is swapped for A or B, whichever it is not, so the text always changes.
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
    // With the file gone, the old text gives nothing. The next Codificar makes a fresh key, and
    // the old text still gives nothing under that key.
    EXPECT_EQ(h().Decodificar(enc), QString());
    EXPECT_EQ(h().Decodificar(h().Codificar(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_EQ(h().Decodificar(enc), QString());
}

// A stored text that does not decode says why: this folder has no key yet, or it is not the key the text was made
// with (another installation's, or the text was changed). A start-up tells the person which.
TEST_F(Codificar, AStoredTextThatDoesNotDecodeSaysWhy) {
    using State = ClsHerramientas::StoredText::State;
    // here is made with the first key, and ownKey keeps that whole settings file. Removing the
    // file and encrypting again makes a second key, kept as otherKey.
    const QString here = h().Codificar(QStringLiteral("secreto"));
    const QString ownKey = readAll(confPath());
    QFile::remove(confPath());
    const QString elsewhere = h().Codificar(QStringLiteral("de otra"));
    const QString otherKey = readAll(confPath());
    QString changed = here;
    changed[changed.size() / 2] = changed[changed.size() / 2] == u'A' ? u'B' : u'A';

    const struct Case {
        const char* name;
        QString conf; ///< the settings file of this program folder; empty: none
        QString stored;
        State state;
        QString text;
    } cases[] = {
        {"made here", ownKey, here, State::Decoded, QStringLiteral("secreto")},
        {"blank", ownKey, QStringLiteral("  "), State::Decoded, QString()},
        {"made with another installation's key", ownKey, elsewhere, State::OtherKey, QString()},
        {"changed", ownKey, changed, State::OtherKey, QString()},
        {"not an encrypted text", ownKey, QStringLiteral("secreto"), State::OtherKey, QString()},
        {"no key in this folder", QString(), here, State::NoKey, QString()},
        {"the other installation's key copied here", otherKey, elsewhere, State::Decoded, QStringLiteral("de otra")},
    };
    // Each case rebuilds the settings file from scratch. decodeStored has a value exactly when
    // decodeStoredText reports Decoded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(confPath());
        if (!c.conf.isEmpty())
            writeFile(confPath(), c.conf.toUtf8());
        const ClsHerramientas::StoredText result = h().decodeStoredText(c.stored);
        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(h().decodeStored(c.stored).has_value(), c.state == State::Decoded);
    }
    // None of these outcomes raises a box by itself.
    EXPECT_TRUE(prompts().records().empty());
}

// No file exists before the first Codificar. It creates the file, and the key stays the same
// across later encryptions.
TEST_F(Codificar, KeyIsMadeOnceAndKeptInAPrivateSettingsFile) {
    EXPECT_FALSE(QFileInfo::exists(confPath()));
    const QString enc = h().Codificar(QStringLiteral("pw"));
    ASSERT_TRUE(QFileInfo::exists(confPath()));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(confPath()).constData(), &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString key = ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::KeySetting));
    EXPECT_FALSE(key.isEmpty());
    // The plain text followed by a quote must not appear in the file, so the text itself is not
    // stored there.
    EXPECT_FALSE(readAll(confPath()).contains(QStringLiteral("pw\"")));
    h().Codificar(QStringLiteral("again"));
    EXPECT_EQ(ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::KeySetting)), key);
    EXPECT_EQ(h().Decodificar(enc), QStringLiteral("pw"));
}

// A value that is not a usable key makes both calls throw RuntimeError. It raises one box and a
// log line naming the setting, and the value stays as it was.
TEST_F(Codificar, DamagedKeyIsReportedAndNeverReplaced) {
    writeFile(confPath(), "[EM_Tavelin]\nClaveCodificacion=\"no-es-una-clave\"\n");
    const QString stored = QStringLiteral("bm8tZXMtdW4tdGV4dG8tY2lmcmFkby1wZXJvLWxhcmdv");
    prompts().answer(mb::Ok);
    EXPECT_THROW(h().Codificar(QStringLiteral("x")), RuntimeError);
    EXPECT_THROW(h().Decodificar(stored), RuntimeError);
    // Two failing calls, but only one box.
    ASSERT_EQ(prompts().records().size(), 1u); // told once
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("ClaveCodificacion")));
    EXPECT_TRUE(readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("ClaveCodificacion")));
    // The key is read back under a differently cased name and still found.
    EXPECT_EQ(ProgramSettings::instance().value(QStringLiteral("claveCODIFICACION")),
              QStringLiteral("no-es-una-clave"));
}

// Each round starts with no file and eight processes, each writing its cipher text to enc<i>.
// Every one must open with the single key left in the file, so concurrent starts cannot keep two
// keys.
TEST_F(Codificar, ProgramsStartingTogetherMakeOneKey) {
    // Each program encrypts with whatever key it finds or makes; every result must open with the key
    // that was kept.
    constexpr int Children = 8;
    for (int round = 0; round < 5; ++round) {
        QFile::remove(confPath());
        ASSERT_TRUE(runTogether(QStringLiteral("encrypt"), Children, folder()));
        for (int i = 0; i < Children; ++i)
            EXPECT_EQ(h().Decodificar(readAll(path(QStringLiteral("enc%1").arg(i)))), QStringLiteral("secreto"))
                << "round " << round << " child " << i;
    }
}

// An empty file counts as damaged too. The box names it, and no key is written, so its size stays
// 0.
TEST_F(Codificar, AnEmptySettingsFileGetsNoNewKey) {
    writeFile(confPath(), "");
    prompts().answer(mb::Ok);
    EXPECT_THROW(h().Codificar(QStringLiteral("x")), RuntimeError);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(confPath()));
    EXPECT_EQ(QFileInfo(confPath()).size(), 0);
}
