#pragma once

// Writes chosen tables of the data file to text files (one per table) and puts one table
// back from such a file. The store's table operations show their progress in WorkingOn and
// ProgressWheel1.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"
#include "store/KVB.h"
#include "store/TableBackupProgress.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <array>

// A turning activity indicator, shown while a long store operation works.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_turn;
    int m_step = 0;
};

class BackupRestore : public WorkDialog, public TableBackupProgress {
    Q_OBJECT
public:
    BackupRestore();

    QTabWidget* TabPanel1 = nullptr;
    QLabel* WorkingOn = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    BevelButton* BevelButton1 = nullptr;
    BevelButton* StudentsRestore = nullptr;
    BevelButton* FamiliesRestore = nullptr;
    BevelButton* SummariesRestore = nullptr;
    BevelButton* MessageRestore = nullptr;
    BevelButton* HistoryRestore = nullptr;
    BevelButton* MealRestore = nullptr;
    BevelButton* PrefsRestore = nullptr;
    BevelButton* BevelButton2 = nullptr;
    QCheckBox* ClearFirst = nullptr;

    // The backup button of an index, 0 ("Backup All") to 7.
    BevelButton* BackupBtn(int index) const { return m_backupBtn.at(size_t(index)); }

    void BackupBtn_Action(int index);
    void BevelButton1_Action();
    void BevelButton2_Action();
    QString TableName(qint64 index) const;
    void RestoreButton(const QString& table, bool clearFirst);

    // What the store's table runs show here.
    void showStatusLine() override;
    void setStatus(const QString& text) override;
    void redraw() override;
    void setBusy(bool busy) override;

protected:
    void Event_Open();
    void Event_Close() override;

private:
    std::array<BevelButton*, 8> m_backupBtn{};
    // The store's writing of one table into the folder (false when it failed, said), and its
    // restore of one table from a file (the table's earlier rows kept in `keptAs`).
    bool backupTable(const QString& table, const QString& folder);
    KVB::Restored restoreTable(const QString& table, const QString& file, bool clearFirst,
                               QString* keptAs);
};
