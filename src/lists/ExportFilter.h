#pragma once

// The export filter: the user ticks the fields of the List Wizard's accounts that the
// record-info export writes. The window serves one kind of list, named by its title's first
// word ("Student" or "Family"); on a family list the fields families lack are hidden.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"
#include "lists/RecordInfoExport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <array>

class Anchors;

class ExportFilter : public WorkDialog {
    Q_OBJECT
public:
    // The window's accessor: the open export filter, or a new one, shown and shaped for the
    // List Wizard's list.
    static ExportFilter* instance();

    ExportFilter();

    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, RecordInfoExport::kBoxes> CBExport{};
    QProgressBar* ProgressBar1 = nullptr;
    BevelButton* BevelButton1 = nullptr; // "Export"
    BevelButton* BevelButton2 = nullptr; // "Check All"
    BevelButton* BevelButton3 = nullptr; // "Uncheck All"
    EHPictureButton* PictureButton1 = nullptr;

    void Event_Open();
    // The kind of list the window serves, from its title's first word.
    RecordInfoExport::Kind Kind() const;
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();

private:
    Anchors* m_anchors = nullptr;
};
