#include "FtpUploadProtocol.h"

#include "FtpErrorCode.h"
#include "FtpFolderLock.h"
#include "FtpOperation.h"
#include "FtpReply.h"
#include "FtpSession.h"

#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
using ftpreply::replyNumber;

// The folder of an absolute path: "/img/7.bmp" -> "/img", "/7.bmp" -> "/".
QString folderOf(const QString& absolute) {
    QString folder = absolute.left(absolute.lastIndexOf(u'/'));
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

QString inFolder(const QString& folder, const QString& name) {
    return folder == u"/" ? u'/' + name : folder + u'/' + name;
}

QList<QByteArray> renameCommands(const QString& from, const QString& to) {
    return {"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()};
}

// The step of an upload a failed transfer names: the opening, the data, or the server's word on the whole file.
QString uploadStep(const FtpOutcome& out, int64_t size) {
    if (out.localRead || (out.dataPhase && out.moved < size))
        return QStringLiteral("InternetWriteFile");
    return out.dataPhase ? QStringLiteral("InternetWriteFile2") : QStringLiteral("FtpOpenFile:PutFile");
}

/// `step`, naming `command` where the server refused it.
FtpStep refusalOf(FtpStep step, const QString& command) {
    if (step.number == ftpcode::ExtendedError)
        step.command = command;
    return step;
}

/// A refused rename: RNTO where the server took the RNFR, else RNFR.
FtpStep renameRefusal(const FtpOutcome& out, const QString& from, const QString& to) {
    return refusalOf(FtpStep::failed(out, QStringLiteral("RenameFTPFile")), replyNumber(out.replyBefore) == 350
                                                                                ? QStringLiteral("RNTO ") + to
                                                                                : QStringLiteral("RNFR ") + from);
}

// How long a refusal that may pass (a Windows host's scanner holds a new file for a moment) is given before the
// request goes once more.
constexpr std::chrono::milliseconds RefusalPause{1000};

} // namespace

FtpStep FtpStep::failed(const FtpOutcome& out, const QString& routine, const QString& detail) {
    FtpStep step;
    step.number = ftpcode::numberOf(out);
    step.routine = routine;
    step.detail = detail.isEmpty() ? out.curlText : detail;
    step.reply = out.reply;
    step.tooSlow = out.tooSlow;
    return step;
}

FtpStep FtpStep::failed(int number, const QString& routine, const QString& detail) {
    FtpStep step;
    step.number = number;
    step.routine = routine;
    step.detail = detail;
    return step;
}

FtpUploadProtocol::FtpUploadProtocol(Connection& connection)
    : m_connection(connection),
      m_tag(QString::number(QCoreApplication::applicationPid()) + u'-' +
            QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0')) {}

FtpUploadProtocol::~FtpUploadProtocol() = default;

void FtpUploadProtocol::connected(const QString& host, int port, const QString& user) {
    if (host.compare(m_host, Qt::CaseInsensitive) != 0 || port != m_port || user != m_user) {
        // What is known holds for that server and login only.
        m_facts = FtpLoginFacts();
    }
    m_host = host;
    m_port = port;
    m_user = user;
}

void FtpUploadProtocol::disconnected() {
    m_pending.reset();
    m_behind = Behind::None;
    m_folderLocks.clear(); // nothing of this connection is written any more
    m_aloneFolders.clear();
}

QString FtpUploadProtocol::partName(const QString& absolute, const QString& ending) const {
    const qsizetype slash = absolute.lastIndexOf(u'/');
    QString tag = m_tag;
    const auto lock = m_folderLocks.find(folderOf(absolute));
    if (lock != m_folderLocks.end() && lock->second && lock->second->held())
        tag += u'-' + lock->second->mark();
    return absolute.left(slash + 1) + u'.' + absolute.mid(slash + 1) + u'.' + tag + u'.' + ending;
}

QString FtpUploadProtocol::learningName(const QString& target) const {
    // A login that may neither rename nor delete keeps the hidden file of the upload that learns so. One name per
    // folder and lock, whatever the image (the logo's carries the day): the next run's learning upload writes over it
    // instead of leaving one more, on any day. Only one client of this computer at a time writes such names into a
    // folder: the one that found its lock free.
    const QString folder = folderOf(target);
    const auto lock = m_folderLocks.find(folder);
    if (m_facts.renamed || !m_aloneFolders.count(folder) || lock == m_folderLocks.end() || !lock->second)
        return QString();
    return inFolder(folder, QStringLiteral(".EM_Tavelin.") + lock->second->mark() + QStringLiteral(".part"));
}

QString FtpUploadProtocol::uploadName(const QString& target) const {
    const QString learning = learningName(target);
    return learning.isEmpty() ? partName(target) : learning;
}

FtpOutcome FtpUploadProtocol::command(const QList<QByteArray>& commands) {
    return m_connection.transfer(m_connection.session().commands(commands, m_connection.binary()), false);
}

int64_t FtpUploadProtocol::sizeOf(const QString& absolute) {
    const FtpOutcome out = m_connection.transfer(m_connection.session().sizeOf(absolute), false);
    if (out.code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    return out.code == CURLE_OK && out.contentLength >= 0 ? out.contentLength : -2;
}

bool FtpUploadProtocol::remove(const QString& absolute) {
    return m_connection.usable() && command({"DELE " + absolute.toUtf8()}).code == CURLE_OK;
}

FtpFolderLock* FtpUploadProtocol::sharedLock(const QString& folder) {
    const auto found = m_folderLocks.find(folder);
    if (found != m_folderLocks.end())
        return found->second.get();
    auto lock = std::make_unique<FtpFolderLock>(m_host, m_port, m_user, folder);
    const bool alone = lock->takeAlone();
    if (!lock->share(m_connection.limits().stall) && WorkGuard::stopRequested())
        return nullptr; // the upload ends anyway; the next one asks again
    // Without the lock the hidden names carry no mark, and nobody removes them as left over.
    FtpFolderLock* kept = lock->held() ? lock.get() : nullptr;
    if (kept && alone)
        m_aloneFolders.insert(folder);
    m_folderLocks[folder] = kept ? std::move(lock) : nullptr;
    return kept;
}

FtpStep FtpUploadProtocol::upload(QFile& source, const QString& local, const QString& remote, const QString& target) {
    // The last file's rename still reads the hidden name this upload is about to write: its own image's, or the one
    // name a folder's uploads share while the login's right to rename is learned.
    if (m_pending && (m_pending->target == target || m_pending->part == learningName(target)))
        settle();
    const bool viaPart = m_facts.straight == StraightUploads::No;
    if (viaPart)
        sharedLock(folderOf(target)); // before the name is made: it carries the lock's mark
    const QString part = viaPart ? uploadName(target) : QString();
    const bool behind = viaPart && m_renameBehind && m_behind != Behind::Failed;
    // The second connection logs in while the first file travels, so that file's rename need not wait for a login.
    const bool warming = behind && m_behind == Behind::None && !m_pending &&
                         m_connection.session().startBehind({}, m_connection.limits());
    const int64_t size = source.size();
    FtpOperation op;
    op.url = m_connection.session().urlOf(viaPart ? part : target, false);
    if (viaPart && !behind)
        op.postQuote = renameCommands(part, target);
    op.binary = m_connection.binary();
    op.source = &source;
    op.sourceSize = size;
    op.wholeBytes = size;
    const FtpOutcome out = m_connection.transfer(op, true);
    if (warming) {
        const FtpOutcome login = m_connection.settleBehind(!m_connection.usable());
        m_behind = login.code == CURLE_OK ? Behind::LoggedIn : Behind::Failed;
    }
    settle(); // the last file's rename went on while this one travelled

    if (viaPart && out.dataPhase)
        m_facts.storedHidden = true;
    if (viaPart && !behind && out.code == CURLE_OK)
        m_facts.renamed = true;
    const Pending named{local, remote, part, target};
    if (viaPart && !behind && out.code == CURLE_QUOTE_ERROR)
        return afterRefusal(named, out, false); // the file arrived whole; its name was refused
    if (out.code != CURLE_OK) {
        if (viaPart && !out.dataPhase && !out.localRead && !out.closing && replyNumber(out.reply) >= 500) {
            // The server will not store the hidden name (many refuse names that begin with a dot): the file goes
            // straight to its name. Only a second such refusal, in a login that has stored no hidden name, says the
            // server refuses them all; the later files then go straight at once.
            const FtpStep straight = sendStraight(local, target);
            if (straight.ok() && ++m_facts.hiddenRefusals >= 2 && !m_facts.storedHidden)
                m_facts.straight = StraightUploads::HiddenNamesRefused;
            return straight;
        }
        // A server that refused the data, or a local file that failed, leaves a connection to clean up with; one
        // left after a lost, silent or stopped connection goes at a later removeLeftovers().
        if (viaPart && (out.localRead || (out.dataPhase && ftpcode::numberOf(out) == ftpcode::ExtendedError)))
            remove(part);
        return refusalOf(FtpStep::failed(out, uploadStep(out, size), out.localRead ? local : QString()),
                         QStringLiteral("STOR ") + (viaPart ? part : target));
    }
    if (!behind)
        return FtpStep::done();
    // The file takes its name on the second connection while the next one travels; without that connection, here.
    if (m_behind == Behind::Failed ||
        !m_connection.session().startBehind(renameCommands(part, target), m_connection.limits()))
        return afterRename(named, command(renameCommands(part, target)));
    m_pending = named;
    return FtpStep::done();
}

std::optional<FtpOutcome> FtpUploadProtocol::send(const QString& local, const QString& name,
                                                  const QList<QByteArray>& after, FtpStep* failure) {
    QFile file(local);
    if (QFileInfo(local).isDir() || !file.open(QIODevice::ReadOnly)) {
        *failure = FtpStep::failed(QFileInfo::exists(local) ? ftpcode::AccessDenied : ftpcode::FileNotFound,
                                   QStringLiteral("FTPUploadFile"), local);
        return std::nullopt;
    }
    FtpOperation op;
    op.url = m_connection.session().urlOf(name, false);
    op.postQuote = after;
    op.binary = m_connection.binary();
    op.source = &file;
    op.sourceSize = file.size();
    op.wholeBytes = op.sourceSize;
    FtpOutcome out = m_connection.transfer(op, false);
    if (out.code != CURLE_OK && out.code != CURLE_QUOTE_ERROR)
        *failure = refusalOf(FtpStep::failed(out, uploadStep(out, op.sourceSize), out.localRead ? local : QString()),
                             QStringLiteral("STOR ") + name);
    return out;
}

FtpStep FtpUploadProtocol::sendStraight(const QString& local, const QString& target) {
    FtpStep failure;
    send(local, target, {}, &failure);
    return failure;
}

FtpStep FtpUploadProtocol::sendAgain(const Pending& p) {
    FtpStep failure;
    const std::optional<FtpOutcome> out = send(p.local, p.part, renameCommands(p.part, p.target), &failure);
    if (out && out->code == CURLE_OK)
        m_facts.renamed = true;
    return out && out->code == CURLE_QUOTE_ERROR ? afterRefusal(p, *out, true) : failure;
}

void FtpUploadProtocol::settle() {
    if (!m_pending)
        return;
    const Pending p = *m_pending;
    m_pending.reset();
    // A connection given up is not waited for again.
    FtpOutcome out = m_connection.settleBehind(!m_connection.usable());
    if (out.code != CURLE_OK && out.code != CURLE_QUOTE_ERROR && !out.cancelled && m_connection.usable()) {
        // The second connection failed: refused (one connection per address), dropped or silent. The rename goes on
        // the connection itself, and so do the later ones.
        m_behind = Behind::Failed;
        out = command(renameCommands(p.part, p.target));
    }
    m_settled.push_back({p.remote, afterRename(p, out)});
}

FtpStep FtpUploadProtocol::afterRename(const Pending& p, const FtpOutcome& out) {
    if (out.code == CURLE_QUOTE_ERROR)
        return afterRefusal(p, out, false);
    if (out.code != CURLE_OK)
        return renameRefusal(out, p.part, p.target);
    m_facts.renamed = true;
    return FtpStep::done();
}

std::vector<FtpUploadProtocol::Settled> FtpUploadProtocol::takeSettled() {
    std::vector<Settled> settled;
    settled.swap(m_settled);
    return settled;
}

FtpStep FtpUploadProtocol::afterRefusal(const Pending& p, const FtpOutcome& refused, bool again) {
    if (!m_connection.usable())
        return renameRefusal(refused, p.part, p.target);
    // RNFR was taken and RNTO refused: the name is the trouble. Some servers (IIS, for one) do not rename onto an
    // existing file; that one is moved aside.
    if (replyNumber(refused.replyBefore) == 350 && sizeOf(p.target) >= 0)
        return replaceByRename(p, refused);
    return renameAgain(p, refused, again);
}

FtpStep FtpUploadProtocol::renameAgain(const Pending& p, const FtpOutcome& refused, bool again) {
    if (m_facts.straight == StraightUploads::RenamesRefused)
        return straightAfterRefusal(p, true); // learned already
    // The refusal may pass (a 4xx always does; a scanner holding the new file gives a 550 too, to the rename and to
    // whatever asks after the file meanwhile): after a pause the rename is asked once more, before anything is read
    // from the refusal.
    if (!WorkGuard::pause(std::min(RefusalPause, m_connection.limits().stall)))
        return FtpStep::failed(ftpcode::Cancelled, QStringLiteral("RenameFTPFile"));
    const FtpOutcome retried = command(renameCommands(p.part, p.target));
    if (retried.code == CURLE_OK) {
        m_facts.renamed = true;
        return FtpStep::done();
    }
    if (retried.code != CURLE_QUOTE_ERROR)
        return renameRefusal(retried, p.part, p.target);
    // RNFR taken and RNTO refused again, onto a file that is there: a server that will not rename onto a file (IIS)
    // whose SIZE was busy at the first refusal. The old file is moved aside, as then.
    if (replyNumber(retried.replyBefore) == 350 && m_connection.usable() && sizeOf(p.target) >= 0)
        return replaceByRename(p, retried);
    if (replyNumber(retried.replyBefore) != 350 && sizeOf(p.part) == -1) {
        // RNFR refused again, and the hidden file is gone: it was renamed by a command whose reply was lost, or another
        // client removed it. The file is sent once more.
        return again ? renameRefusal(retried, p.part, p.target) : sendAgain(p);
    }
    // The hidden file is there, or the server cannot say (it knows no SIZE). Refused twice about the right itself
    // (5xx), to a login not known to have renamed: it may not rename. Any other pair of refusals sends this file alone
    // straight to its name.
    return straightAfterRefusal(p, replyNumber(refused.reply) >= 500 && replyNumber(retried.reply) >= 500 &&
                                       !m_facts.renamed);
}

FtpStep FtpUploadProtocol::straightAfterRefusal(const Pending& p, bool mayNotRename) {
    // A login that may not delete either keeps that hidden copy.
    command({"DELE " + p.part.toUtf8()});
    const FtpStep straight = sendStraight(p.local, p.target);
    if (straight.ok() && mayNotRename)
        m_facts.straight = StraightUploads::RenamesRefused;
    return straight;
}

FtpStep FtpUploadProtocol::replaceByRename(const Pending& p, const FtpOutcome& refused) {
    // Only a file is moved aside, and it is put back when the new one cannot take its place.
    const QString aside = partName(p.target, QStringLiteral("old"));
    if (command(renameCommands(p.target, aside)).code != CURLE_OK) {
        remove(p.part);
        return renameRefusal(refused, p.part, p.target);
    }
    const FtpOutcome placed = command(renameCommands(p.part, p.target));
    if (placed.code != CURLE_OK) {
        command(renameCommands(aside, p.target));
        remove(p.part);
        return renameRefusal(placed, p.part, p.target);
    }
    m_facts.renamed = true;
    remove(aside);
    return FtpStep::done();
}

int FtpUploadProtocol::removeLeftovers(const QString& folder, FtpStep* why) {
    if (m_folderLocks.count(folder))
        return -1; // this connection writes there already
    auto lock = std::make_unique<FtpFolderLock>(m_host, m_port, m_user, folder);
    if (!lock->takeAlone())
        return -1; // another client writes there, or could
    int dealt = -1;
    FtpStep listed;
    // The listing is bounded like any, and held to the pause limit as a whole: a clean-up can wait for another run.
    if (const auto entries = m_connection.list(folder, m_connection.limits().stall, &listed)) {
        dealt = 0;
        QSet<QString> files;
        for (const cDirItem& item : *entries)
            if (!item.Directory)
                files.insert(item.Filename);
        // Exactly what partName() writes under this lock: ".<name>.<pid>-<8 hexadecimal digits>-<mark>.part", and
        // ".old" for a file moved aside; and what learningName() writes while the login's rights are learned:
        // ".EM_Tavelin.<mark>.part" (".<image>.<mark>.part" in earlier versions).
        const QRegularExpression ours(QStringLiteral("^\\.(.+)\\.(?:[0-9]+-[0-9a-f]{8}-") + lock->mark() +
                                      QStringLiteral("\\.(part|old)|") + lock->mark() + QStringLiteral("\\.part)$"));
        for (const cDirItem& item : *entries) {
            const QRegularExpressionMatch m = ours.match(item.Filename);
            if (item.Directory || !m.hasMatch() || !m_connection.usable())
                continue;
            const QString entry = inFolder(folder, item.Filename);
            const QString name = m.captured(1);
            if (m.captured(2) == u"old" && !files.contains(name)) {
                // The move aside was cut off before the new file took the name: the old one comes back.
                if (command(renameCommands(entry, inFolder(folder, name))).code == CURLE_OK) {
                    m_facts.renamed = true;
                    files.insert(name);
                    ++dealt;
                }
            } else if (remove(entry)) {
                ++dealt;
            }
        }
    } else if (why) {
        *why = listed;
    }
    if (lock->share(m_connection.limits().stall)) {
        m_folderLocks[folder] = std::move(lock);
        m_aloneFolders.insert(folder); // taken alone above
    }
    return dealt;
}
