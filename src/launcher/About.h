#pragma once

// The launcher: the program's default window for the whole run. Its buttons start every
// daily task (hiding the other windows first), a click on it brings back the current working
// window, it shows the school, the run mode and the build, and closing it ends the program.
//
// A register or report window tells which kind it was opened for in its "openedFor" property
// (App.trans or App.Which at its opening), so that it is never silently reused for another.

#include "common/PlatformControls.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QThread>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class About;

class DepositReport;
class DbConnection;
class UploadCURL;
struct MailFailure;
using KVBConnectionOpener = std::function<std::unique_ptr<DbConnection>()>;

// The online-payment count's thread; it runs the launcher's SIPThread_Run.
class SIPThreadRunner : public QThread {
    Q_OBJECT
public:
    explicit SIPThreadRunner(About* launcher);

protected:
    void run() override;

private:
    About* m_launcher;
};

class About : public QMainWindow {
    Q_OBJECT
public:
    // The one launcher, made on first use.
    static About* instance();
    // Shows a text as the last online payment (the launcher opened for it when not open).
    static std::function<void(const QString&)> showsLastPayment();

    // ---- Online-payment state --------------------------------------------------------------
    std::atomic<qint64> SIPCount{0};
    qint64 SIPBtnUpdateTries = 0;
    bool SipDeposit = false;
    QString SIPString;

    // ---- Members -----------------------------------------------------------------------------
    EHPictureButton* PictureButton1 = nullptr;
    QTimer* SIPTimer = nullptr;
    SIPThreadRunner* SIPThread = nullptr;
    QTimer* SIPBtnUpdate = nullptr;
    QTimer* SIPLoadTimer = nullptr;
    QTimer* SIPLoadButton = nullptr;
    Canvas* Canvas1 = nullptr;
    BevelButton* BreakfastBtn = nullptr;
    BevelButton* BreakfastRptBtn = nullptr;
    BevelButton* LunchBtn = nullptr;
    BevelButton* LunchRptBtn = nullptr;
    BevelButton* DepositRptBtn = nullptr;
    BevelButton* DepositBtn = nullptr;
    BevelButton* SnackBtn = nullptr;
    BevelButton* SnackRptBtn = nullptr;
    BevelButton* AccountManagerBtn = nullptr;
    BevelButton* FamilyManagerBtn = nullptr;
    BevelButton* ListWizardBtn = nullptr;
    BevelButton* HistoryBtn = nullptr;
    BevelButton* SummariesBtn = nullptr;
    BevelButton* LastReportMgrBtn = nullptr;
    BevelButton* PreferencesBtn = nullptr;
    BevelButton* UploadBtn = nullptr;
    BevelButton* BackupBtn = nullptr;
    QLabel* StaticText3 = nullptr;
    BevelButton* SIPBtn = nullptr;
    QLabel* SIPLast = nullptr;
    QLabel* LastSIP1 = nullptr;
    QProgressBar* ULProgress = nullptr;
    BevelButton* BtnApplicationAlanyze = nullptr;
    QLabel* master = nullptr;
    QLabel* Type = nullptr;
    QLabel* Version = nullptr;
    BevelButton* LaunchKZP = nullptr;
    QLabel* phone = nullptr;
    QLabel* schooladdrs = nullptr;
    QLabel* Registered = nullptr;
    QLabel* csz = nullptr;

    // ---- Layout ------------------------------------------------------------------------------
    void Layout();
    void CreateControls();

    // ---- Handlers ----------------------------------------------------------------------------
    void PictureButton1_Open();
    void PictureButton1_Action();
    void SIPTimer_Action();
    void SIPThread_Run();
    void SIPBtnUpdate_Action();
    void SIPLoadTimer_Action();
    void SIPLoadButton_Action();
    void BreakfastBtn_Action();
    void BreakfastRptBtn_Action();
    void LunchBtn_Action();
    void LunchRptBtn_Action();
    void DepositRptBtn_Action();
    void DepositBtn_Action();
    void SnackBtn_Action();
    void SnackRptBtn_Action();
    void AccountManagerBtn_Action();
    void FamilyManagerBtn_Action();
    void ListWizardBtn_Action();
    void HistoryBtn_Action();
    void SummariesBtn_Action();
    void LastReportMgrBtn_Action();
    void PreferencesBtn_Action();
    void UploadBtn_Action();
    void BackupBtn_Action();
    void StaticText3_Open(QLabel* label);
    // The school's name in the largest type up to its design size that shows it whole.
    void fitSchoolName();
    void SIPBtn_Action();
    // Fills the deposit report with the online payments not yet taken in.
    void SIPAutoProcess(DepositReport* report);
    void ULProgress_Open();
    void BtnApplicationAlanyze_Action();
    void LaunchKZP_Action();
    void Event_Close();
    void Event_EnableMenuItems();
    void Event_Open();
    bool Event_MouseDown(qint64 x, qint64 y);
    void HideAll();

    // ---- Online services ---------------------------------------------------------------------
    // Starts the ten-minute online-payment poll when its preference is on and the store is
    // open, else stops it.
    void SIPTimerCheck();
    // One poll: resets the count and starts counting.
    void SIPInfoUpdate();
    // Sends a payment query and answers the reply; empty, with the reason in `failure`, when
    // no usable reply came.
    QString mGetSIP(const QString& query, QString* failure = nullptr);
    // Whether a payment was taken in already (posted, or waiting to be posted).
    bool SIPCheckDup(const QString& paymentID);
    // Sends a file to the address by FTP over TLS with the installation's upload login;
    // false only when no file is given.
    bool DoUpload(const QString& file, const QString& address);
    // Mails a file to the maker's data mailbox; true once sending has started. The outcome
    // comes as a message box.
    bool Email(const QString& file);
    void SMTPSocket1_MessageSent();
    void SMTPSocket1_Error(qint64 code, const MailFailure& failure);
    void SMTPSocket1_ServerError(const MailFailure& failure);

    // Obtains and shows the working window of a current-window code; nothing for 0 or an
    // unknown code. Returns the window shown.
    QWidget* ShowWindowOfCode(qint64 code);

    ~About() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kSchoolNameSize = 18;
    static constexpr int kSmallestSchoolName = 10;
    // On a server, while the office stays at the launcher, the report buttons follow what the
    // stations enter: the pending counts are read again this often, and at a click on a greyed
    // report button, which then does what it does once entries of its kind wait.
    static constexpr int kPendingCountMs = 2000;
    QTimer* m_pendingCount = nullptr;
    // The timer's count: only while the launcher is in front, over a connection that is up and
    // with no operation's transaction open, so that it never keeps the launcher waiting for a
    // server that went away nor sends into another operation's work.
    void countPending();
    // Reads the counts again and enables what they allow, as when the launcher comes to the
    // front.
    void refreshPending();

    About();
    BevelButton* taskButton(const char* name, const QString& caption, int top,
                            void (About::*action)());
    QLabel* label(const char* name, const QString& text, QRect box, const QFont& font,
                  const QColor& colour);
    // The register and the meal report for a kind, with the other windows hidden.
    void openRegister(const QString& trans);
    void openMealReport(const QString& which);
    // Hides the other windows, sets the current-window code (0: leaves it) and shows the
    // window of that class.
    void openTask(qint64 code, const char* className);
    // Closes every other window through its own close handling; false when one refused.
    bool closeWorkingWindows();
    void stopOnlineServices();

    // What the payment count works with, taken on the interface thread when it starts: the
    // count touches no property of the application.
    struct CountInput {
        KVBConnectionOpener open;
        QString host;
        QString caFile;
        QString query;
    };
    CountInput m_countInput;
};
