#pragma once

// Lists the report backups of the externals folder's "Backup" folder by meal type, for today
// or for one month, and hands a chosen one to the meal report window, which then shows its
// entries in place of the pending ones.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

class ReportBackupManager : public WorkDialog {
    Q_OBJECT
public:
    ReportBackupManager();

    MenuButton* Breakfast = nullptr;
    MenuButton* Lunch = nullptr;
    MenuButton* Deposit = nullptr;
    MenuButton* Snack = nullptr;
    QTreeWidget* ReportsList = nullptr;
    QCheckBox* RemoveOld = nullptr;
    QLabel* StaticText1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The folder listed last.
    QString ReportPath;

    void PopulateBackup(const QString& type, const QString& monthName, qint64 month);
    void LoadClickedBackup(const QString& fileName);
    void ReportsList_DoubleClick();
    void RemoveOld_Action();

    // Whether a backup file's name is of the type and of today (month 0) or of the month.
    static bool matches(const QString& fileName, const QString& type, qint64 month,
                        const QDate& today);

protected:
    void Event_Open();
};
