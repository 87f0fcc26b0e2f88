/*
 * Keeps one run's knowledge of its FTP servers in sets and maps keyed by text joined with
 * newlines: the server key, then the user, then the folder or what was refused. Constructing one
 * makes it the innermost scope and remembers the previous one in m_outer; destroying it restores
 * that one, so current() is the innermost live scope as long as scopes end in reverse order of
 * creation. HoldClearing raises the held count of the scope in force when it is made, for its own
 * life.
 */
#include "FtpRunMemory.h"

#include <algorithm>

namespace {
// The innermost live scope, the top of the chain linked through m_outer; null when none lives.
FtpRunMemory* innermostScope = nullptr;

QString loginKey(const QString& host, int port, const QString& user) {
    // For example, serverKey(host, port), a newline, then the user: one login, one key.
    return FtpHostAddresses::serverKey(host, port) + u'\n' + user;
}
} // namespace

// The new scope takes over as innermost; the previous one is kept to be restored on destruction.
FtpRunMemory::FtpRunMemory() : m_outer(innermostScope) {
    innermostScope = this;
}

FtpRunMemory::~FtpRunMemory() {
    // Hands back to the outer scope; this is right only when this object was the innermost.
    innermostScope = m_outer;
}

FtpRunMemory* FtpRunMemory::current() {
    return innermostScope;
}

bool FtpRunMemory::unanswered(const QString& host, int port) const {
    return m_servers.count(FtpHostAddresses::serverKey(host, port)) > 0;
}

void FtpRunMemory::addUnanswered(const QString& host, int port) {
    m_servers.insert(FtpHostAddresses::serverKey(host, port));
}

bool FtpRunMemory::loginRefusedAfterPause(const QString& host, int port) const {
    return m_refusing.count(FtpHostAddresses::serverKey(host, port)) > 0;
}

// false removes the mark, so a later login that got through lets the pause apply again.
void FtpRunMemory::setLoginRefusedAfterPause(const QString& host, int port, bool refused) {
    if (refused)
        m_refusing.insert(FtpHostAddresses::serverKey(host, port));
    else
        m_refusing.erase(FtpHostAddresses::serverKey(host, port));
}

QString FtpRunMemory::switchedTo(const QString& host, int port) const {
    const auto found = m_switched.find(FtpHostAddresses::serverKey(host, port));
    return found == m_switched.end() ? QString() : found->second;
}

void FtpRunMemory::addSwitch(const QString& host, int port, const QString& other) {
    // A later switch for the same server replaces the earlier one; the other server is stored
    // trimmed.
    m_switched[FtpHostAddresses::serverKey(host, port)] = other.trimmed();
}

bool FtpRunMemory::refusedAfterPause(const QString& host, int port, const QString& user, const QString& what) const {
    return m_refusedAfterPause.count(loginKey(host, port, user) + u'\n' + what) > 0;
}

void FtpRunMemory::setRefusedAfterPause(const QString& host, int port, const QString& user, const QString& what,
                                        bool refused) {
    // `what` is appended to the login key the way a folder is for m_cleared, so each refused thing
    // of a login has its own entry.
    const QString key = loginKey(host, port, user) + u'\n' + what;
    if (refused)
        m_refusedAfterPause.insert(key);
    else
        m_refusedAfterPause.erase(key);
}

FtpLoginFacts FtpRunMemory::login(const QString& host, int port, const QString& user) const {
    const auto found = m_logins.find(loginKey(host, port, user));
    // A login the run knows nothing of yields default facts: uploads through hidden names, nothing
    // learned.
    return found == m_logins.end() ? FtpLoginFacts() : found->second;
}

void FtpRunMemory::learn(const QString& host, int port, const QString& user, const FtpLoginFacts& learned) {
    // operator[] creates default facts for a new login, and learn then only adds to them.
    m_logins[loginKey(host, port, user)].learn(learned);
}

bool FtpRunMemory::cleared(const QString& host, int port, const QString& user, const QString& folder) const {
    return m_cleared.count(loginKey(host, port, user) + u'\n' + folder) > 0;
}

void FtpRunMemory::addCleared(const QString& host, int port, const QString& user, const QString& folder) {
    m_cleared.insert(loginKey(host, port, user) + u'\n' + folder);
}

bool FtpRunMemory::unlistable(const QString& host, int port, const QString& user) const {
    return m_unlistable.count(loginKey(host, port, user)) > 0;
}

void FtpRunMemory::addUnlistable(const QString& host, int port, const QString& user) {
    m_unlistable.insert(loginKey(host, port, user));
}

void FtpRunMemory::queueClearing(const FtpJob& job, int port, const QString& folder) {
    const QString key = loginKey(job.server, port, job.user);
    auto found = m_queued.find(key);
    // The first folder queued for a login builds the job that clearingsLeft hands out: the login's
    // copy of `job`, set to send no files, whose remote folder is this first one.
    if (found == m_queued.end()) {
        Queued queued;
        queued.job = job;
        queued.job.download = QStringLiteral("NO");
        queued.job.archivo = QStringLiteral("ComandosI.txt");
        queued.job.files = QStringList();
        queued.job.dirWeb = folder;
        found = m_queued.emplace(key, std::move(queued)).first;
        // A key goes into the order once: a login queued again after takeQueued emptied it keeps
        // its first place.
        if (std::find(m_queueOrder.begin(), m_queueOrder.end(), key) == m_queueOrder.end())
            m_queueOrder.push_back(key);
    }
    // Folders stay unique per login, so a folder queued twice is cleared once.
    if (!found->second.folders.contains(folder))
        found->second.folders << folder;
}

QStringList FtpRunMemory::takeQueued(const QString& host, int port, const QString& user) {
    const auto found = m_queued.find(loginKey(host, port, user));
    if (found == m_queued.end())
        return {};
    // Erasing the entry hands the folders to one job only; the key stays in m_queueOrder, and
    // clearingsLeft skips it.
    QStringList queued = std::move(found->second.folders);
    m_queued.erase(found);
    return queued;
}

std::vector<FtpJob> FtpRunMemory::clearingsLeft() const {
    std::vector<FtpJob> jobs;
    // Walks logins in the order they were first queued, skipping those whose folders a job already
    // took.
    for (const QString& key : m_queueOrder) {
        const auto found = m_queued.find(key);
        if (found != m_queued.end())
            jobs.push_back(found->second.job);
    }
    return jobs;
}

// Binds to the scope in force now, or to none; the destructor lowers that same scope's count even
// if another became innermost meanwhile.
FtpRunMemory::HoldClearing::HoldClearing() : m_scope(innermostScope) {
    if (m_scope)
        ++m_scope->m_held;
}

FtpRunMemory::HoldClearing::~HoldClearing() {
    if (m_scope)
        --m_scope->m_held;
}
