#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
// The programs that run together are real processes: this test executable started again with
// the child's job in its environment. (A bare fork() of a process with running threads can hang
// in the child on a lock another thread held.)
const char* const ChildJob = "EM_TAVELIN_TEST_CHILD_JOB";
const char* const ChildIndex = "EM_TAVELIN_TEST_CHILD_INDEX";
const char* const ChildOutput = "EM_TAVELIN_TEST_CHILD_OUTPUT";

/// Starts `count` copies running `job` at once and waits for all; true when every one ended with 0.
bool runTogether(const QString& job, int count, const QString& outputFolder = QString()) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildJob), job);
        env.insert(QString::fromLatin1(ChildIndex), QString::number(i));
        env.insert(QString::fromLatin1(ChildOutput), outputFolder);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SettingsChildProcess.DISABLED_Run"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        children.push_back(std::move(child));
    }
    bool all = true;
    for (auto& child : children) {
        const bool ended = child->waitForFinished(60000);
        if (!ended)
            child->kill(), child->waitForFinished(5000);
        all = all && ended && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
    }
    return all;
}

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

using ProgramSettingsTest = Codificar;

TEST_F(ProgramSettingsTest, ProgramsWritingTogetherLoseNothing) {
    constexpr int Children = 4;
    constexpr int Keys = 50;
    ASSERT_TRUE(runTogether(QStringLiteral("write"), Children));
    int kept = 0;
    for (int c = 0; c < Children; ++c)
        for (int k = 0; k < Keys; ++k)
            kept += ProgramSettings::instance().value(QStringLiteral("K%1_%2").arg(c).arg(k)) == QString::number(k);
    EXPECT_EQ(kept, Children * Keys);
}

// The body of one of the programs started by runTogether (skipped when run on its own).
TEST(SettingsChildProcess, DISABLED_Run) {
    const QString job = qEnvironmentVariable(ChildJob);
    if (job.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    const int index = qEnvironmentVariableIntValue(ChildIndex);
    if (job == u"encrypt") {
        const QString out = QDir(qEnvironmentVariable(ChildOutput)).filePath(QStringLiteral("enc%1").arg(index));
        writeFile(out, ClsHerramientas::instance().Codificar(QStringLiteral("secreto")).toLatin1());
    } else if (job == u"write") {
        for (int k = 0; k < 50; ++k)
            EXPECT_TRUE(
                ProgramSettings::instance().setValue(QStringLiteral("K%1_%2").arg(index).arg(k), QString::number(k)));
    } else {
        FAIL() << job.toStdString();
    }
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

TEST_F(ProgramSettingsTest, ALinkOrAnEmptyFileIsDamagedAndNeverReplaced) {
    // An empty file is what a write cut short leaves: it may have held the encryption key, so no new one
    // may take its place. A link would be replaced by a file of the program's own on the first write.
    struct Case {
        const char* name;
        std::function<void(const QString& conf, const QString& target)> make;
    } cases[] = {
        {"link to a settings file",
         [](const QString& conf, const QString& target) {
             writeFile(target, "[EM_Tavelin]\nClave=\"1\"\n");
             QFile::link(target, conf);
         }},
        {"dangling link", [](const QString& conf, const QString& target) { QFile::link(target, conf); }},
        {"empty", [](const QString& conf, const QString&) { writeFile(conf, ""); }},
        {"blank lines only", [](const QString& conf, const QString&) { writeFile(conf, "\n  \r\n"); }},
    };
    ProgramSettings& s = ProgramSettings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = path(QString::fromLatin1(c.name));
        QDir().mkpath(home);
        const EnvGuard guard("EM_TAVELIN_HOME", QFile::encodeName(home));
        const QString conf = home + QStringLiteral("/EM_Tavelin.conf");
        const QString target = home + QStringLiteral("/elsewhere.conf");
        c.make(conf, target);
        const QByteArray before = readBytes(conf);
        const QByteArray targetBefore = readBytes(target);
        const bool wasLink = QFileInfo(conf).isSymLink();

        QString reason;
        EXPECT_EQ(s.state(&reason), ProgramSettings::FileState::Unusable);
        EXPECT_TRUE(reason.contains(conf)) << reason.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Clave"), QStringLiteral("def")), QString());
        EXPECT_FALSE(s.setValue(QStringLiteral("Clave"), QStringLiteral("2")));
        bool made = false;
        EXPECT_EQ(s.valueOrCreate(QStringLiteral("ClaveCodificacion"),
                                  [&made] {
                                      made = true;
                                      return QStringLiteral("nueva");
                                  }),
                  std::nullopt);
        EXPECT_FALSE(made);
        EXPECT_EQ(QFileInfo(conf).isSymLink(), wasLink);
        EXPECT_EQ(readBytes(conf), before);
        EXPECT_EQ(readBytes(target), targetBefore);
    }
}

TEST_F(Codificar, AnEmptySettingsFileGetsNoNewKey) {
    writeFile(confPath(), "");
    prompts().answer(mb::Ok);
    EXPECT_THROW(h().Codificar(QStringLiteral("x")), RuntimeError);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(confPath()));
    EXPECT_EQ(QFileInfo(confPath()).size(), 0);
}

TEST_F(ProgramSettingsTest, DefaultsOthersCanReadAreSaidOnceAndStillUsed) {
    struct Case {
        mode_t mode;
        bool said;
    } cases[] = {{0644, true}, {0604, true}, {0640, false}, {0600, false}};
    ProgramSettings& s = ProgramSettings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString defaults = path(QStringLiteral("%1.defaults").arg(c.mode, 0, 8));
        writeFile(defaults, "[EM_Tavelin]\nClaveEstadisticas=\"s3creta\"\n");
        ASSERT_EQ(chmod(QFile::encodeName(defaults).constData(), c.mode), 0);
        s.setDefaultsPath(defaults);
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.value(QStringLiteral("ClaveEstadisticas")), QStringLiteral("s3creta"));
        EXPECT_EQ(s.value(QStringLiteral("Otra"), QStringLiteral("x")), QStringLiteral("x"));
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        s.setDefaultsPath(QString());
        EXPECT_EQ(said.count(defaults), c.said ? 1 : 0) << said.toStdString();
        EXPECT_EQ(readAll(path(QStringLiteral("KXERR.LOG"))).count(defaults), c.said ? 1 : 0);
        EXPECT_FALSE(said.contains(QStringLiteral("s3creta")));
    }
    EXPECT_FALSE(readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("s3creta")));
}
