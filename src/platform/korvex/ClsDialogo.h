#pragma once

#include <QString>

/// The suite's file-open dialog, shown through the prompt layer.
class ClsDialogo {
public:
    /// The process-wide instance, made on first use. Owners that keep their own may construct one.
    static ClsDialogo& instance();

    QString Titulo;
    /// "Description|pattern" pairs, as the program writes them.
    QString Filtro;
    /// The chosen file after MostrarAbrir; empty when cancelled.
    QString NombreArchivo;
    bool Cancelado = false;

    void MostrarAbrir();
};
