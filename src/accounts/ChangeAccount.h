#pragma once

// The edit account window: one student account's ten stored figures (counts, à la carte
// total, last deposit, dates, balance, deposit total) in editable fields, looked up by ID.
// The layout is in ChangeAccount.ui; Return presses whichever of Search and Save the form's
// state makes the default.

#include "common/WorkDialog.h"
#include "ui_ChangeAccount.h"

#include <QLineEdit>
#include <array>

class App;

class ChangeAccount : public WorkDialog, public Ui::ChangeAccount {
    Q_OBJECT
public:
    ChangeAccount();

    // The figure fields in the order a save goes through them.
    std::array<QLineEdit*, 10> figureFields() const;
    // The change code of the history row written with a figure (App property) changed here;
    // empty for a property that is none of the ten figures.
    static QString historyCode(QString App::*property);

    void SearchEdit_Action();
    void SaveEdit_Action();

    // The form's states after a search: an account shown, Save the default button; and after
    // a save: the form empty, the focus in the ID field, Search the default button.
    void showLoaded();
    void showCleared();

protected:
    void Event_Open();
    void Event_Close() override;

private:
    // The account the form shows, and its ten figures as loaded and as shown then. Save
    // compares with these and writes for this account only: the current-student record in
    // App is shared, and another window may load a different account meanwhile.
    QString m_id;
    QString m_name;
    std::array<QString, 10> m_loaded;
    std::array<QString, 10> m_shown;
    // The refusal of a changed figure's text, or empty when it may be stored.
    static QString refusal(int figure, const QString& text);
};
