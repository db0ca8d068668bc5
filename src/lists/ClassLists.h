#pragma once

// Class Lists: the office picks teachers from the roster into a print list and prints each
// one's class (student ID and name, with balances if asked), each class on pages of its own,
// or prints the roster itself as the class name list.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/WorkDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

class PageGraphics;

class ClassLists : public WorkDialog {
    Q_OBJECT
public:
    ClassLists();

    QCheckBox* PrintBalances = nullptr;
    QTreeWidget* Teacherlist = nullptr;
    QTreeWidget* PrintList = nullptr;
    QLabel* StaticText1 = nullptr;
    // Inside the empty teacher list: where its teachers come from.
    QLabel* NoTeachers = nullptr;
    SortableListbox* List = nullptr;     // the class being printed
    BevelButton* BevelButton1 = nullptr; // "Move All>>"
    BevelButton* BevelButton2 = nullptr; // "Clear List"
    BevelButton* BevelButton3 = nullptr; // "Print Classes"
    BevelButton* BevelButton4 = nullptr; // "Print Class Name List"
    EHPictureButton* PictureButton1 = nullptr;

    void Event_Open();
    void FillTeacherList();
    void FillPrintList();
    void Teacherlist_DoubleClick();
    void PrintList_DoubleClick();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();

    // The class lists of these teachers, in order, on a printer the user chooses: each class
    // is read into `list`, sorted by last name and printed from a new page; a teacher without
    // students gets no page. Two beeps and nothing more for no teachers.
    static void doClassLists(const QStringList& teachers, bool balances, SortableListbox* list);
    // The same on pages already open.
    static void PrintClasses(PageGraphics& g, const QStringList& teachers, bool balances,
                             SortableListbox* list);
    // Writes the roster into the report rows; answers how many there are.
    static qint64 ClassNameRows();

protected:
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the selected teacher to the end of the other list; a beep when none is selected.
    static void moveTeacher(QTreeWidget* from, QTreeWidget* to);
};
