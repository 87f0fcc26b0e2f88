/*
 * Drives the shared notification window for one FTP job: put sets its caption, title and info
 * line, and the show calls display it. starts names a file at once when the throttle allows, or
 * else parks it in m_waiting and arms a single-shot timer whose timeout calls nameWaiting to name
 * it later. starts, ends, failure, pausing and close all drop any parked name, so a file's name is
 * never put once that file's step is over.
 */
#include "FtpJobNotice.h"

#include "core/NotificationWindow.h"
#include "platform/util/WorkGuard.h"

#include <QTimer>

namespace {

const QString Subiendo = QStringLiteral("||FTP Subiendo||");
const QString Descargando = QStringLiteral("||FTP Descargando||");

// The notification's place and look, the same for every step of a job.
void showNotification() {
    NotificationWindow::instance().showNotification(0, 220, 5, 6375, 2190);
}

} // namespace

// The throttle and the timer both take the window's showingInterval, so a parked name is tried
// again at the same pace the throttle works to.
FtpJobNotice::FtpJobNotice()
    : m_turns(NotificationWindow::instance().showingInterval()),
      m_interval(NotificationWindow::instance().showingInterval()), m_later(std::make_unique<QTimer>()) {
    m_later->setSingleShot(true);
    // The lambda captures this, but the timer is owned through m_later and destroyed with this
    // object, so it cannot fire into a destroyed notice.
    QObject::connect(m_later.get(), &QTimer::timeout, [this] { nameWaiting(); });
}

FtpJobNotice::~FtpJobNotice() = default;

void FtpJobNotice::put(const QString& caption, const QString& titulo, const QString& info) {
    NotificationWindow& n = NotificationWindow::instance();
    n.setCaption(caption);
    n.setTitle(titulo);
    n.setInfo(info);
}

void FtpJobNotice::starts(const QString& titulo, const QString& name, bool last, bool named) {
    // Each new file starts unshown and with no parked name, so ends and nameWaiting only act on
    // this file.
    m_shown = false;
    m_waiting.reset();
    if (!named)
        return;
    // The timer is started only when idle: a run of quick files keeps the one pending deadline
    // instead of pushing it back each time, and whichever file was parked last is the one named.
    if (!m_turns.due(last)) {
        m_waiting = Waiting{titulo, name};
        if (!m_later->isActive())
            m_later->start(m_interval);
        return;
    }
    put(Subiendo, titulo, QStringLiteral("Subiendo ") + name);
    showNotification();
    m_shown = true;
    // Lets the queued window events run so the new text is drawn before the upload goes on.
    WorkGuard::processEvents();
}

void FtpJobNotice::nameWaiting() {
    if (!m_waiting)
        return;
    // Still not due: the timer is armed for another interval and the parked name is kept.
    if (!m_turns.due()) {
        m_later->start(m_interval);
        return;
    }
    // Only the text is replaced here; unlike starts, there is no showNotification and no event
    // processing.
    put(Subiendo, m_waiting->titulo, QStringLiteral("Subiendo ") + m_waiting->name);
    m_waiting.reset();
}

void FtpJobNotice::ends() {
    m_waiting.reset();
    // Events are let run again only when this file's start or a failure of it was shown; an
    // unnamed file costs nothing here.
    if (m_shown)
        WorkGuard::processEvents();
}

void FtpJobNotice::failure(const QString& titulo, const QString& name, bool show) {
    m_waiting.reset();
    // The failure text is always put; the window is only brought up when the caller asks.
    put(Subiendo, titulo, QStringLiteral("** FALLO  ") + name);
    if (show)
        this->show();
}

void FtpJobNotice::retrying(const QString& titulo, const QString& name) {
    put(Subiendo, titulo, QStringLiteral("** REINTENTANDO  ") + name);
}

void FtpJobNotice::retried(const QString& titulo, const QString& name, bool done) {
    put(Subiendo, titulo, (done ? QStringLiteral("** OK  ") : QStringLiteral("** FALLO  ")) + name);
}

void FtpJobNotice::pausing(const QString& titulo, const QString& info) {
    m_waiting.reset();
    put(Subiendo, titulo, info);
    show();
}

void FtpJobNotice::show() {
    showNotification();
    // Marks the file as shown, so the following ends lets the window's events run.
    m_shown = true;
}

void FtpJobNotice::single(bool download, const QString& name) {
    if (download)
        put(Descargando, QStringLiteral("Descargando Información"), QStringLiteral("Descargando ") + name);
    else
        put(Subiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + name);
    showNotification();
}

void FtpJobNotice::close() {
    m_waiting.reset();
    // Stopping the timer keeps a parked name from being put after the job is over.
    m_later->stop();
    NotificationWindow::instance().showNotification(1, 220, 5, 6375, 2190);
}
