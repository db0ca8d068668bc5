// The older import window's "Change Data" run: every line of the chosen file names an account
// by its ID, and the mapped columns of the line overwrite that account's fields.

#include "import/Import.h"

#include "import/ImportFields.h"
#include "import/ImportFile.h"
#include "import/LineGroups.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "store/KVB.h"
#include "store/Records.h"
#include "store/StoreTransaction.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <optional>

using namespace ImportFields;

namespace {

QString warning(const Field& field)
{
    return QStringLiteral("You have attempted to import ") + QString::fromLatin1(field.log) +
           QStringLiteral(" information into accounts. Evaluate your new data before using it "
                          "to assure the results your desire. If the data is not correct, use "
                          "your backup instead.");
}

// The current-student fields each line starts from empty (the status starts as "P1").
const std::vector<QString App::*> kCleared = {
    &App::Breakfasts, &App::Lunches, &App::Milks,   &App::Deposit_Total,
    &App::Last_Deposit, &App::Last_Deposit_Date, &App::Last_Transaction_Date,
    &App::Balance,    &App::Zip,     &App::ST,      &App::City,
    &App::Address,    &App::Track,   &App::Teacher, &App::Status,
    &App::Phone,      &App::Last,    &App::First,   &App::ID,
    &App::Marked,     &App::Blocked, &App::email,   &App::PIN};

// The status codes in the order the file's value is compared with them.
const char* const kStatusCodes[] = {"F", "R", "R2", "P1", "P2", "P3", "A"};

} // namespace

QString Import::statusCode(const QString& value) const
{
    if (!CompareStatus->isChecked()) {
        for (const char* code : kStatusCodes) {
            if (value.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(code);
        }
        return QStringLiteral("P1");
    }
    // The file's own codes; an empty box stands for no code, so it matches nothing.
    const std::pair<const QLineEdit*, const char*> boxes[] = {
        {ImpFree, "F"}, {ImpReduced, "R"}, {ImpR2, "R2"},  {ImpP1, "P1"},
        {ImpP2, "P2"},  {ImpP3, "P3"},     {ImpAdult, "A"}};
    for (const auto& [box, code] : boxes) {
        if (!box->text().isEmpty() && value.compare(box->text(), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(code);
    }
    return QStringLiteral("P1");
}

QString Import::trackNumber(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("0");
    // A track's name gives its number; where names repeat, the highest number.
    const class App& app = App();
    QString named;
    for (int n = 1; n <= 6; ++n) {
        const QString& name = app.Tracks[size_t(n)];
        if (!name.isEmpty() && name.compare(value, Qt::CaseInsensitive) == 0)
            named = QString::number(n);
    }
    if (!named.isEmpty())
        return named;
    // A number is stored as the track nearest to it; one far from every track is none.
    const double number = Money::readNumber(value);
    if (number < 0.5 || number > 6.5)
        return QStringLiteral("0");
    return QString::number(std::clamp(qRound(number), 1, 6));
}

QStringList Import::FieldNames()
{
    QStringList names;
    for (const Field& field : kFields)
        names << nameOf(field);
    return names;
}

bool Import::MapsAccountFigures() const
{
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const Field* field = named(DataList->Cell(row, 1));
        if (field && field->figure)
            return true;
    }
    return false;
}

void Import::ChangeData_Action()
{
    // Money, counters and dates are replaced wholesale: a backup first, when the user wants one.
    if (MapsAccountFigures()) {
        switch (Prompt::question(Code::ImportBackupQuestion())) {
        case Prompt::Choice::Default:
            if (!Code::CreateBackup())
                return;
            break;
        case Prompt::Choice::Alternate:
            break;
        case Prompt::Choice::Cancel:
            return;
        }
    }
    ChangeData();
}

void Import::ChangeData()
{
    class App& app = App();
    KVB& store = *app.RDB;

    AddLogDate();
    AddLog(QStringLiteral("Importing new data into existing records"));
    AddLog(QStringLiteral("-------------------------") + QChar(13));
    store.PrefsReadTeachers();
    store.PerfsMassLoad();
    store.PrefsRead();

    const std::array<qint64, kCount> column = columns(*DataList);
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const Field* field = named(DataList->Cell(row, 1));
        if (field && field->rule != Rule::Key)
            AddLog(field->figure ? warning(*field) : QString::fromLatin1(field->log));
    }
    const qint64 idColumn = column[0];
    // What a line's save needs of its account: the fields, and the figures the file maps.
    std::vector<QString App::*> mappedFigures;
    for (size_t f = 1; f < kCount; ++f) {
        if (column[f] > 0 && kFields[f].figure)
            mappedFigures.push_back(kFields[f].property);
    }
    const quint64 readColumns = KVB::columnsToSave(mappedFigures);

    const auto fail = [&] {
        Prompt::beep();
        Prompt::message(QStringLiteral("There was a nilobjectexception"));
    };
    ImportFile file;
    if (!file.open(importFile)) {
        if (file.refusal().isEmpty()) {
            fail();
        } else {
            Prompt::beep();
            Prompt::message(file.refusal(), Prompt::Icon::Caution);
        }
        return;
    }
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setRange(0, 0);
    progress->ProgressBar1->repaint();
    progress->setWindowTitle(QStringLiteral("Importing Records..."));

    LineGroups groups(store.RBData.get(), QStringLiteral("ChangeData"));
    groups.onManyLines([&store] { store.ManyNameWrites(); });
    qint64 rejected = 0;
    // The last account read, the fields its line set, and whether the last line had one.
    std::optional<KVB::StoredAccount> last;
    std::vector<QString App::*> lastSet;
    std::vector<QString App::*> set;
    bool lastLineFound = false;
    // A mapped value into its field, or among the line's figures, which are written after the
    // other fields, each with its history row; an amount or a count that is none is logged
    // with the account's ID, and the field keeps what the account holds.
    std::vector<FigureCell> figures;
    const auto setField = [&](const Field& field, const QString& value, const QString& id) {
        QString why;
        if (const std::optional<QString> taken = valueOf(field, value, *this, &why)) {
            if (field.figure) {
                figures.push_back({field.property, nameOf(field), field.rule, *taken});
            } else if (field.property) {
                app.*field.property = *taken;
                set.push_back(field.property);
            }
            return;
        }
        AddLog(QStringLiteral("Record: ") + id + QLatin1Char(' ') + nameOf(field) +
               QStringLiteral(" not changed: \"") + value + QStringLiteral("\" is not ") + why);
    };
    QElapsedTimer shown;
    shown.start();
    // The count is seen moving while the run holds the interface; it is written when it can be
    // seen, a few times a second, and at the end.
    const auto showCount = [&](bool now) {
        if (now || shown.elapsed() >= 200) {
            RecordNumber->setText(QString::number(groups.counts().changed));
            RecordNumber->repaint();
            shown.restart();
        }
    };
    for (;;) {
        const ImportFile::Record record = file.next();
        if (file.failed())
            break;
        for (QString App::*property : kCleared)
            (app.*property).clear();
        app.Status = QStringLiteral("P1");

        const QStringList& fields = record.cells;
        const qint64 fieldCount = fields.size();
        // A line whose cells would land in the wrong fields is passed over.
        const bool fits = ImportFile::fits(fields, DataList->ListCount());
        if (!fits)
            AddLog(unfitLine(record.line, fieldCount, DataList->ListCount()));
        const std::optional<QString> id = fits && idColumn >= 1 && idColumn <= fieldCount
                                              ? accountID(fields[idColumn - 1])
                                              : std::nullopt;
        qint64 changed = 0;
        groups.begin();
        // One read of the account tells whether there is one and holds what a load would
        // put into the current student; that is put there once, for the last line (what
        // loading each account in turn leaves), with the photo.
        std::optional<KVB::StoredAccount> account =
            id ? store.ReadAccount(*id, readColumns) : std::nullopt;
        lastLineFound = account.has_value();
        if (!account) {
            ++rejected;
        } else {
            set.clear();
            figures.clear();
            for (qint64 j = 1; j <= fieldCount; ++j) {
                for (size_t f = 1; f < kCount; ++f) {
                    if (column[f] != j)
                        continue;
                    const Field& field = kFields[f];
                    setField(field, fields[j - 1], *id);
                }
            }
            // The line is whole or not written: its figures undo its other fields.
            const bool saved = store.SaveAccount(*account, set, figureChanges(*account, figures));
            last = std::move(account);
            lastSet = set;
            if (saved) {
                changed = 1;
            } else {
                // Refused (a posting changed what the line changes, or the store failed): the
                // account keeps what it had.
                AddLog(QStringLiteral("Record: ") + *id + QStringLiteral(" was not changed."));
                ++rejected;
            }
            if (app.quitRequested())
                return;
        }
        groups.lineDone({0, 0, changed}, record.lines);
        if (groups.lost())
            break;
        showCount(false);
        if (file.atEnd())
            break;
    }
    file.close();
    if (last) {
        // The columns a line's read left out are as they were: its save wrote none of them.
        if (last->read != KVB::kWholeAccount) {
            if (const std::optional<KVB::StoredAccount> whole =
                    store.ReadAccount(last->text(&App::ID)))
                last->fill(*whole);
        }
        // After a line without an account only the fields a line does not clear keep what
        // the last account loaded gave them.
        store.LoadAccount(*last, lastLineFound ? lastSet : kCleared);
        if (!lastLineFound)
            app.Status = QStringLiteral("P1");
        app.pict = store.GetImage(last->text(&App::ID));
    }
    const bool whole = groups.end() && !file.failed();
    showCount(true);
    if (groups.lost())
        AddLog(QStringLiteral("Import stopped: the data file did not keep the changes read. "
                              "The lines from line ") +
               QString::number(groups.savedLines() + 1) + QStringLiteral(" on were not changed."));
    if (!whole) {
        fail();
        return;
    }

    const QString cr(QChar(13));
    AddLog(cr);
    AddLog(QString::number(groups.counts().changed) + QStringLiteral(" Records were changed"));
    AddLog(QString::number(rejected) + QStringLiteral(" Records were rejected"));
    AddLog(cr);
    AddLog(cr);
    Progress::closeIfOpen();
    ResetFieldList();
}
