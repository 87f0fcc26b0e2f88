#pragma once

#include "transfer/FtpTransferObserver.h"
#include "transfer/FtpWindow.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class ImageList;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class cFTP;

/// The interactive FTP client window: connect to a server, move through its folders, upload, download,
/// rename, delete and create, with active or passive connections and ASCII or binary transfers. The last
/// server, user and password that connected are remembered in the user's settings ("VARADCliente",
/// section "Settings"), the password encrypted.
///
/// While a server operation runs (a transfer lets the window repaint) the window's controls are disabled,
/// so no second operation starts on the same client, and the window does not close.
class frmMainFTP : public QWidget, private FtpTransferObserver {
    Q_OBJECT
public:
    explicit frmMainFTP(QWidget* parent = nullptr);
    ~frmMainFTP() override;

    void cmdConnect_Click();
    /// Follows a transfer on the progress bar.
    void mFTP_FileTransferProgress(int64_t lCurrentBytes, int64_t lTotalBytes);
    /// A key typed in the folder box: Enter (13) enters the folder typed.
    void TxtDir_KeyPress(int KeyAscii);

    /// True while a server operation runs.
    bool busy() const { return m_busy > 0; }
    /// True while the window's client holds a connection.
    bool connected() const;

    QLineEdit* txtServer;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QLineEdit* TxtProxy;
    QLineEdit* TxtProxyPass;
    QRadioButton* optPassive;
    QRadioButton* optActive;
    QRadioButton* optBin;
    QRadioButton* optAscii;
    QPushButton* cmdConnect;
    QPushButton* cmdDisconnect;
    QLineEdit* TxtDir;
    QTreeWidget* lv;
    ImageList* ImageList1;
    QProgressBar* pb;
    QPushButton* cmdUpload;
    QPushButton* cmdDownload;
    QPushButton* cmdRefresh;
    QPushButton* cmdDelete;
    QPushButton* cmdRename;
    QPushButton* cmdCreateDir;

    /// The settings file and section of the remembered connection.
    static constexpr const char* SettingsApplication = "VARADCliente";
    static constexpr const char* SettingsSection = "Settings";

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BusyScope;

    void FileTransferProgress(int64_t lCurrentBytes, int64_t lTotalBytes) override;

    void Form_Load();
    void Form_Unload();
    void cmdDisconnect_Click();
    void cmdRefresh_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdCreateDir_Click();
    void lv_DblClick();
    void optActive_Click();
    void optPassive_Click();
    void optAscii_Click();
    void optBin_Click();
    void ActualizaListaFTP();

    void build();
    /// The selected entry's text, or nullopt when nothing is selected.
    std::optional<QString> selectedName() const;
    /// True when the name is a folder of the last listing.
    bool isListedFolder(const QString& name);
    void setControlsEnabled(bool on);
    void loadSettings();
    void saveSettings();

    std::unique_ptr<cFTP> mFTP;
    int m_busy = 0;
    bool m_closePending = false; ///< asked to close while busy: closes when the operation ends
    bool m_unloaded = false;
};

/// Adapts frmMainFTP to the job runner: shown without waiting, unloaded (deleted) when a job ends.
class frmMainFTPWindow : public FtpWindow {
public:
    frmMainFTPWindow() = default;
    ~frmMainFTPWindow() override;
    void showWindow() override;
    void closeWindow() override;

    /// The loaded window; null when it is not loaded.
    frmMainFTP* form() const { return m_form; }

private:
    QPointer<frmMainFTP> m_form;
};

/// Makes frmMainFTP the program's FTP window.
void installFtpWindow();
