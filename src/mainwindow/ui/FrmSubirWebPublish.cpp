// The publication window's publishing side: the run behind "PUBLICAR" and the public link. Until the
// publication is built, "PUBLICAR" says so and an unattended run ends without publishing.

#include "FrmSubirWeb.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/RunMode.h"

void FrmSubirWeb::GeneraLink(bool) {
    // The public link is not made in this version: the link box keeps what it holds.
}

void FrmSubirWeb::CmdPublicar_Click() {
    const QString reason =
        QStringLiteral("La publicacion del catalogo todavia no esta construida en esta version: no se publico nada.");
    if (runmode::unattended())
        setRunOutcome(ExitStatus::EndedForReason, reason);
    else
        msgBox(reason, mb::Exclamation, QStringLiteral("Atencion"));
}
