#include "FtpJobNotice.h"

#include "core/NotificationWindow.h"
#include "platform/util/WorkGuard.h"

namespace {

const QString Subiendo = QStringLiteral("||FTP Subiendo||");
const QString Descargando = QStringLiteral("||FTP Descargando||");

// The notification's place and look, the same for every step of a job.
void showNotification() {
    NotificationWindow::instance().showNotification(0, 220, 5, 6375, 2190);
}

} // namespace

FtpJobNotice::FtpJobNotice() : m_turns(NotificationWindow::instance().showingInterval()) {}

void FtpJobNotice::put(const QString& caption, const QString& titulo, const QString& info) {
    NotificationWindow& n = NotificationWindow::instance();
    n.setCaption(caption);
    n.setTitle(titulo);
    n.setInfo(info);
}

void FtpJobNotice::starts(const QString& titulo, const QString& name, bool last, bool named) {
    m_shown = false;
    if (!named || !m_turns.due(last))
        return;
    put(Subiendo, titulo, QStringLiteral("Subiendo ") + name);
    showNotification();
    m_shown = true;
    WorkGuard::processEvents();
}

void FtpJobNotice::ends() {
    if (m_shown)
        WorkGuard::processEvents();
}

void FtpJobNotice::failure(const QString& titulo, const QString& name, bool show) {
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

void FtpJobNotice::show() {
    showNotification();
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
    NotificationWindow::instance().showNotification(1, 220, 5, 6375, 2190);
}
