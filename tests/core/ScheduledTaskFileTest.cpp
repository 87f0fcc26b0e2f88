#include "core/ScheduledTaskFile.h"
#include "TestSupport.h"
#include "core/ConnectionCommandLine.h"

#include <QFile>
#include <sys/stat.h>

namespace {

class ScheduledTaskFileTest : public PromptTest {
protected:
    // Every test here writes and reads this one task file. Each write goes through writeTask with
    // the same server, database, user and parameter, and only the password changes.
    QString taskFile() const { return path(QStringLiteral("TAREA_CATALOGO.txt")); }
    void writeTask(const QString& password) {
        QString error;
        ASSERT_TRUE(ScheduledTaskFile::write(taskFile(), QStringLiteral("sqlite:/data/erp"), QStringLiteral("DEMO"),
                                             QStringLiteral("ventas"), password, QStringLiteral("12"), &error))
            << error.toStdString();
    }
};

TEST_F(ScheduledTaskFileTest, KeepsTheRunsCommandLineWithThePasswordOnlyEncrypted) {
    const QString password = QStringLiteral("s3cr3t clave ñ");
    writeTask(password);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(taskFile()).constData(), &st), 0);
    // Only the permission bits are compared: the owner may read and write, and group and others
    // get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString stored = readAll(taskFile());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cr3t"))) << stored.toStdString();
    // The additional parameter 12 is stored with the |AUTOMATICO flag after it, which
    // chooseStartupMode reads as an unattended run.
    EXPECT_TRUE(stored.contains(QStringLiteral("@ParametroAdicional=12|AUTOMATICO;"))) << stored.toStdString();

    const ScheduledTaskFile::Contents read = ScheduledTaskFile::read(taskFile());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // Once decrypted, the file gives back exactly the command line that scheduledTaskArguments
    // builds from the same five values.
    EXPECT_EQ(read.commandLine,
              ConnectionCommandLine::scheduledTaskArguments(QStringLiteral("sqlite:/data/erp"), QStringLiteral("DEMO"),
                                                            QStringLiteral("ventas"), password, QStringLiteral("12")));
    const ConnectionCommandLine::Values values = ConnectionCommandLine::read(read.commandLine);
    EXPECT_EQ(values.password, password);
    EXPECT_EQ(values.parametroAdicional, QStringLiteral("12|AUTOMATICO"));

    // Registering again replaces the file whole, still private.
    writeTask(QStringLiteral("otra"));
    EXPECT_EQ(ConnectionCommandLine::read(ScheduledTaskFile::read(taskFile()).commandLine).password,
              QStringLiteral("otra"));
    ASSERT_EQ(stat(QFile::encodeName(taskFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ScheduledTaskFileTest, AFileOthersCanReachOrThatWasChangedIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* says;
    } cases[] = {
        {"group can read", [](const QString& f) { chmod(QFile::encodeName(f).constData(), 0640); }, "otros usuarios"},
        {"others can read", [](const QString& f) { chmod(QFile::encodeName(f).constData(), 0604); }, "otros usuarios"},
        {"others can write", [](const QString& f) { chmod(QFile::encodeName(f).constData(), 0602); }, "otros usuarios"},
        {"a link in its place",
         [](const QString& f) {
             QFile::rename(f, f + QStringLiteral(".real"));
             QFile::link(f + QStringLiteral(".real"), f);
         },
         "no se puede leer"},
        {"password changed",
         [](const QString& f) {
             QString text = readAll(f);
             // "@Password=" is ten characters, so adding 12 lands two characters into the stored
             // value. Flipping that one character between A and B keeps the file as text but
             // breaks its decryption.
             const qsizetype at = text.indexOf(QStringLiteral("@Password=")) + 12;
             text[at] = text[at] == u'A' ? u'B' : u'A';
             writeFile(f, text.toUtf8());
             // The mode goes back to 0600 so that the changed password, and not the permission
             // check, is what refuses the file.
             chmod(QFile::encodeName(f).constData(), 0600);
         },
         "no se puede descifrar"},
        {"missing", [](const QString& f) { QFile::remove(f); }, "no se puede leer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are removed because the link case leaves a link and a .real file behind, and
        // each case must start from a freshly written file.
        QFile::remove(taskFile());
        QFile::remove(taskFile() + QStringLiteral(".real"));
        writeTask(QStringLiteral("s3cr3t"));
        c.spoil(taskFile());
        const ScheduledTaskFile::Contents read = ScheduledTaskFile::read(taskFile());
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.commandLine.isEmpty());
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.says))) << read.error.toStdString();
        // Whatever the failure, the error must not show the password that was just written.
        EXPECT_FALSE(read.error.contains(QStringLiteral("s3cr3t")));
    }
}

} // namespace

namespace {

TEST_F(ScheduledTaskFileTest, TheProgramsArgumentsNameTheTaskFileOrAreTheCommandLine) {
    writeTask(QStringLiteral("s3cr3t"));
    const ScheduledTaskFile::CommandLine plain =
        ScheduledTaskFile::commandLineFromArguments({QStringLiteral("@server=x;"), QStringLiteral("@dbname=DEMO;")});
    // Without the flag, the arguments are joined with single spaces into the command line.
    EXPECT_EQ(plain.text, QStringLiteral("@server=x; @dbname=DEMO;"));
    EXPECT_TRUE(plain.error.isEmpty());

    const ScheduledTaskFile::CommandLine scheduled =
        ScheduledTaskFile::commandLineFromArguments({QStringLiteral("--scheduled-task"), taskFile()});
    EXPECT_TRUE(scheduled.error.isEmpty()) << scheduled.error.toStdString();
    EXPECT_EQ(ConnectionCommandLine::read(scheduled.text).password, QStringLiteral("s3cr3t"));

    // These are refused: the flag alone, the flag with a file and one extra argument, and the flag
    // naming a file that does not exist.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--scheduled-task")},
                                     QStringList{QStringLiteral("--scheduled-task"), taskFile(), QStringLiteral("x")},
                                     QStringList{QStringLiteral("--scheduled-task"), path(QStringLiteral("none"))}}) {
        const ScheduledTaskFile::CommandLine refused = ScheduledTaskFile::commandLineFromArguments(wrong);
        EXPECT_FALSE(refused.error.isEmpty()) << wrong.join(u' ').toStdString();
        EXPECT_TRUE(refused.text.isEmpty());
    }
}

} // namespace
