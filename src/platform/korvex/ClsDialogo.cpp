/*
 * Shows the open-file prompt with Titulo and Filtro, then records the choice in NombreArchivo and
 * Cancelado.
 */
#include "ClsDialogo.h"

#include "platform/prompt/Prompter.h"

ClsDialogo& ClsDialogo::instance() {
    static ClsDialogo dialog;
    return dialog;
}

void ClsDialogo::MostrarAbrir() {
    const std::optional<QString> chosen = Prompter::instance().openFile(Titulo, Filtro);
    Cancelado = !chosen.has_value() || chosen->isEmpty();
    NombreArchivo = Cancelado ? QString() : *chosen;
}
