#pragma once

// The file backup: a kept list of files and folders, each copied afresh into its own
// destination folder on demand, with an on-screen log of what was removed and copied.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>

class Backup : public WorkDialog {
    Q_OBJECT
public:
    Backup();

    QTreeWidget* BackupList = nullptr;
    QPushButton* BackupBtn = nullptr;
    QPlainTextEdit* LogFile = nullptr;
    QLabel* BackupTxt = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BevelButton3 = nullptr;
    QPushButton* Bevelbtn3 = nullptr;
    QPushButton* BevelButton4 = nullptr;
    QPlainTextEdit* source = nullptr;
    QPlainTextEdit* Destination = nullptr;
    QPushButton* SaveList = nullptr;
    QPushButton* AddFile = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    void OpenList();
    void BackupNow();
    void CheckAdd();
    void saveList();

    // The run's log, its entries parted by carriage returns.
    QString log() const { return m_log; }
    // The list file: one line a pair, source "***###***" destination, CR LF each.
    static QString listFile();

protected:
    bool event(QEvent* event) override;

private:
    using Path = std::filesystem::path;
    struct Entry {
        QDateTime at;
        QString action;
    };
    // Copies the item into the folder under the name given, noting the copy entries; false
    // when any part could not be copied. The folders being copied guard against a link
    // that leads back into them, and the copy's own output is never copied again.
    bool CopyFileOrFolder(const Path& item, const Path& into, const Path& name,
                          std::vector<Entry>& entries, std::set<Path>& copying, const Path& output);
    // Removes an old folder copy, its entries logged at the bottom; false when any part stayed.
    bool DeleteDirectory(const Path& folder);
    // One row of the run: false when it failed (logged); nullopt when the run must stop.
    std::optional<bool> backupRow(int n, const QString& sourceText, const QString& destText);
    void placeTop(const Entry& entry);
    void placeBottom(const Entry& entry);
    void showLog();
    void setupShown(bool shown);
    QString m_log;
    // The list is read at every activation; a list that cannot be read is said once.
    bool m_listFailureSaid = false;
};
