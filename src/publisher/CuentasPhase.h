#pragma once

#include "publisher/CatalogueUploadSettings.h"
#include "publisher/UploadPhase.h"

#include <QDate>
#include <QString>

/// Sends the shop's account (the web table cuentas: the account code with the company's name, telephone,
/// e-mail, address and logo) and uploads the shop's logo. Keeps the account code, the final-prices flag
/// and the logo's name for the rest of the catalogue run, and writes the publication's logo folder
/// (DIR_WEB_IMG_TMP).
///
/// The account code, the remote image folder, the local image folder, the FTP account, the shop's row and the
/// final-prices flag are those the phase was made with; it reads none of them from the stored settings. The logo
/// is "thumbs3/logo.bmp" under the local image folder; it goes up as a dated copy beside it, into the folder the
/// phase worked out (the key is written for others, never read back). A copy or upload that fails, or a logo folder the
/// key could not be given, goes to the run's error box. Without an FTP server (SHOPCART_SERVER empty) the logo is not
/// tried.
class CuentasPhase : public UploadPhase {
public:
    explicit CuentasPhase(CatalogueUploadSettings settings = {}) : m_settings(std::move(settings)) {}
    PhaseEnd run(UploadRun& run) override;

    /// The last run handed the logo to its upload, which works in the image folder's thumbnails ("thumbs3").
    bool logoHandedOver() const { return m_logoHandedOver; }
    /// The last run had a logo to send that did not reach the web (the operator went on past its failure, or no
    /// FTP server is configured): why, in the operator's words; empty when it went or there was none.
    const QString& logoNotSent() const { return m_logoNotSent; }

    /// The dated logo name: the account code and the day, month and year without leading zeros
    /// ("DEMO01" on 8 December 2026 gives "DEMO018122026.bmp"). Empty for a code that could name a path
    /// ("/", "\" or "..").
    static QString logoName(const QString& accountCode, QDate day);
    /// The address column: street, a blank, number and town joined, and " (" postcode ")" when there is one.
    static QString address(const QString& street, const QString& number, const QString& town, const QString& postcode);

private:
    CatalogueUploadSettings m_settings;
    bool m_logoHandedOver = false;
    QString m_logoNotSent;
};
