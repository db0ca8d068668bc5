#pragma once

// Brings a data file of an earlier school year forward, step by step, until it is the
// current data file. Shown at start-up when the current file is missing.

#include "store/SqliteConnection.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <memory>

class DataUpdater : public QWidget {
    Q_OBJECT
public:
    // The one updater window, made (and scanned) on first use.
    static DataUpdater* instance();

    QPushButton* UpdateBtn = nullptr;
    QPlainTextEdit* Log = nullptr;
    QPushButton* QuitBtn = nullptr;
    QToolButton* PictureButton1 = nullptr;

    std::unique_ptr<SqliteConnection> RBData;
    QString DataFile;
    bool OpenFlag = false;

    // The log's text, with its carriage-return line breaks.
    QString logText() const { return m_log; }

    void UpdateBtn_Action();
    void QuitBtn_Action();
    void PictureButton1_Open();
    void PictureButton1_Action();
    void ScanForFiles();

    bool Update2007();
    bool UPdate2008();
    bool Update2009();
    bool Update2010();
    void OpenData();
    QString Get(qint64 key);
    bool SwapPRef(qint64 from, qint64 to);
    bool AddRate(const QString& value, const QString& key);
    bool UpdateMealPrices();
    bool ChangeName2008();
    bool ChangeName2009();
    bool ChangeName2010();
    bool ChangeName2011();
    void FinishUpdate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DataUpdater();
    void Event_Open();
    void Event_Close();
    void setLog(const QString& text);
    void append(const QString& entry);
    // Runs one statement of a step; on failure logs the engine's message.
    bool run(const QString& sql, const QString& done);
    bool rename(const QString& from, const QString& to);
    bool columnPresent(const QString& table, const QString& column);
    bool tablePresent(const QString& table);
    bool keepCopy(const QString& fileName);
    bool inTransaction(bool (DataUpdater::*changes)());
    bool openYear(const QString& fileName);
    bool addColumn(const QString& table, const QString& column, const QString& type,
                   const QString& done);
    bool migrate2007();
    bool migrate2008();
    bool rebuildPictures();

    QString m_log;
};
