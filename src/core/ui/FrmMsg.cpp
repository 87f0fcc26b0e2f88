/*
 * Builds the transfer progress window from twip geometry and routes each FrmMsgWindow call to the
 * default FrmMsg instance. Every call except hideWindow goes through form(), which loads a new
 * instance when none is loaded or the last was unloaded.
 */
#include "FrmMsg.h"

#include "AplicarEstilo.h"
#include "DefaultForm.h"
#include "WindowPlacement.h"
#include "platform/prompt_ui/WindowOwner.h"
#include "platform/util/Twips.h"

#include <QLabel>
#include <QProgressBar>

namespace {
FrmMsg& form() {
    return DefaultForm<FrmMsg>::get();
}
} // namespace

FrmMsg::FrmMsg(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FrmMsg"));
    setWindowTitle(QStringLiteral("Progreso"));
    // The size is fixed, so the three controls keep the twip layout given below.
    setFixedSize(twipsToPixels(6585), twipsToPixels(2100));
    lbllinea1 = new QLabel(QStringLiteral("..."), this);
    lbllinea1->setObjectName(QStringLiteral("lbllinea1"));
    lbllinea1->setGeometry(twipsRect(120, 120, 6375, 255));
    lbllinea1->setAlignment(Qt::AlignCenter);
    lblArchivo = new QLabel(QStringLiteral("..."), this);
    lblArchivo->setObjectName(QStringLiteral("lblArchivo"));
    lblArchivo->setGeometry(twipsRect(120, 480, 6375, 255));
    lblArchivo->setAlignment(Qt::AlignCenter);
    pbTotal = new QProgressBar(this);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    pbTotal->setGeometry(twipsRect(120, 1080, 6375, 735));
    pbTotal->setRange(0, 100);
    pbTotal->setValue(0);
    // Styled only after every child exists, so the styling reaches the labels and the bar.
    AplicarEstilo(this, true, -1);
    keepOnScreen(this);
}

void FrmMsgWindow::setLine1(const QString& text) {
    form().lbllinea1->setText(text);
}

void FrmMsgWindow::setFile(const QString& text) {
    form().lblArchivo->setText(text);
}

void FrmMsgWindow::setTotal(int value) {
    form().pbTotal->setValue(value);
}

void FrmMsgWindow::showWindow() {
    FrmMsg& f = form();
    // Each showing comes up over the window whose transfer it reports; once shown it stays where it is.
    if (!f.isVisible())
        centreOver(&f, ownerWindow(OwnerKind::AnyWindow, &f));
    f.show();
}

void FrmMsgWindow::hideWindow() {
    // Checks loaded() first, so hiding a window that is not loaded does not create one just to
    // hide it.
    if (DefaultForm<FrmMsg>::loaded())
        form().hide();
}

void FrmMsgWindow::refreshWindow() {
    // form() still loads a new instance when none is loaded, but only a visible window is
    // repainted.
    FrmMsg& f = form();
    if (f.isVisible())
        f.repaint();
}
