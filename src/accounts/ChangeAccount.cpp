#include "accounts/ChangeAccount.h"

#include "app/App.h"
#include "common/QZM.h"

ChangeAccount::ChangeAccount()
    : WorkDialog(QStringLiteral("ChangeAccount"), QSize(298, 435), MinimizeMaximize)
{
    setupUi(this);
    connect(SearchEdit, &QPushButton::clicked, this, &ChangeAccount::SearchEdit_Action);
    connect(SaveEdit, &QPushButton::clicked, this, &ChangeAccount::SaveEdit_Action);
    Event_Open();
}

std::array<QLineEdit*, 10> ChangeAccount::figureFields() const
{
    return {EditLunch,   EditBreakfast,   EditSnack,         EditMilk,    EditAlaCarte,
            EditDeposit, EditLastDeposit, EditLastTransDate, EditBalance, EditDepositTotal};
}

void ChangeAccount::Event_Open()
{
    Code::CenterStage(this);
}

void ChangeAccount::Event_Close()
{
    App().MenuOn();
}

void ChangeAccount::SearchEdit_Action()
{
    App().FeatureNotAvailable();
}

void ChangeAccount::SaveEdit_Action()
{
    App().FeatureNotAvailable();
}

void ChangeAccount::showLoaded()
{
    SearchEdit->setDefault(false);
    SaveEdit->setDefault(true);
}

void ChangeAccount::showCleared()
{
    EditID->clear();
    for (QLineEdit* field : figureFields())
        field->clear();
    EditField1->clear();
    StaticStatus->clear();
    EditField1->setFocus();
    SaveEdit->setDefault(false);
    SearchEdit->setDefault(true);
}
