#pragma once

#include <QString>
#include <QStringList>
#include <optional>

/// One FTP job: what the job runner is to do, as the job string "KEY=value;…" gives it. Built from a
/// string by parse(), or filled directly by a caller whose values may hold ";" (a password, say).
struct FtpJob {
    QString download;   ///< DOWNLOAD: "SI" download, "NO" upload, "BORRAR" delete (letter case ignored)
    QString server;     ///< SERVER
    QString user;       ///< USUARIO
    QString password;   ///< PASSWORD
    QString port;       ///< PUERTO: blank is the FTP port
    QString archivo;    ///< ARCHIVO: "TODOS", "ComandosI.txt" (a list file) or one file name
    QString dirWeb;     ///< DIRWEB: the remote folder, made when missing; blank is "/"
    QString dirDestino; ///< DIRDESTINO: the local folder with its trailing separator, put before every name
    QString proxy;      ///< PROXY: kept by the client, no effect
    QString proxyPass;  ///< PROXYPASS: likewise
    /// The files of an upload given in memory, each relative to DIRDESTINO: when set, the job sends these and
    /// reads no list file (ARCHIVO then only names the job in its messages). Never set by parse(): the list file
    /// is the job string's own way.
    std::optional<QStringList> files = std::nullopt;

    /// Reads a job string. Pairs end at ";" (the last one may end the text instead) and split at their
    /// first "="; keys are whole words, their letter case and surrounding blanks ignored; values are
    /// taken exactly. An unknown key or a pair without "=" is passed over; a key given twice keeps its
    /// first value; a missing key is empty.
    static FtpJob parse(const QString& text);
};
