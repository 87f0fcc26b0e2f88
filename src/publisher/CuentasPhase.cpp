#include "CuentasPhase.h"

#include "RowValues.h"
#include "UploadRun.h"
#include "VRLImgWeb.h"
#include "VRLMySQLImagenes.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "core/ConfigStore.h"
#include "core/FileUtilities.h"
#include "core/StartupSettings.h"
#include "core/TratamientoErrores.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QFile>

namespace {

/// The step as the operator knows it: its failures and a cancel that ends it name it so.
const QString Logo = QStringLiteral("logo de la tienda");

const QString TmpKey = QStringLiteral("DIR_WEB_IMG_TMP");

/// The logo's remote folder, worked out once for the run and handed to the upload. DIR_WEB_IMG_TMP is
/// written for whoever reads it, never read back: another publication may rewrite it at any moment.
struct LogoFolder {
    QString remote; ///< where the logo goes
    QString stored; ///< the value DIR_WEB_IMG_TMP is to hold; empty when this run does not write it
    bool written = true;

    /// Writes the key (again) when its last write failed; true once it holds the run's value.
    bool write() {
        if (!written)
            written = GrabaCfg(TmpKey, Variant(stored));
        return written;
    }
};

LogoFolder logoFolder(const QString& configured) {
    LogoFolder f;
    QString dir = configured;
    QString publication;
    if (!dir.isEmpty()) {
        if (!dir.endsWith(u'/'))
            dir += u'/';
        f.stored = dir + QStringLiteral("logos");
        f.written = false;
        f.write();
        publication = f.stored;
    } else {
        // Without a configured folder the stored one stays, read once.
        publication = Cfg(TmpKey);
    }
    f.remote = remoteImageFolder(publication, dir, BuiltInImagesFolder);
    return f;
}

/// The box's sentence for a logo the FTP server did not get, in the operator's words. The job has written what the
/// server or the network said, file by file, to KXERR.LOG.
QString logoNotSent(const QString& name, const QString& host, const ImageUploadResult& sent) {
    QString why;
    if (sent.end != ImageUploadEnd::JobRan)
        why = QStringLiteral("no se encontro la imagen a subir");
    else if (sent.job.unanswered && sent.job.tooSlow)
        why = QStringLiteral("el servidor recibe los archivos mas despacio que lo minimo admitido");
    else if (sent.job.unanswered)
        why = QStringLiteral("el servidor no respondio a tiempo");
    else if (!sent.job.connected)
        why = QStringLiteral("no se pudo conectar con el servidor o entrar en la carpeta de destino");
    else
        why = QStringLiteral("el servidor no recibio el archivo completo");
    return QStringLiteral("No se pudo subir el logo ") + name + QStringLiteral(" de la tienda al servidor FTP ") +
           vb::trim(host) + QStringLiteral(": ") + why;
}

/// Copies the logo to its dated name and uploads that copy; a failure raises for the run's error box.
/// The logo is not sent while DIR_WEB_IMG_TMP does not name the folder it goes to, nor without an FTP server.
/// Returns why it did not reach the web when the operator went on without it; empty when it did.
QString publishLogo(UploadRun& run, const CatalogueUploadSettings& settings, const QString& name, LogoFolder& remote,
                    bool& handedOver) {
    const QString unsent = QStringLiteral("No se subio el logo ") + name + QStringLiteral(" de la tienda");
    if (!settings.ftp.configured())
        return unsent + QStringLiteral(": ") + NoFtpServer + u'.';
    const QString folder = carpetaImagenesWeb(settings.imageFolder);
    const QString source = folder + QStringLiteral("thumbs3/logo.bmp");
    const QString copy = folder + QStringLiteral("thumbs3/") + name;
    // The failure the operator went on past, as the box told it.
    QString failed;
    const auto told = [&failed](const QString& text) {
        failed = text;
        return text;
    };
    run.step(
        [&] {
            // A copy of the same name among the larger thumbnails would be an old one.
            const QString old = folder + QStringLiteral("thumbs4/") + name;
            if (QFile::exists(old) && !QFile::remove(old))
                throw RuntimeError(errnum::PermissionDenied, told(QStringLiteral("No se pudo borrar ") + old));
            if (!CopiaArchivo(source, copy))
                throw RuntimeError(errnum::PermissionDenied,
                                   told(QStringLiteral("No se pudo copiar el logo en ") + copy));
        },
        Logo);
    if (!ExisteArchivo(copy))
        return unsent + QStringLiteral(": ") + failed + u'.';
    const StepResult upload = run.step(
        [&] {
            if (!remote.write())
                throw RuntimeError(errnum::PermissionDenied,
                                   told(QStringLiteral("No se pudo grabar ") + TmpKey + QStringLiteral(" = ") +
                                        vb::trim(remote.stored) + QStringLiteral(": no se sube el logo ") + name));
            handedOver = true;
            const ImageUploadResult sent = SubirImagenesCatalogo({name}, settings.imageFolder, remote.remote,
                                                                 settings.ftp, settings.shop.erpImageFolder);
            // "Cancelar" pressed while the logo was prepared or on its way ends the run; nothing more is asked.
            if (sent.end == ImageUploadEnd::Cancelled || WorkGuard::stopRequested())
                throw UploadRunEnded{UploadOutcome::Cancelled, Logo};
            if (!sent.ok())
                throw RuntimeError(errnum::FileNotFound, told(logoNotSent(name, settings.ftp.host(), sent)));
        },
        Logo);
    if (upload != StepResult::Skipped)
        return QString();
    return (failed.isEmpty() ? unsent : failed) + u'.';
}

} // namespace

QString CuentasPhase::logoName(const QString& accountCode, QDate day) {
    if (accountCode.contains(u'/') || accountCode.contains(u'\\') || accountCode.contains(QStringLiteral("..")))
        return QString();
    return accountCode + QString::number(day.day()) + QString::number(day.month()) + QString::number(day.year()) +
           QStringLiteral(".bmp");
}

QString CuentasPhase::address(const QString& street, const QString& number, const QString& town,
                              const QString& postcode) {
    QString text = street + u' ' + number + town;
    if (!vb::trim(postcode).isEmpty())
        text += QStringLiteral(" (") + postcode + u')';
    return text;
}

PhaseEnd CuentasPhase::run(UploadRun& run) {
    const ShopSettings& shop = m_settings.shop;
    run.finalPrices = shop.finalPrices;
    run.accountCode = vb::trim(m_settings.accountCode);
    run.logoName.clear();
    m_logoHandedOver = false;
    m_logoNotSent.clear();

    LogoFolder remote = logoFolder(m_settings.remoteImageFolder);

    if (ExisteArchivo(carpetaImagenesWeb(m_settings.imageFolder) + QStringLiteral("thumbs3/logo.bmp"))) {
        run.logoName = logoName(run.accountCode, FechaServidor().date());
        if (run.logoName.isEmpty())
            logSkippedStep(QStringLiteral("EnviarCatalogoWeb"), QStringLiteral("FTP_CODIGOCTA"),
                           ErrorInfo{errnum::InvalidProcedureCall,
                                     QStringLiteral("El codigo de cuenta no sirve de nombre del logo"),
                                     {}});
        else
            m_logoNotSent = publishLogo(run, m_settings, run.logoName, remote, m_logoHandedOver);
    }

    WebTableWriter table(
        run,
        QStringLiteral("INSERT INTO cuentas (idcliente,nombre, telefono, email,whatsapp,direccion,logo )  VALUES "));
    if (table.begin({QStringLiteral("delete FROM cuentas where idcliente=") + webText(Variant(run.accountCode))}) ==
        StepResult::Skipped)
        return PhaseEnd::Continue;
    const QString what = QStringLiteral("cuentas ") + run.accountCode;
    run.step(
        [&] {
            RowValues values;
            values.text(run.accountCode)
                .text(shop.name)
                .text(shop.phone)
                .text(shop.email)
                .text(shop.phone)
                .text(address(shop.street, shop.number, shop.town, shop.postcode))
                .text(run.logoName);
            table.add(values.finish(), what);
        },
        what);
    table.commit();
    return PhaseEnd::Continue;
}
