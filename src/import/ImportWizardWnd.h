#pragma once

// The Import Wizard: the office picks a tab-separated student file, maps its columns to
// student fields by hand, by Auto Match or by a stored map, types the file's status codes and
// starts a record run (import, change or mesh) whose log it can save. It also starts the
// photo import from a folder.

#include <QString>
#include <QStringList>
#include <QWidget>

class BevelButton;
class EHPictureButton;
class MenuButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class SortableListbox;
class TextLog;

class ImportWizardWnd : public QWidget {
    Q_OBJECT
public:
    // The one wizard: the open one, shown or hidden, as it is; else a new one, shown.
    static ImportWizardWnd* shared();

    // Separators of the stored maps (their stored form has no escape).
    const QString SEPField = QStringLiteral("::^::");
    const QString SEPMap = QStringLiteral("**$**");
    const QString SEPListColumn = QStringLiteral(":*^*:");

    // ---- Controls, in creation order -------------------------------------------------------
    SortableListbox* DataList = nullptr;
    SortableListbox* FieldsList = nullptr;
    QLabel* StaticText2 = nullptr;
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
    BevelButton* BtnReset = nullptr;
    BevelButton* BtnImport = nullptr;
    BevelButton* BtnGetFile = nullptr;
    BevelButton* BtnChangeData = nullptr;
    TextLog* ImportLog = nullptr;
    QLineEdit* ImpR2 = nullptr;
    QLabel* StaticText12 = nullptr;
    BevelButton* BtnAddPics = nullptr;
    QComboBox* POPwhichFields = nullptr;
    SortableListbox* Maps = nullptr;
    QLineEdit* MapName = nullptr;
    MenuButton* BtnAddImportMap = nullptr;
    BevelButton* BtnRemoveMap = nullptr;
    BevelButton* BtnMesh = nullptr;
    BevelButton* BtnSaveLog = nullptr;
    BevelButton* BtnAutoMatch = nullptr;
    EHPictureButton* PictureButton2 = nullptr;

    // The file whose header line was read last; empty until one is chosen.
    QString importFile;

    // ---- Handlers --------------------------------------------------------------------------
    void DataList_DoubleClick();
    void FieldsList_DoubleClick();
    void BtnReset_Action();
    void BtnImport_Action();
    void BtnGetFile_Action();
    void BtnChangeData_Action();
    void BtnAddPics_Action();
    void Maps_DoubleClick();
    void BtnAddImportMap_Action(const QString& kind);
    void BtnRemoveMap_Action();
    void BtnMesh_Action();
    void BtnSaveLog_Action();
    void BtnAutoMatch_Action();

    // ---- Methods ---------------------------------------------------------------------------
    // The sixteen student fields a column can be mapped to, in the order the list is filled.
    static QStringList FieldNames();
    void ResetFieldList();
    void GetDataList();
    void MoveImportField();
    void CheckImport();
    // A record run over the file: "IMPORT", "CHANGE" or "MESH".
    void ImportRecords(const QString& mode);
    // Adds a text and one carriage return at the end of the log.
    void AddLog(const QString& text);
    // The current date and time, long forms, and a line of hyphens.
    void AddLogDate();
    // Stores the Maps list as the preferences' import maps.
    void MapSave();
    // Fills the Maps list from the stored import maps.
    void MAPLoad();
    // The pairs of header text and field of the current mapping.
    QString MapStuff() const;
    // Maps the columns named in a map's pairs to its fields.
    void MapExtract(const QString& pairs);

    // ---- What a record run reads and writes ------------------------------------------------
    // The field mapped to each column of the file, from column 1 on ("" for none).
    QStringList mapping() const;
    // Whether the file's own status codes are given, and the seven code boxes in the order of
    // the codes "F", "R", "R2", "P1", "P2", "P3", "A".
    bool comparesStatus() const;
    QStringList statusCodes() const;
    // Shows the running record count at once.
    void showRecordNumber(qint64 count);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ImportWizardWnd();
    void Event_Open();
    void Event_Close();
    // Why a new map cannot be stored as it stands; empty when it can.
    QString unstorable(const QString& name) const;

    // Set when the Maps list no longer matches what was loaded or last stored.
    bool m_mapsChanged = false;
};
