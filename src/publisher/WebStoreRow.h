#pragma once

#include <QString>
#include <optional>

// The web shop's row among the ERP's points of sale: the row of V_TA_TPV whose PUERTO is 3306 holds
// the web shop's MySQL server and login. Every reader (start-up, the settings save, the publication and
// the upload) finds it with the same statement and takes its first row.

/// "SELECT * FROM V_TA_TPV WHERE LTRIM(PUERTO) = '3306' ORDER BY CODIGO ".
QString webStoreRowStatement();

/// The columns of the row the program uses, as text (a NULL column is empty), untrimmed.
struct WebStoreRow {
    QString Codigo;
    QString Server;
    QString Dbname;
    QString Usuario;
    QString Password; ///< the MySQL password: never logged or shown
    QString Puerto;
};

/// What the read found.
enum class WebStoreRead {
    Found,
    Missing, ///< the ERP holds no web shop row
    Failed,  ///< the read failed (its error box has been shown)
};

/// Reads the first row through gDB (forward-only, read-only). `row` is filled only when Found.
WebStoreRead readWebStoreRow(WebStoreRow& row);
