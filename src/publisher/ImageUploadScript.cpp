/*
 * Builds a POSIX shell script that uploads the configured image folder and its thumbs4 subfolder
 * with curl, and writes it into the program folder. imageUploadScript puts a generated head in
 * front of a fixed body. The head has comment lines showing the values, then the variable
 * assignments the body reads. generarScriptImagenes gathers those values from the configuration
 * and the settings, checks the account and then the host, and writes the file through QSaveFile
 * with owner-only permissions. Values shown in comment lines go through commentValue; values
 * assigned go through shellQuoted, and the FTP login is also put into curl's config syntax so curl
 * can read it from its standard input.
 */
#include "publisher/ImageUploadScript.h"

#include "core/ConfigStore.h"
#include "core/StartupSettings.h"
#include "platform/prompt/Prompter.h"
#include "platform/scheduler/ScheduledRunLine.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"
#include "publisher/MakerImageServer.h"
#include "publisher/RutaAbsoluta.h"
#include "transfer/cFTP.h"

#include <QSaveFile>
#include <QStringList>
#include <sys/stat.h>

namespace {

// A value shown in a comment line stays on that line.
QString commentValue(const QString& text) {
    // Works on a copy. Each control character and each Unicode line or paragraph separator becomes
    // '?', so "a\nb" becomes "a?b". A raw newline would end the "#" line, and the shell would run
    // the rest as a command.
    QString shown = text;
    for (QChar& c : shown) {
        // Other_Control covers tab and carriage return as well as newline, so they are replaced
        // too.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'?';
    }
    return shown;
}

// curl's config syntax: a value between double quotes with "\" and '"' escaped.
QString curlConfigValue(const QString& text) {
    QString v = text;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'"', QStringLiteral("\\\""));
    return u'"' + v + u'"';
}

// clang-format off
const char* const ScriptBody = R"script(
# Pasa un texto a parte de una URL: cada byte que no sea letra, digito o
# ". _ ~ -" se escribe %XX, asi ningun nombre cambia la direccion.
codificar_url() {
    resto=$1
    salida=
    while [ -n "$resto" ]; do
        siguiente=${resto#?}
        c=${resto%"$siguiente"}
        resto=$siguiente
        case $c in
            [A-Za-z0-9._~-]) salida=$salida$c ;;
            *) salida=$salida$(printf '%%%02X' "'$c") ;;
        esac
    done
    printf '%s' "$salida"
}

es_imagen() {
    [ -f "$1" ] || return 1
    case $1 in
        *.[Jj][Pp][Gg] | *.[Jj][Pp][Ee][Gg] | *.[Pp][Nn][Gg] | *.[Ww][Ee][Bb][Pp] | *.[Bb][Mm][Pp]) return 0 ;;
    esac
    return 1
}

subir_carpeta() {
    origen=$1
    destino=$2
    etiqueta=$3

    total=0
    omitidos=0
    for archivo in "$origen"/*; do
        es_imagen "$archivo" || continue
        case ${archivo##*/} in
            [Tt][Mm][Pp]_*) omitidos=$((omitidos + 1)) ;;
            *) total=$((total + 1)) ;;
        esac
    done

    printf '%s\n' "--- Subiendo $etiqueta ---"
    printf '%s\n' "Archivos a subir: $total (omitidos TMP_: $omitidos)"

    if [ "$total" -eq 0 ]; then
        echo "No hay archivos para subir en esta carpeta."
        return 0
    fi

    subidos=0
    errores=0
    actual=0

    for archivo in "$origen"/*; do
        es_imagen "$archivo" || continue
        nombre=${archivo##*/}
        case $nombre in
            [Tt][Mm][Pp]_*) continue ;; # se omite, ya se conto arriba
        esac
        actual=$((actual + 1))
        printf '%s\n' "Subiendo $actual de $total: $nombre"
        if printf '%s\n' "$FTP_LOGIN" | curl -s -S --ftp-create-dirs -K - -T "$archivo" \
            "ftp://$FTP_HOST:$FTP_PUERTO/$destino/$(codificar_url "$nombre")"; then
            subidos=$((subidos + 1))
        else
            printf '%s\n' "    ERROR subiendo $nombre"
            errores=$((errores + 1))
        fi
    done

    printf '%s\n' "Subidos correctamente: $subidos | Con error: $errores"
    return 0
}

if [ -n "$1" ]; then CARPETA_ORIGEN=$1; fi
if [ -n "$2" ]; then IDCLIENTE=$2; fi
if [ -n "$3" ]; then IDBASE=$3; fi

case $CARPETA_ORIGEN in
    ?*/) CARPETA_ORIGEN=${CARPETA_ORIGEN%/} ;;
esac
CARPETA_THUMBS=$CARPETA_ORIGEN/thumbs4

if [ ! -d "$CARPETA_ORIGEN" ]; then
    printf '%s\n' "No se encontro la carpeta: $CARPETA_ORIGEN"
    exit 1
fi

if ! command -v curl >/dev/null 2>&1; then
    echo "No se encontro curl en este equipo."
    echo "Instalelo con el gestor de paquetes del sistema (por ejemplo: apt install curl)."
    exit 1
fi

FTP_CARPETA_BASE=Clientes/$(codificar_url "$IDCLIENTE")/$(codificar_url "$IDBASE")

echo "==============================================="
echo "Subida de imagenes de articulos"
printf '%s\n' "Cliente: $IDCLIENTE"
printf '%s\n' "Base   : $IDBASE"
printf '%s\n' "Origen : $CARPETA_ORIGEN"
printf '%s\n' "Destino: ftp://$FTP_HOST:$FTP_PUERTO/Clientes/$IDCLIENTE/$IDBASE/"
echo "==============================================="
echo

subir_carpeta "$CARPETA_ORIGEN" "$FTP_CARPETA_BASE/imagenes" "originales"
echo

if [ -d "$CARPETA_THUMBS" ]; then
    subir_carpeta "$CARPETA_THUMBS" "$FTP_CARPETA_BASE/thumbs4" "miniaturas (thumbs4)"
else
    printf '%s\n' "No se encontro la carpeta de miniaturas: $CARPETA_THUMBS"
    echo "Se omite la subida de thumbs4."
fi

echo
exit 0
)script";
// clang-format on

} // namespace

QString imageUploadScript(const ImageUploadScriptValues& v) {
    QString folder = v.folder;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // The head's assignments come before the body, which reads CARPETA_ORIGEN, IDCLIENTE, IDBASE,
    // FTP_HOST, FTP_PUERTO and FTP_LOGIN. The script's positional arguments override only the
    // first three. FTP_LOGIN holds one config line, user = "name:pass", which the body pipes into
    // curl -K -.
    const QStringList head{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Sube al FTP de Korvex las imagenes de una carpeta local que esten"),
        QStringLiteral("# nombradas por codigo de articulo (ej: 526.jpg), a la carpeta"),
        QStringLiteral("# Clientes/IDCLIENTE/IDBASE/imagenes. Tambien sube la subcarpeta"),
        QStringLiteral("# \"thumbs4\" (miniaturas, mismo nombre de archivo que el original) a"),
        QStringLiteral("# Clientes/IDCLIENTE/IDBASE/thumbs4. Ignora cualquier archivo cuyo"),
        QStringLiteral("# nombre empiece con \"TMP_\" (fotos temporales sin relacionar a un"),
        QStringLiteral("# articulo)."),
        QStringLiteral("#"),
        QStringLiteral("# Usa curl (en Debian/Ubuntu: apt install curl), que trabaja en modo"),
        QStringLiteral("# pasivo y funciona detras de la mayoria de los routers/firewalls sin"),
        QStringLiteral("# configurar nada. El usuario y la clave le llegan por su entrada"),
        QStringLiteral("# estandar, nunca en la linea de comandos."),
        QStringLiteral("#"),
        QStringLiteral("# ATENCION: este archivo tiene credenciales de FTP en texto plano."),
        QStringLiteral("# No lo compartas fuera del equipo ni lo subas a repos publicos."),
        QStringLiteral("#"),
        QStringLiteral("# Generado automaticamente desde ") + commentValue(v.executableName) + QStringLiteral(" el ") +
            v.serverDate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", con los valores"),
        QStringLiteral("# configurados en ese momento:"),
        QStringLiteral("#   Carpeta:   ") + commentValue(folder) + QStringLiteral("/  (y su subcarpeta thumbs4/)"),
        QStringLiteral("#   IDCLIENTE: ") + commentValue(v.accountCode),
        QStringLiteral("#   IDBASE:    ") + commentValue(v.baseId),
        QStringLiteral("#"),
        QStringLiteral("# Si alguna vez queres usarlo para otro cliente o carpeta, le podes"),
        QStringLiteral("# pasar los parametros y pisan estos valores:"),
        QStringLiteral("#   sh ") + ImageUploadScriptName +
            QStringLiteral(" \"/ruta/a/carpeta/imagenes\" IDCLIENTE IDBASE"),
        QString(),
        // Byte by byte, whatever the shell and the user's locale.
        QStringLiteral("LC_ALL=C"),
        QString(),
        QStringLiteral("CARPETA_ORIGEN=") + shellQuoted(folder),
        QStringLiteral("IDCLIENTE=") + shellQuoted(v.accountCode),
        QStringLiteral("IDBASE=") + shellQuoted(v.baseId),
        QString(),
        QStringLiteral("FTP_HOST=") + shellQuoted(v.host),
        QStringLiteral("FTP_PUERTO=") + QString::number(v.port),
        QStringLiteral("FTP_LOGIN=") +
            shellQuoted(QStringLiteral("user = ") + curlConfigValue(v.user + u':' + v.password)),
    };
    // Lines end in LF only. The raw body starts with its own newline, so a blank line separates
    // the head from the body.
    return head.join(u'\n') + u'\n' + QString::fromUtf8(ScriptBody);
}

// Returns an empty string for every case where no file was written. Each early exit shows its own
// message box first.
QString generarScriptImagenes() {
    const QString aviso = QStringLiteral("Aviso");
    const MakerImageAccount account = MakerImageAccount::fromConfiguration();
    // The account is checked before the server, so missing account data is reported even when the
    // host is also missing.
    if (!account.complete()) {
        msgBox(QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de generar el script."), mb::Exclamation,
               aviso);
        return QString();
    }
    const MakerImageServer server = MakerImageServer::fromSettings();
    if (server.host.isEmpty()) {
        msgBox(MakerImageServer::missingHostMessage(), mb::Exclamation, aviso);
        return QString();
    }
    ImageUploadScriptValues values;
    values.executableName = paths::executableName();
    // The date in the script's comment is the ERP server's date, not the local clock.
    values.serverDate = FechaServidor().date();
    // The folder is the trimmed SHOPCART_CARPETAIMG setting after RutaAbsoluta; the same setting
    // feeds the program's own publication.
    values.folder = RutaAbsoluta(vb::trim(Cfg(QStringLiteral("SHOPCART_CARPETAIMG"))));
    values.accountCode = account.accountCode;
    values.baseId = account.baseId;
    values.host = server.host;
    // The port comes from cFTP's default, not from the struct's initial 21.
    values.port = cFTP::defaultPort();
    values.user = server.user;
    values.password = server.password;

    // A fixed name in the program folder, so each run replaces the script an earlier run wrote.
    const QString path = paths::programFolderWithSlash() + ImageUploadScriptName;
    // UTF-8 on disk; the script's LC_ALL=C then treats each byte of a multi-byte name on its own.
    const QByteArray text = imageUploadScript(values).toUtf8();
    // QSaveFile writes to a temporary file and renames it on commit, so an earlier script stays in
    // place until the new one is complete.
    QSaveFile file(path);
    // Private from the start: the script holds the FTP login.
    const bool written = file.open(QIODevice::WriteOnly) && fchmod(file.handle(), S_IRWXU) == 0 &&
                         file.write(text) == text.size() && file.commit();
    // The && chain stops at the first step that fails: a failed open skips the chmod, the write
    // and the commit.
    if (!written) {
        const QString why = file.errorString();
        // Discards the temporary file, so a partly written script never takes the final name.
        file.cancelWriting();
        msgBox(QStringLiteral("No se pudo escribir el script ") + path + QStringLiteral(": ") + why, mb::Critical,
               QStringLiteral("Generar Script"));
        return QString();
    }
    msgBox(QStringLiteral("Script generado correctamente:\r\n") + path, mb::Information,
           QStringLiteral("Generar Script"));
    // The path returned is the one shown in the success box.
    return path;
}
