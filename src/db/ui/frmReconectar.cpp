/*
 * Builds the reconnect dialog and the adapter that the reconnect loop talks to. The dialog's
 * buttons only set its Cancelar or Reintentar flag, and the loop polls these through the adapter.
 * The adapter makes the dialog on the first call to form(), and its query methods read false while
 * no dialog exists. unloadWindow drops the dialog, so the next call builds and loads a fresh one.
 */
#include "frmReconectar.h"

#include "db/WindowStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Intentando reconectar con el servidor\u2026");
}

frmReconectar::frmReconectar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReconectar"));
    setWindowTitle(kCaption);
    // Non-modal, so show() returns and the reconnect loop keeps running while the window is up.
    setModal(false);

    lblMensaje = new QLabel(kCaption, this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setWordWrap(true);
    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    prgIntentos->setRange(0, 100);
    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdReintentar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMensaje);
    layout->addWidget(prgIntentos);
    layout->addLayout(buttons);
    resize(420, 130);

    // The buttons only set flags; nothing here clears Reintentar, which the loop resets through
    // setRetryRequested.
    connect(CmdReintentar, &QPushButton::clicked, this, [this] { Reintentar = true; });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Cancelar = true; });
    load();
}

void frmReconectar::load() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Uses the 420x130 size set just before: a 1920x1080 screen puts the window at (750, 475).
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }
    // Only Cancelar is reset on load; Reintentar keeps its value.
    Cancelar = false;
    prgIntentos->setValue(0);
    applyWindowStyle(this);
}

frmReconectarWindow::frmReconectarWindow() = default;

frmReconectarWindow::~frmReconectarWindow() {
    // Deletes the dialog at once if the adapter still holds it.
    delete m_form;
}

frmReconectar* frmReconectarWindow::form() {
    if (!m_form)
        m_form = new frmReconectar;
    return m_form;
}

bool frmReconectarWindow::closeRequested() const {
    // Reading never creates the dialog, unlike the setters, which go through form().
    return m_form && m_form->Cancelar;
}
void frmReconectarWindow::setCloseRequested(bool on) {
    form()->Cancelar = on;
}
bool frmReconectarWindow::retryRequested() const {
    return m_form && m_form->Reintentar;
}
void frmReconectarWindow::setRetryRequested(bool on) {
    form()->Reintentar = on;
}
void frmReconectarWindow::setMessage(const QString& text) {
    form()->lblMensaje->setText(text);
}
void frmReconectarWindow::setProgress(int percent) {
    form()->prgIntentos->setValue(percent);
}
void frmReconectarWindow::setRetryEnabled(bool on) {
    form()->CmdReintentar->setEnabled(on);
}

void frmReconectarWindow::showWindow() {
    frmReconectar* f = form();
    // The dialog is repainted before and after show(), and the call does not wait for the
    // operator.
    f->update();
    f->show();
    f->update();
}

void frmReconectarWindow::unloadWindow() {
    if (m_form) {
        m_form->hide();
        // deleteLater leaves destruction to the event loop, and clearing m_form makes the next
        // form() call build a new dialog.
        m_form->deleteLater();
        m_form = nullptr;
    }
}
