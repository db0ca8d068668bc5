#pragma once

// "PIN Generator": gives random 4- or 5-digit PINs to the accounts of the List Wizard's list,
// and on request to the members of listed families. Each opening is a fresh, modal window.

#include "common/PlatformControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

class QRandomGenerator;

class PINGenerator : public QDialog {
    Q_OBJECT
public:
    explicit PINGenerator(QWidget* parent = nullptr);

    // The List Wizard's "Generate Random PINs": the window, modal, until it closes.
    static void open(QWidget* parent);

    // ---- Controls ---------------------------------------------------------------------------
    QGroupBox* GroupBox2 = nullptr; // "PIN Size"
    QRadioButton* PIN4 = nullptr;
    QRadioButton* PIN5 = nullptr;
    QCheckBox* PINReplace = nullptr;
    QPushButton* Generate = nullptr;
    QPushButton* Cancel = nullptr;
    QCheckBox* PINCommon = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* WorkWhich = nullptr; // "Students" or "Families"
    QProgressBar* ProgressBar1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // ---- Properties, copied from the controls when a run starts ------------------------------
    bool RewritePIN = false;
    bool FamilySame = true;
    bool PIN4digit = true;

    void Generate_Action();
    void Cancel_Action();

    // A PIN: a number drawn uniformly from 1000-9999 (or 10000-99999) from the system's
    // secure random source, as its decimal text.
    static QString DrawPIN(bool fourDigits);
    // Where PINs are drawn from instead of the system's source: a seeded generator, so that a
    // test gets the same PINs every time; nullptr restores the system's.
    static void setRandomSource(QRandomGenerator* source);
    // A number drawn uniformly from 0 to range - 1: draws that would favour the low numbers
    // (the last, incomplete run of `range` values) are drawn again.
    static quint32 uniformBelow(QRandomGenerator& source, quint32 range);

private:
    void WorkWhich_Open();
    void Event_Open();
};
