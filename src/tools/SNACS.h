#pragma once

// The state reporting exports: the point-of-sale file of the meals served in a date range to
// students who were free, reduced or paid that day, the eligibility file as of a qualification
// date, and the student file of the students whose status is free, reduced or paid; each a
// tab-separated text.

#include "common/CalendarDate.h"
#include "common/SavedText.h"
#include "common/WorkDialog.h"
#include "store/KVB.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include <vector>

class SNACS : public WorkDialog {
    Q_OBJECT
public:
    SNACS();

    QGroupBox* GroupBox1 = nullptr;
    CalendarDate* CDBegin1 = nullptr;
    CalendarDate* CDEnd1 = nullptr;
    QPushButton* Reset = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BtnPos = nullptr;
    QCheckBox* CBIncludePOSHeaders = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    CalendarDate* DateQualification = nullptr;
    QPushButton* BtnEligibility = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BtnStudent = nullptr;
    QCheckBox* CBIncludeStudentHeaders = nullptr;
    QLineEdit* AltSiteName = nullptr;
    QLineEdit* AltSiteCode = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CBUseTracks = nullptr;
    QLineEdit* LocalAgencyCode = nullptr;
    QLabel* Label5 = nullptr;

    // The students of the three files, ID to track, as the start of the last export read
    // them; nullopt before the first. Made when asked for: the exports take the students from
    // their table.
    std::optional<QHash<QString, QString>> TracksDictionary() const;
    QString LocalAgency;

    void Reset_Action();
    void BtnPos_Action();
    void BtnEligibility_Action();
    void BtnStudent_Action();
    // False when the students could not be read: the export stops and the table stays.
    // Only the cells of the file to be written are read; the ID and track always are.
    bool BuildTracks(std::initializer_list<KVB::SNACSStudentTable::Cell> cells = {});

private:
    // The students of the last BuildTracks in ascending ID, with what its file writes.
    std::optional<KVB::SNACSStudentTable> m_students;
    // The site code and name of a student (its track and the track's name, or the typed
    // ones for all).
    std::pair<QString, QString> site(const QString& track, const QString& altCode,
                                     const QString& altName) const;
    // Hands every line of a file to `out`; false (with the reason) when its data could not be
    // read. A failure to write is the file's own, which `out` keeps.
    using Lines = std::function<bool(SavedText::TabLines& out, QString* reason)>;
    // Writes the lines of one student, or returns false (with the reason) when its data could
    // not be read; `eachStudent` writes them for every student of the last BuildTracks.
    using StudentLines =
        std::function<bool(const KVB::SNACSStudent&, SavedText::TabLines& out, QString*)>;
    Lines eachStudent(const StudentLines& lines) const;
    // Asks where to save the file and writes it: the header when asked for, then the lines. A
    // tab or a line break inside a value is written as a blank, so a line never splits and its
    // columns never shift. A failure removes what was written and says why.
    void writeExport(const QString& proposedName, const QStringList& header, const Lines& lines);
};
