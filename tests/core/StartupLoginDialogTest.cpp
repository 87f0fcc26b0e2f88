// Start-up's login attempts in the real connection and login dialog, offscreen.
#include "StartupFixture.h"

#include "UserInput.h"
#include "core/VerificaConexion.h"
#include "core/ui/Lbf_CtrlDisplay.h"
#include "core/ui/frmAcceso.h"

#include <QApplication>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using StartupLoginDialogTest = StartupTest;

/// Acts on the dialog once it is on screen (its load lets events run first).
void whenShown(const std::function<void(frmAcceso&)>& act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* d = dynamic_cast<frmAccesoDialog*>(&AccessDialog::instance());
        if (!d || !d->form()->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(*d->form());
        if (d->form()->isVisible())
            d->form()->bcCancelar->click(); // never leave the test waiting
    });
    poll->start(10);
}

TEST_F(StartupLoginDialogTest, TheOperatorPutsTheRightPasswordInTheDialog) {
    installAccessDialog();
    const QString user = Vendedor;
    prompts().answer(mb::Ok);
    QString shownUser, shownDatabase;
    whenShown([&](frmAcceso& f) {
        shownUser = f.TxtUserId->text();
        shownDatabase = f.TxtDbName->text();
        f.TxtUserPassword->setText(VendedorPassword);
        f.bcAceptar->click();
    });
    VerificaConexion(false, QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=mal;").arg(server(), user),
                     QString(), 3);
    EXPECT_EQ(shownUser, user);
    EXPECT_EQ(shownDatabase, QStringLiteral("DEMO"));
    EXPECT_EQ(gUsuarioSistema, user);
    EXPECT_EQ(count(QStringLiteral("Control_Acceso"), QStringLiteral("WHERE Usuario = 'VENDEDOR'")), 1);
    EXPECT_EQ(count(QStringLiteral("V_MV_CPTEACCIONES")), 0);
}

// The start-up's banner ("Iniciando Aplicacion") is out of the way, hidden but kept, from the first "wrong
// password" box until the person is through the dialog; it does not stay mapped behind them.
TEST_F(StartupLoginDialogTest, TheStartupBannerStepsAsideWhileThePersonIsAsked) {
    installAccessDialog();
    installBusyBanner();
    const auto bannerState = [] {
        QStringList states;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Lbf_CtrlDisplay*>(w))
                states << (w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        return states.join(u',');
    };
    QStringList whileAsked;
    prompts().onPrompt = [&](const PromptRecord&) { whileAsked << QStringLiteral("box: ") + bannerState(); };
    prompts().answer(mb::Ok);
    whenShown([&](frmAcceso& f) {
        whileAsked << QStringLiteral("dialog: ") + bannerState();
        f.TxtUserPassword->setFocus();
        userinput::press(f.TxtUserPassword, Qt::Key_A, Qt::ControlModifier); // over what was given
        userinput::typeKeys(f.TxtUserPassword, VendedorPassword);
        userinput::click(f.bcAceptar);
    });
    VerificaConexion(false,
                     QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=mal;").arg(server(), Vendedor),
                     QString(), 3);
    EXPECT_EQ(whileAsked, (QStringList{QStringLiteral("box: hidden"), QStringLiteral("dialog: hidden")}));
    EXPECT_EQ(gUsuarioSistema, Vendedor);
    EXPECT_FALSE(bannerState().contains(QStringLiteral("shown"))) << "start-up closes its banner";
}

} // namespace
