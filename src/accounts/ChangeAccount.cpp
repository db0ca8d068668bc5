#include "accounts/ChangeAccount.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/TypedFigure.h"
#include "store/KVB.h"
#include "tools/PostingLock.h"

namespace {

enum class Kind { Count, Money, Text };

struct Figure {
    QString App::*property;
    const char* caption;
    const char* code;
    Kind kind;
    bool moneyForm; // shown as money text rather than as held
};

// The figures in the order they are filled, compared and written.
const Figure kFigures[10] = {
    {&App::Lunches, "Lunches", "CL", Kind::Count, false},
    {&App::Breakfasts, "Breakfasts", "CB", Kind::Count, false},
    {&App::Snacks, "Snacks", "CS", Kind::Count, false},
    {&App::Milks, "Milks", "CM", Kind::Count, false},
    {&App::Ala_Carte, "Ala Carte", "CA", Kind::Money, false},
    {&App::Last_Deposit, "Last Deposit", "CD", Kind::Money, true},
    {&App::Last_Deposit_Date, "Last Deposit Date", "CLD", Kind::Text, false},
    {&App::Last_Transaction_Date, "Last Transaction Date", "CLT", Kind::Text, false},
    {&App::Balance, "Balance", "CBA", Kind::Money, true},
    {&App::Deposit_Total, "Deposit Total", "CDT", Kind::Money, true},
};

QString moneyForm(const QString& text)
{
    return Money::fixedText(Money::toCents(text));
}

} // namespace

ChangeAccount::ChangeAccount()
    : WorkDialog(QStringLiteral("Edit Account"), QSize(298, 435), MinimizeMaximize)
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

QString ChangeAccount::historyCode(QString App::*property)
{
    for (const Figure& f : kFigures) {
        if (f.property == property)
            return QString::fromLatin1(f.code);
    }
    return QString();
}

void ChangeAccount::Event_Open()
{
    Code::CenterStage(this);
    // Ready for an ID: typed at once, Return searches.
    SearchEdit->setDefault(true);
    EditField1->setFocus();
}

void ChangeAccount::Event_Close()
{
    App().MenuOn();
}

void ChangeAccount::SearchEdit_Action()
{
    class App& app = App();
    if (!app.RDB)
        return;
    const QString typed = EditField1->text();
    // An ID of 0 or less names no account (the posting lock keeps a row of its own there);
    // an ID that matches none leaves the record of an earlier load, which is not this one.
    bool found = false;
    if (Money::readNumber(typed) > 0) {
        const QString before = app.ID;
        app.ID.clear();
        app.RDB->GetSingleRecord(typed);
        found = !app.ID.isEmpty() && Money::readNumber(app.ID) > 0;
        if (!found)
            app.ID = before;
    }
    if (!found) {
        // The store beeps twice for an ID it does not find; one it is not asked for alike.
        if (Money::readNumber(typed) <= 0) {
            Prompt::beep();
            Prompt::beep();
        }
        m_id.clear();
        m_name.clear();
        EditID->clear();
        for (QLineEdit* field : figureFields())
            field->clear();
        StaticStatus->clear();
        EditField1->clear();
        Prompt::beep();
        return;
    }
    m_id = app.ID;
    m_name = app.Last + QStringLiteral(", ") + app.First;
    EditID->setText(app.ID + QLatin1Char(' ') + app.First + QLatin1Char(' ') + app.Last);
    const auto fields = figureFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const Figure& f = kFigures[i];
        m_loaded[i] = app.*f.property;
        m_shown[i] = f.moneyForm ? moneyForm(m_loaded[i]) : m_loaded[i];
        // A money figure left untouched equals its record copy at save time.
        if (f.moneyForm)
            app.*f.property = m_shown[i];
        fields[i]->setText(m_shown[i]);
    }
    StaticStatus->setText(app.Status);
    showLoaded();
}

QString ChangeAccount::refusal(int figure, const QString& text)
{
    const Figure& f = kFigures[figure];
    const QString caption = QLatin1String(f.caption);
    switch (f.kind) {
    case Kind::Count:
        return TypedFigure::countRefusal(caption, text, TypedFigure::Sign::ZeroOrMore);
    case Kind::Money:
        return TypedFigure::amountRefusal(caption, text, TypedFigure::Sign::Any);
    case Kind::Text:
        break;
    }
    return QString();
}

void ChangeAccount::SaveEdit_Action()
{
    class App& app = App();
    if (!app.RDB)
        return;
    // No account on the form: nothing to save for anyone.
    if (m_id.isEmpty()) {
        Prompt::beep();
        return;
    }
    const auto fields = figureFields();
    std::vector<KVB::FigureChange> changes;
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString typed = fields[i]->text();
        // Compared as text: 5 and 05 differ, and so do 12.50 and 12.5.
        if (typed == m_shown[i])
            continue;
        if (const QString refused = refusal(int(i), typed); !refused.isEmpty()) {
            Prompt::message(refused, Prompt::Icon::Caution);
            fields[i]->setFocus();
            return;
        }
        changes.push_back(
            {kFigures[i].property, m_loaded[i], typed, QString::fromLatin1(kFigures[i].code)});
    }
    if (!changes.empty()) {
        if (PostingLock::refuses())
            return;
        QStringList stale;
        switch (app.RDB->SaveOpenRecord(m_id, m_name, changes, &stale)) {
        case KVB::FiguresSaved::Saved:
            break;
        case KVB::FiguresSaved::Stale:
            Prompt::message(QStringLiteral("The account ") + m_id +
                                QStringLiteral(" was not saved.") + QChar(13) +
                                QStringLiteral("A posting changed its ") +
                                stale.join(QStringLiteral(", ")) +
                                QStringLiteral(" after it was opened. Search again and repeat "
                                               "the change."),
                            Prompt::Icon::Caution);
            return;
        case KVB::FiguresSaved::Missing:
            Prompt::message(QStringLiteral("Account ") + m_id +
                                QStringLiteral(" is no longer on file. Nothing was saved."),
                            Prompt::Icon::Caution);
            return;
        case KVB::FiguresSaved::Failed:
            // The store has shown the database error; nothing was written.
            return;
        }
        // The current-student record follows what was saved while it holds this account.
        if (app.ID == m_id) {
            for (const KVB::FigureChange& change : changes)
                app.*change.property = change.value;
        }
    }
    m_id.clear();
    m_name.clear();
    showCleared();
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
