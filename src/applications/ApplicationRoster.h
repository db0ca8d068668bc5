#pragma once

// "Application Roster": the monthly roster of free and reduced students that the analysis
// window builds, and its print: a "School Nutrition Program General Information" page, then
// the roster pages, in one print job.

#include "common/ReportPreview.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

class PageGraphics;

class ApplicationRoster : public QWidget {
    Q_OBJECT
public:
    // What one roster build hands over.
    struct Build {
        std::vector<QStringList> rows; // name, teacher, grade, status, method, cert, change
        QString title;                 // the caption of ReportName
        QString reportName;            // the title of the printed roster pages
        QString month;                 // the month code, "2022-03-00"
        QString group;                 // the track at the build, "0" for every track
        // The track chosen now, while the analysis window is open; empty once it is closed.
        std::function<QString()> currentGroup;
    };

    // The one window, made and shown when there is none.
    static ApplicationRoster* instance();

    QLabel* ReportName = nullptr;
    ReportDataListBox* PrintableListBox = nullptr;
    QPushButton* PrintPreviewButton = nullptr;
    QPushButton* PrintButton = nullptr;

    // Shows a build's roster in place of the one shown before.
    void setRoster(const Build& build);

    // The rows whose status begins with the code.
    qint64 Enrolled(const QString& code) const;

    void PrintButton_Action();
    void PrintPreviewButton_Action();

    // The general-information page, as printed at that moment.
    void drawGeneralInformation(PageGraphics& g, const QDateTime& when);
    // The track the figures are for: the analysis window's choice while it is open, else the
    // build's.
    QString printGroup() const;
    const Build& build() const { return m_build; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ApplicationRoster();
    void PrintableListBox_Open();

    Build m_build;
};
