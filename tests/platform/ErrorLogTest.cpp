// Where the error log is written, and what it refuses to write through.
#include "platform/util/ErrorLog.h"
#include "TestSupport.h"
#include "platform/util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t SomeoneElse = 65534; // "nobody"

// Returns the permission bits of the path itself. It reads them with lstat, so a link's own mode
// is seen rather than its target's; it returns 0 when nothing is there.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Each test works in its own QTemporaryDir, removed along with the fixture; path names a file
// inside it.
class ErrorLogTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QTemporaryDir m_dir;
};

} // namespace

// What stands in the log's place is named, in the words of the line that names the log, never in the system's.
TEST_F(ErrorLogTest, WritesOnlyThisUsersOwnOrdinaryFile) {
    // What another user can plant under the log's name in a folder everyone writes (TMPDIR=/tmp).
    struct Case {
        const char* name;
        // Puts something at the log's name before the writes; victim is a file the plant may point
        // at.
        std::function<void(const QString& log, const QString& victim)> plant;
        // Part of the stderr message that must state the reason for the refusal.
        const char* said;
        // Marks the cases that need chown or lchown to another user, which only root can do.
        bool needsRoot = false;
    } cases[] = {
        {"link", [](const QString& log, const QString& victim) { QFile::link(victim, log); }, "(es un enlace)"},
        {"dangling link",
         [](const QString& log, const QString& victim) {
             // The victim is removed first, so the link points at nothing; a write through it
             // would create the victim again.
             QFile::remove(victim);
             QFile::link(victim, log);
         },
         "(es un enlace)"},
        {"hard link",
         [](const QString& log, const QString& victim) {
             ::link(QFile::encodeName(victim).constData(), QFile::encodeName(log).constData());
         },
         "(tiene otros nombres (enlaces))"},
        {"folder", [](const QString& log, const QString&) { QDir().mkpath(log); }, "(no es un archivo comun)"},
        {"pipe", [](const QString& log, const QString&) { mkfifo(QFile::encodeName(log).constData(), 0666); },
         "(no es un archivo comun)"},
        {"another user's file",
         [](const QString& log, const QString&) {
             // Mode 0666 lets this user write the file, so only the owner check can refuse it.
             writeFile(log, "theirs\n");
             chmod(QFile::encodeName(log).constData(), 0666);
             ASSERT_EQ(chown(QFile::encodeName(log).constData(), SomeoneElse, SomeoneElse), 0);
         },
         "(es de otro usuario)", true},
        // In a folder every user writes whose sticky bit keeps each user's names their own, as /tmp, the system
        // refuses to open another user's link at all.
        {"another user's link in a shared folder",
         [](const QString& log, const QString& victim) {
             // Mode 01777 lets everyone write the folder, while the sticky bit keeps each user's
             // names their own.
             chmod(QFile::encodeName(QFileInfo(log).path()).constData(), 01777);
             QFile::link(victim, log);
             // lchown changes the owner of the link itself, so the victim still belongs to this
             // user.
             ASSERT_EQ(lchown(QFile::encodeName(log).constData(), SomeoneElse, SomeoneElse), 0);
         },
         "(es un enlace)", true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue; // only the superuser can give a file away
        // Each case gets its own folder, named after the case with the apostrophe replaced, so
        // earlier plants are never in the way.
        const QString folder = path(QString::fromLatin1(c.name).replace(u'\'', u'_'));
        QDir().mkpath(folder);
        const QString log = folder + QStringLiteral("/KXERR.LOG");
        const QString victim = folder + QStringLiteral("/victim");
        writeFile(victim, "original\n");
        c.plant(log, victim);
        // Read only what can be read without waiting (a pipe would wait for a writer).
        const auto contents = [&log] { return QFileInfo(log).isFile() ? readAll(log) : QString(); };
        // The log's contents before the writes, compared afterwards to show that neither write
        // went through.
        const QString before = contents();
        testing::internal::CaptureStderr();
        // Both attempts on the same log must fail, and the checks below require the refusal to be
        // reported only once.
        EXPECT_FALSE(errorlog::append(log, QStringLiteral("linea 1"))) << c.name;
        EXPECT_FALSE(errorlog::append(log, QStringLiteral("linea 2"))) << c.name;
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(said.count(log), 1) << c.name << ": " << said.toStdString(); // said once
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << c.name << ": " << said.toStdString();
        // In the dangling case the victim is gone, so there is nothing to compare.
        if (QFile::exists(victim)) {
            EXPECT_EQ(readAll(victim), QStringLiteral("original\n")) << c.name;
        }
        EXPECT_EQ(contents(), before) << c.name;
    }
}

TEST_F(ErrorLogTest, ANewLogIsPrivateAndLinesAreAppended) {
    const mode_t saved = umask(0); // the file's own mode must not depend on the caller's umask
    const QString log = path(QStringLiteral("KXERR.LOG"));
    // With umask 0, a mode taken from the default would be wider than 0600. The check below
    // therefore shows that create sets owner read and write itself.
    EXPECT_TRUE(errorlog::create(log));
    EXPECT_TRUE(errorlog::append(log, QStringLiteral("uno")));
    EXPECT_TRUE(errorlog::append(log, QStringLiteral("dos")));
    umask(saved);
    EXPECT_EQ(modeOf(log), 0600u);
    // Each line ends with CR LF.
    EXPECT_EQ(readAll(log), QStringLiteral("uno\r\ndos\r\n"));
    // A relative path is refused.
    EXPECT_FALSE(errorlog::append(QStringLiteral("relative/KXERR.LOG"), QStringLiteral("x")));
}

TEST_F(ErrorLogTest, TheTemporaryFolderIsPrivateOrAFreshOneNeverSomeoneElses) {
    // The private folder's expected name under each base: a fixed prefix followed by this user's
    // uid.
    const QString own = QStringLiteral("/em_tavelin-%1").arg(getuid());
    struct Case {
        const char* name;
        std::function<void(const QString& held)> plant;
        bool keepsTheName;
        bool needsRoot = false;
    } cases[] = {
        {"nothing there", [](const QString&) {}, true},
        {"own folder left open",
         [](const QString& held) {
             // The folder is left open to all users; it is kept, but its mode must come back as
             // 0700.
             QDir().mkpath(held);
             chmod(QFile::encodeName(held).constData(), 0777);
         },
         true},
        {"link to an own folder",
         [this](const QString& held) {
             // A link is not taken even when it points to a folder this user owns; a fresh folder
             // is made instead.
             QDir().mkpath(path(QStringLiteral("elsewhere")));
             QFile::link(path(QStringLiteral("elsewhere")), held);
         },
         false},
        {"a file", [](const QString& held) { writeFile(held, "x"); }, false},
        {"another user's folder",
         [](const QString& held) {
             QDir().mkpath(held);
             chmod(QFile::encodeName(held).constData(), 0777);
             // Giving the folder to nobody needs root.
             ASSERT_EQ(chown(QFile::encodeName(held).constData(), SomeoneElse, SomeoneElse), 0);
         },
         false, true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        // Each case has its own base, so privateTempFolder finds only what that case planted.
        const QString base = path(QString::fromLatin1(c.name));
        QDir().mkpath(base);
        const QString held = base + own;
        c.plant(held);
        testing::internal::CaptureStderr();
        const QString folder = paths::privateTempFolder(base);
        EXPECT_EQ(paths::privateTempFolder(base), folder) << c.name; // one folder for the run
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        // A kept folder is used quietly. A fresh folder, named held plus a dash and more, is
        // reported once on stderr.
        if (c.keepsTheName) {
            EXPECT_EQ(folder, held) << c.name;
            EXPECT_TRUE(said.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(folder.startsWith(held + u'-')) << c.name << ": " << folder.toStdString();
            EXPECT_EQ(said.count(folder), 1) << c.name << ": " << said.toStdString();
        }
        // Whichever folder is returned must be a real directory that belongs to this user and is
        // closed to everyone else.
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir() && !info.isSymLink()) << c.name;
        EXPECT_EQ(info.ownerId(), getuid()) << c.name;
        EXPECT_EQ(modeOf(folder), 0700u) << c.name;
    }

    testing::internal::CaptureStderr();
    // A base that does not exist gives an empty path and a message naming that base.
    EXPECT_EQ(paths::privateTempFolder(path(QStringLiteral("missing/base"))), QString());
    EXPECT_TRUE(
        QString::fromStdString(testing::internal::GetCapturedStderr()).contains(QStringLiteral("missing/base")));
}

TEST_F(ErrorLogTest, AFullLogBecomesTheOneBeforeAndANewOneStarts) {
    const QString log = path(QStringLiteral("KXERR.LOG"));
    const QString previous = log + QStringLiteral(".1");
    // Exactly RotateSize bytes; a log of this size counts as full.
    const QByteArray full(errorlog::RotateSize, 'x');
    writeFile(log, QByteArray(errorlog::RotateSize - 1, 'y'));
    writeFile(previous, "oldest\r\n");
    EXPECT_TRUE(errorlog::append(log, QStringLiteral("cabe"))); // below the size: appended
    // "cabe" plus CR LF is 6 bytes, so the log ends at RotateSize + 5. The line is written whole
    // even though it takes the log past RotateSize.
    EXPECT_EQ(QFileInfo(log).size(), errorlog::RotateSize - 1 + 6);
    // No rotation happened, so the previous log is unchanged.
    EXPECT_EQ(readAll(previous), QStringLiteral("oldest\r\n"));

    writeFile(log, full);
    const mode_t saved = umask(0);
    // The log is already full before this write, so it is renamed to .1, replacing the oldest, and
    // the line starts a new log.
    EXPECT_TRUE(errorlog::append(log, QStringLiteral("nuevo")));
    umask(saved);
    EXPECT_EQ(readAll(log), QStringLiteral("nuevo\r\n"));
    // The new log gets 0600 even under umask 0.
    EXPECT_EQ(modeOf(log), 0600u);
    EXPECT_EQ(readBytes(previous), full) << "the full log replaced the one before it";
}

TEST_F(ErrorLogTest, WhatStandsAtThePreviousNameIsReplacedNeverWrittenThrough) {
    const QString log = path(QStringLiteral("KXERR.LOG"));
    const QString previous = log + QStringLiteral(".1");
    const QString victim = path(QStringLiteral("victim"));
    writeFile(victim, "original\n");
    // The previous name is a link to the victim.
    ASSERT_TRUE(QFile::link(victim, previous));
    writeFile(log, QByteArray(errorlog::RotateSize, 'x'));
    // Rotation puts the full log in the link's place, so the victim keeps its text and .1 becomes
    // a plain file.
    EXPECT_TRUE(errorlog::append(log, QStringLiteral("nuevo")));
    EXPECT_EQ(readAll(victim), QStringLiteral("original\n"));
    EXPECT_FALSE(QFileInfo(previous).isSymLink());
    EXPECT_EQ(readAll(log), QStringLiteral("nuevo\r\n"));

    // A folder there cannot be replaced: the log keeps growing, and says so once.
    const QString other = path(QStringLiteral("other/KXERR.LOG"));
    QDir().mkpath(other + QStringLiteral(".1"));
    writeFile(other, QByteArray(errorlog::RotateSize, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(errorlog::append(other, QStringLiteral("uno")));
    EXPECT_TRUE(errorlog::append(other, QStringLiteral("dos")));
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The problem is reported once across both appends, although each append finds the log full.
    EXPECT_EQ(said.count(other + QStringLiteral(".1")), 1) << said.toStdString();
    // Two lines of 3 letters plus CR LF each, so the log grows to RotateSize + 10.
    EXPECT_EQ(QFileInfo(other).size(), errorlog::RotateSize + 10);
}

TEST_F(ErrorLogTest, ProgramsWritingTogetherRenameAFullLogOnce) {
    // Each writer opens the log for itself, as separate programs do; together they write a little more than
    // one log's worth, so exactly one rename is due and every line is in one of the two files.
    const QString log = path(QStringLiteral("KXERR.LOG"));
    constexpr int Writers = 4;
    const QString filler(240, u'.');
    // Each line is 9 characters (w, digit, space, five-digit number, space) plus 240, which makes
    // 251 bytes with CR LF. The quotient counts 252 per line, and the 50 extra lines per writer
    // supply the overflow.
    const int perWriter = static_cast<int>(errorlog::RotateSize / (Writers * (filler.size() + 12))) + 50;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        // Each thread calls append on its own with no lock in the test, so opening, writing and
        // renaming may interleave in any order.
        writers.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i)
                errorlog::append(log, QStringLiteral("w%1 %2 ").arg(w).arg(i, 5, 10, QChar(u'0')) + filler);
        });
    }
    for (std::thread& t : writers)
        t.join();
    // .1 is read first: lines written before the rename are there, and the rest are in the log.
    const QStringList lines =
        (readAll(log + QStringLiteral(".1")) + readAll(log)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A second rename would have overwritten .1 and lost its lines, so the count shows there was
    // only one.
    EXPECT_EQ(lines.size(), Writers * perWriter);
    for (const QString& line : lines)
        ASSERT_TRUE(line.endsWith(filler) && line.size() == filler.size() + 9) << line.toStdString();
}
