// The scheduled task frame and the image buttons of the publication window.
#include "FrmSubirWeb.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publication/ScheduledTaskRegistration.h"
#include "publication/WindowSteps.h"
#include "publisher/ImageUploadScript.h"
#include "publisher/MakerImagePublication.h"
#include "publisher/MakerImageServer.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// Each of the four buttons runs its click method through handler, under the name passed along with
// it.
void FrmSubirWeb::connectTaskAndImageHandlers() {
    connect(cmdCrearTarea, &QPushButton::clicked, this,
            [this] { handler("cmdCrearTarea_Click", [this] { cmdCrearTarea_Click(); }); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { handler("Aceptar", [this] { CmdAceptar_Click(); }); });
    connect(cmdPublicarImagenes, &QPushButton::clicked, this,
            [this] { handler("cmdPublicarImagenes_Click", [this] { cmdPublicarImagenes_Click(); }); });
    connect(cmdGenerarScriptImagenes, &QPushButton::clicked, this,
            [this] { handler("cmdGenerarScriptImagenes_Click", [this] { cmdGenerarScriptImagenes_Click(); }); });
}

// Shows the task frame, refreshes the minimum size, then widens the window to TaskFrameWidth at
// its current height. It also fills the task name with "CATALOGO", which the person can still
// change before "Aceptar".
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
    // An empty scheduledExecutable makes the task run this very program, by the path it was
    // started from.
    request.executable = scheduledExecutable.isEmpty() ? QCoreApplication::applicationFilePath() : scheduledExecutable;
    request.crontab = crontabProgram;
    const ScheduledTaskOutcome outcome = registrarTareaProgramada(request);
    // The box always shows the outcome's message; it adds the exclamation icon only when the
    // registration failed.
    msgBox(outcome.message, outcome.ok ? mb::OkOnly : mb::OkOnly | mb::Exclamation);
}

// Returns true, after telling the person, when a field shows a value whose stored counterpart is
// empty. Example: no stored account code and "CAT_CodigoOrvo" showing "123" gives "'Codigo Orvo'
// (123)" with the singular text. Two such fields are joined with " e " and take the plural text.
bool FrmSubirWeb::identityShownButNotSaved() {
    // The images go to the folder the stored account code and base Id name, where the rest of the suite
    // looks for them: a value the tab shows but that is not stored (the Id Base it derived) is not used.
    const MakerImageAccount stored = MakerImageAccount::fromConfiguration();
    QStringList unsaved;
    const auto check = [&](const QString& storedValue, const char* key, const char* name) {
        const QString shown = vb::trim(campoTexto(QLatin1String(key)));
        // A stored value is never compared with what the field shows: only "stored empty, shown
        // filled" counts.
        if (storedValue.isEmpty() && !shown.isEmpty())
            unsaved << u'\'' + QLatin1String(name) + QStringLiteral("' (") + shown + u')';
    };
    check(stored.accountCode, "CAT_CodigoOrvo", "Codigo Orvo");
    check(stored.baseId, "IDBASE", "Id Base");
    if (unsaved.isEmpty())
        return false;
    msgBox(unsaved.join(QStringLiteral(" e ")) +
               (unsaved.size() == 1 ? QStringLiteral(" se muestra en Configurar pero no esta grabado.")
                                    : QStringLiteral(" se muestran en Configurar pero no estan grabados.")) +
               QStringLiteral(" Pulse \"Grabar\" en \"Configurar Catalogo web\" antes de continuar."),
           mb::Exclamation, QStringLiteral("Aviso"));
    return true;
}

void FrmSubirWeb::cmdPublicarImagenes_Click() {
    const WorkGuard work;
    if (!work)
        return;
    // An unset catalogue counts as 0 and skips the check. The optional goes on unchanged to the
    // publication.
    if (modeFlags().catalogue.value_or(0) != 0 && identityShownButNotSaved())
        return;
    publicarImagenesFabricante(modeFlags().catalogue);
}

void FrmSubirWeb::cmdGenerarScriptImagenes_Click() {
    // This check runs whatever the catalogue flag says.
    if (identityShownButNotSaved())
        return;
    generarScriptImagenes();
}
