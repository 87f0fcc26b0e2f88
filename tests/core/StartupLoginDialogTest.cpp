// Start-up's login attempts in the real connection and login dialog, offscreen.
#include "StartupFixture.h"

#include "core/VerificaConexion.h"
#include "core/ui/frmAcceso.h"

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

} // namespace
