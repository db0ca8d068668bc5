#pragma once

// The older import window: the columns of a tab-separated student file are mapped to student
// fields, and "Change Data" rewrites the mapped fields of the accounts that exist. Its log also
// receives the picture import's lines; no menu opens it, the picture import brings it up.

#include <QString>
#include <QStringList>
#include <QWidget>

class BevelButton;
class EHPictureButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class SortableListbox;
class TextLog;

class Import : public QWidget {
    Q_OBJECT
public:
    // The one window: the open one, shown or hidden, as it is; else a new one, shown.
    static Import* shared();
    // The log of the one window, made when there is none (what the picture import writes to).
    static TextLog* Log();

    // ---- Controls, in creation order -------------------------------------------------------
    SortableListbox* DataList = nullptr;
    SortableListbox* FieldsList = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QCheckBox* CompareStatus = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLineEdit* ImpFree = nullptr;
    QLineEdit* ImpReduced = nullptr;
    QLineEdit* ImpP1 = nullptr;
    QLineEdit* ImpP2 = nullptr;
    QLineEdit* ImpP3 = nullptr;
    QLineEdit* ImpAdult = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* RecordNumber = nullptr;
    BevelButton* Reset = nullptr;
    BevelButton* Import1 = nullptr;
    BevelButton* GetFile = nullptr;
    BevelButton* ChangeDataBtn = nullptr; // the button captioned "Change Data"
    TextLog* ImportLog = nullptr;
    QLineEdit* ImpR2 = nullptr;
    QLabel* StaticText12 = nullptr;
    BevelButton* BevelButton1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The file whose header line was read last; empty until one is chosen.
    QString importFile;

    // ---- Handlers --------------------------------------------------------------------------
    void FieldsList_DoubleClick();
    void Reset_Action();
    void Import1_Action();
    void GetFile_Action();
    void ChangeData_Action();
    void BevelButton1_Action();

    // ---- Methods ---------------------------------------------------------------------------
    void ResetFieldList();
    void GetDataList();
    void MoveImportField();
    void CheckImport();
    void ImportRecords();
    // Rewrites the mapped fields of the existing accounts named in the file, line by line.
    void ChangeData();
    // The student fields a file column can be mapped to.
    static QStringList FieldNames();
    // Whether a money, counter or date field is mapped.
    bool MapsAccountFigures() const;
    // The status code of a file's status value: the code itself, or with Compare Status the
    // code whose box holds the value; "P1" when none matches.
    QString statusCode(const QString& value) const;
    // The track number of a file's track value: the number of the track so named, else the
    // track nearest to the number the value begins with; "0" for none.
    static QString trackNumber(const QString& value);
    // Adds a text and one carriage return at the end of the log.
    void AddLog(const QString& text);
    // The current date and time, long forms, and a line of hyphens.
    void AddLogDate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Import();
    void Event_Open();
    void Event_Close();
};
