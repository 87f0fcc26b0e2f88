#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {
class Codificar : public PromptTest {
protected:
    ClsHerramientas& h() { return ClsHerramientas::instance(); }
    QString confPath() { return path(QStringLiteral("EM_Tavelin.conf")); }
};
} // namespace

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

TEST_F(Codificar, TamperedOrForeignTextDecodesToNothing) {
    const QString enc = h().Codificar(QStringLiteral("secreto"));
    QString flipped = enc;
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
    const QString key = ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::KeySetting));
    EXPECT_FALSE(key.isEmpty());
    EXPECT_FALSE(readAll(confPath()).contains(QStringLiteral("pw\"")));
    h().Codificar(QStringLiteral("again"));
    EXPECT_EQ(ProgramSettings::instance().value(QString::fromLatin1(ClsHerramientas::KeySetting)), key);
    EXPECT_EQ(h().Decodificar(enc), QStringLiteral("pw"));
}

TEST_F(Codificar, DamagedKeyIsReportedAndNeverReplaced) {
    writeFile(confPath(), "[EM_Tavelin]\nClaveCodificacion=\"no-es-una-clave\"\n");
    const QString stored = QStringLiteral("bm8tZXMtdW4tdGV4dG8tY2lmcmFkby1wZXJvLWxhcmdv");
    prompts().answer(mb::Ok);
    EXPECT_THROW(h().Codificar(QStringLiteral("x")), RuntimeError);
    EXPECT_THROW(h().Decodificar(stored), RuntimeError);
    ASSERT_EQ(prompts().records().size(), 1u); // told once
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("ClaveCodificacion")));
    EXPECT_TRUE(readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("ClaveCodificacion")));
    EXPECT_EQ(ProgramSettings::instance().value(QStringLiteral("claveCODIFICACION")),
              QStringLiteral("no-es-una-clave"));
}

TEST_F(Codificar, ProgramsStartingTogetherMakeOneKey) {
    // Each child encrypts with whatever key it finds or makes; every result must open with the key
    // that was kept.
    constexpr int Children = 8;
    for (int round = 0; round < 5; ++round) {
        QFile::remove(confPath());
        std::vector<pid_t> children;
        for (int i = 0; i < Children; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int code = 1;
                try {
                    writeFile(path(QStringLiteral("enc%1").arg(i)),
                              h().Codificar(QStringLiteral("secreto")).toLatin1());
                    code = 0;
                } catch (...) {
                }
                _exit(code);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (int i = 0; i < Children; ++i)
            EXPECT_EQ(h().Decodificar(readAll(path(QStringLiteral("enc%1").arg(i)))), QStringLiteral("secreto"))
                << "round " << round << " child " << i;
    }
}

using ProgramSettingsTest = Codificar;

TEST_F(ProgramSettingsTest, ProgramsWritingTogetherLoseNothing) {
    constexpr int Children = 4;
    constexpr int Keys = 50;
    std::vector<pid_t> children;
    for (int c = 0; c < Children; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool all = true;
            for (int k = 0; k < Keys; ++k)
                all =
                    ProgramSettings::instance().setValue(QStringLiteral("K%1_%2").arg(c).arg(k), QString::number(k)) &&
                    all;
            _exit(all ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (int c = 0; c < Children; ++c)
        for (int k = 0; k < Keys; ++k)
            kept += ProgramSettings::instance().value(QStringLiteral("K%1_%2").arg(c).arg(k)) == QString::number(k);
    EXPECT_EQ(kept, Children * Keys);
}

TEST_F(ProgramSettingsTest, AKeyIsStoredOnlyWhenItReadsBack) {
    ProgramSettings& s = ProgramSettings::instance();
    // Blanks around a key are dropped, as the reader drops them.
    EXPECT_TRUE(s.setValue(QStringLiteral(" Clave "), QStringLiteral("1")));
    EXPECT_EQ(s.value(QStringLiteral("Clave")), QStringLiteral("1"));
    for (const QString& key :
         {QStringLiteral("\tTab"), QStringLiteral("Tab\t"), QStringLiteral("Ta\x01b"), QStringLiteral("a=b"),
          QStringLiteral("[s"), QStringLiteral(";c"), QStringLiteral(" ")}) {
        EXPECT_FALSE(s.setValue(key, QStringLiteral("1"))) << key.toStdString();
    }
    EXPECT_FALSE(s.setValue(QStringLiteral("Control"), QStringLiteral("a\x01b")));
    // Whatever is accepted can be changed again and read back.
    EXPECT_TRUE(s.setValue(QStringLiteral("Clave"), QStringLiteral("2")));
    EXPECT_EQ(s.value(QStringLiteral(" clave ")), QStringLiteral("2"));
    EXPECT_EQ(s.state(), ProgramSettings::FileState::Readable);
}

TEST_F(ProgramSettingsTest, KeepsOtherLinesAndValuesExactly) {
    writeFile(confPath(), "; ajustes\n[Otra]\nA=1\n[em_tavelin]\nSqlUsuario=\"sa\"\n");
    ProgramSettings& s = ProgramSettings::instance();
    EXPECT_TRUE(s.setValue(QStringLiteral("SQLUSUARIO"), QStringLiteral("  usr  ")));
    EXPECT_TRUE(s.setValue(QStringLiteral("SqlClave"), QStringLiteral("p\"w=x;")));
    EXPECT_FALSE(s.setValue(QStringLiteral("Mala"), QStringLiteral("dos\nlineas")));
    EXPECT_EQ(s.value(QStringLiteral("SqlUsuario")), QStringLiteral("  usr  "));
    EXPECT_EQ(s.value(QStringLiteral("sqlclave")), QStringLiteral("p\"w=x;"));
    EXPECT_EQ(s.value(QStringLiteral("Falta"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_FALSE(s.contains(QStringLiteral("A")));
    const QString text = readAll(confPath());
    EXPECT_TRUE(text.startsWith(QStringLiteral("; ajustes\n[Otra]\nA=1\n[em_tavelin]\n"))) << text.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(confPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // a file created by hand is made private on the first write
}
