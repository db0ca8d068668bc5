#pragma once

// What the preferences window holds when it closes: the values that the preferences save
// writes, one member per control, named after the control. The window fills it from its
// controls (check box: checked; text field: its text as typed; list: its rows in order).

#include <QString>
#include <QStringList>
#include <array>

struct PrefsForm {
    // Rates tab: MR(0..39) and the à la carte names and prices of "A" to "Z".
    std::array<QString, 40> MR;
    std::array<QString, 26> AlaName;
    std::array<QString, 26> AlaPrice;

    // General tab.
    bool UseTracksBtn = false;
    std::array<bool, 6> TrackBtn{}; // Track1Btn .. Track6Btn
    std::array<QString, 6> EFTrack; // EFTrack1 .. EFTrack6
    bool ShowStatusBtn = false;
    QString EFFreeCode, EFReducedCode, EFPay1Code, EFPay2Code, EFPay3Code, EFAdultCode,
        EFGuestCCode, EFGuestACode, EFR2Code, EFMealFlag, EFKZPHist;
    bool SecondMealBtn = false, SecondMilkBtn = false, GiveChangeBtn = false, ShowNotesBtn = false,
         ShowPicBtn = false;
    // The radio group "Balances"; none selected keeps the loaded setting.
    bool ShowAllBal = false, ShowNegBal = false, ShowNoneBal = false;
    bool FamBalBtn = false, Master2page = false;
    QString HistoryQTY;
    bool DistDepositBtn = false, DistMealReptBtn = false, DepositInFamily = false,
         smallWindow = false, NoLunchDefault = false, PrintStatusOnReport = false;

    // Email Info tab (and the hidden SSL box and port).
    QString smtpserver, Password, UserName, TestAddrs, ReturnAddress, EmailMsg1EF, EmailMsg2EF;
    bool UseSSLSMTP = false;
    QString Port;

    // Special tab.
    QString MerchantID, MerchantCode, SIPLastDeposit;
    // Whether the user typed in SIPLastDeposit since the window was filled: if not, a later
    // date that the payment import stored meanwhile is kept.
    bool SIPLastDepositTyped = false;
    bool SIPAutoCheck = false;
    QString SNACSsingleCode;
    std::array<QString, 6> SNACSCode; // SNACSCode1 .. SNACSCode6

    // Teachers tab and Message tab.
    QStringList TeacherList;
    QStringList GradeList;
    QString message;
};
