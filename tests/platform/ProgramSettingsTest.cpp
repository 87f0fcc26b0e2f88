// The program's settings file: keys stored only when they read back, other lines kept exactly, a damaged file
// never replaced, programs writing at once losing nothing, and a defaults file others can read said once.
#include "platform/util/ProgramSettings.h"
#include "ProgramsTogether.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

namespace {
// confPath is the settings file inside the fixture's folder; the tests write it by hand or read it
// back to check what the settings singleton did.
class ProgramSettingsTest : public PromptTest {
protected:
    QString confPath() { return path(QStringLiteral("EM_Tavelin.conf")); }
};
} // namespace

// Four processes each store fifty keys of their own at once, so they all write the same file
// together.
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
TEST_F(ProgramSettingsTest, AKeyIsStoredOnlyWhenItReadsBack) {
    ProgramSettings& s = ProgramSettings::instance();
    // Blanks around a key are dropped, as the reader drops them.
    EXPECT_TRUE(s.setValue(QStringLiteral(" Clave "), QStringLiteral("1")));
    // The key was stored trimmed, so it is found as "Clave".
    EXPECT_EQ(s.value(QStringLiteral("Clave")), QStringLiteral("1"));
    // Each key here is refused: a tab or control character, an "=", a leading "[" or ";", or
    // nothing but blanks would not read back as the same key.
    for (const QString& key :
         {QStringLiteral("\tTab"), QStringLiteral("Tab\t"), QStringLiteral("Ta\x01b"), QStringLiteral("a=b"),
          QStringLiteral("[s"), QStringLiteral(";c"), QStringLiteral(" ")}) {
        EXPECT_FALSE(s.setValue(key, QStringLiteral("1"))) << key.toStdString();
    }
    // A value is refused for a control character, just as a key is.
    EXPECT_FALSE(s.setValue(QStringLiteral("Control"), QStringLiteral("a\x01b")));
    // Whatever is accepted can be changed again and read back.
    EXPECT_TRUE(s.setValue(QStringLiteral("Clave"), QStringLiteral("2")));
    // Lookup ignores case and surrounding blanks: " clave " finds "Clave".
    EXPECT_EQ(s.value(QStringLiteral(" clave ")), QStringLiteral("2"));
    // Refused writes leave the file Readable; they do not count as damage.
    EXPECT_EQ(s.state(), ProgramSettings::FileState::Readable);
}

// A hand-written file with a comment, a foreign section holding A, and the program's section
// written in lowercase.
TEST_F(ProgramSettingsTest, KeepsOtherLinesAndValuesExactly) {
    writeFile(confPath(), "; ajustes\n[Otra]\nA=1\n[em_tavelin]\nSqlUsuario=\"sa\"\n");
    ProgramSettings& s = ProgramSettings::instance();
    // The key matches the existing SqlUsuario whatever its case, and the blanks in the value are
    // kept.
    EXPECT_TRUE(s.setValue(QStringLiteral("SQLUSUARIO"), QStringLiteral("  usr  ")));
    // Quotes, "=" and ";" inside a value survive the trip through the file.
    EXPECT_TRUE(s.setValue(QStringLiteral("SqlClave"), QStringLiteral("p\"w=x;")));
    EXPECT_FALSE(s.setValue(QStringLiteral("Mala"), QStringLiteral("dos\nlineas")));
    EXPECT_EQ(s.value(QStringLiteral("SqlUsuario")), QStringLiteral("  usr  "));
    EXPECT_EQ(s.value(QStringLiteral("sqlclave")), QStringLiteral("p\"w=x;"));
    EXPECT_EQ(s.value(QStringLiteral("Falta"), QStringLiteral("def")), QStringLiteral("def"));
    // A lives in the [Otra] section, so it is not one of the program's keys.
    EXPECT_FALSE(s.contains(QStringLiteral("A")));
    const QString text = readAll(confPath());
    // Every line before the program's section is kept byte for byte.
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
        // Each case gets its own home folder named after it, so the cases never share a file.
        const QString home = path(QString::fromLatin1(c.name));
        QDir().mkpath(home);
        const EnvGuard guard("EM_TAVELIN_HOME", QFile::encodeName(home));
        const QString conf = home + QStringLiteral("/EM_Tavelin.conf");
        const QString target = home + QStringLiteral("/elsewhere.conf");
        c.make(conf, target);
        // The bytes and the link state are saved first, so the checks below can prove nothing was
        // touched.
        const QByteArray before = readBytes(conf);
        const QByteArray targetBefore = readBytes(target);
        const bool wasLink = QFileInfo(conf).isSymLink();

        QString reason;
        // The reason given for Unusable names the file's path.
        EXPECT_EQ(s.state(&reason), ProgramSettings::FileState::Unusable);
        EXPECT_TRUE(reason.contains(conf)) << reason.toStdString();
        // An unusable file gives an empty value, not the default passed in.
        EXPECT_EQ(s.value(QStringLiteral("Clave"), QStringLiteral("def")), QString());
        EXPECT_FALSE(s.setValue(QStringLiteral("Clave"), QStringLiteral("2")));
        bool made = false;
        // valueOrCreate returns nothing and never calls the maker, so no new encryption key is
        // made.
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
// Defaults readable by others (0644, 0604) are reported once on stderr and in KXERR.LOG;
// group-only 0640 and 0600 are not. In every case the value is still used.
TEST_F(ProgramSettingsTest, DefaultsOthersCanReadAreSaidOnceAndStillUsed) {
    struct Case {
        mode_t mode;
        bool said;
    } cases[] = {{0644, true}, {0604, true}, {0640, false}, {0600, false}};
    ProgramSettings& s = ProgramSettings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The file is named after its mode in octal, for example "644.defaults", so each case's
        // name is unique in the log.
        const QString defaults = path(QStringLiteral("%1.defaults").arg(c.mode, 0, 8));
        writeFile(defaults, "[EM_Tavelin]\nClaveEstadisticas=\"s3creta\"\n");
        ASSERT_EQ(chmod(QFile::encodeName(defaults).constData(), c.mode), 0);
        s.setDefaultsPath(defaults);
        // Two lookups run while stderr is captured, so a report made on every read would show up
        // as a count of 2.
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.value(QStringLiteral("ClaveEstadisticas")), QStringLiteral("s3creta"));
        EXPECT_EQ(s.value(QStringLiteral("Otra"), QStringLiteral("x")), QStringLiteral("x"));
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        // The defaults path is cleared so the next case starts without a defaults file.
        s.setDefaultsPath(QString());
        EXPECT_EQ(said.count(defaults), c.said ? 1 : 0) << said.toStdString();
        // KXERR.LOG builds up over the cases; counting each case's own file name keeps the count
        // per case.
        EXPECT_EQ(readAll(path(QStringLiteral("KXERR.LOG"))).count(defaults), c.said ? 1 : 0);
        EXPECT_FALSE(said.contains(QStringLiteral("s3creta")));
    }
    EXPECT_FALSE(readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("s3creta")));
}
