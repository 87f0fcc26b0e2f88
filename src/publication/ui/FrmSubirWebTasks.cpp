// The scheduled task frame and the image buttons of the publication window.
#include "FrmSubirWeb.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/WorkGuard.h"
#include "publication/ScheduledTaskRegistration.h"
#include "publication/WindowSteps.h"
#include "publisher/ImageUploadScript.h"
#include "publisher/MakerImagePublication.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

void FrmSubirWeb::connectTaskAndImageHandlers() {
    connect(cmdCrearTarea, &QPushButton::clicked, this,
            [this] { handler("cmdCrearTarea_Click", [this] { cmdCrearTarea_Click(); }); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { handler("Aceptar", [this] { CmdAceptar_Click(); }); });
    connect(cmdPublicarImagenes, &QPushButton::clicked, this,
            [this] { handler("cmdPublicarImagenes_Click", [this] { cmdPublicarImagenes_Click(); }); });
    connect(cmdGenerarScriptImagenes, &QPushButton::clicked, this,
            [this] { handler("cmdGenerarScriptImagenes_Click", [this] { cmdGenerarScriptImagenes_Click(); }); });
}

void FrmSubirWeb::cmdCrearTarea_Click() {
    frmTareaProgramada->show();
    updateMinimumSize();
    resize(TaskFrameWidth, height());
    setCampo(QStringLiteral("Nombre"), QStringLiteral("CATALOGO"));
}

void FrmSubirWeb::CmdAceptar_Click() {
    // crontab runs while events go on: a second click meanwhile is refused.
    const WorkGuard work;
    if (!work)
        return;
    ScheduledTaskRequest request;
    request.nombre = campoTexto(QStringLiteral("Nombre"));
    request.parametros = campoTexto(QStringLiteral("Parametros"));
    request.executable = scheduledExecutable.isEmpty() ? QCoreApplication::applicationFilePath() : scheduledExecutable;
    request.crontab = crontabProgram;
    const ScheduledTaskOutcome outcome = registrarTareaProgramada(request);
    msgBox(outcome.message, outcome.ok ? mb::OkOnly : mb::OkOnly | mb::Exclamation);
}

void FrmSubirWeb::cmdPublicarImagenes_Click() {
    const WorkGuard work;
    if (!work)
        return;
    publicarImagenesFabricante(modeFlags().catalogue);
}

void FrmSubirWeb::cmdGenerarScriptImagenes_Click() {
    generarScriptImagenes();
}
