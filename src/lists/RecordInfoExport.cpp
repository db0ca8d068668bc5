#include "lists/RecordInfoExport.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "store/KVB.h"

#include <QHash>

#include <optional>
#include <vector>

namespace RecordInfoExport {

namespace {
// A field box: its caption and the property a student and a family load fill for it (none:
// families have no such field).
struct Field {
    const char* caption;
    QString App::*student;
    QString App::*family;
};
const Field kFields[kBoxes - 1] = {
    {"First", &App::First, &App::FamFirst},
    {"Last", &App::Last, &App::FamLast},
    {"Address", &App::Address, &App::FamAddress},
    {"City", &App::City, &App::FamCity},
    {"State", &App::ST, &App::FamState},
    {"Zip", &App::Zip, &App::FamZip},
    {"Phone", &App::Phone, &App::FamPhone},
    {"Email", &App::email, &App::FamEmail},
    {"ID", &App::ID, &App::FamID},
    {"PIN", &App::PIN, &App::FamPIN},
    {"FamilyID", &App::FamID, nullptr},
    {"Status", &App::Status, nullptr},
    {"Teacher", &App::Teacher, nullptr},
    {"Grade", &App::Grade, nullptr},
    {"Note", &App::Notes, &App::FamNote},
    {"Balance", &App::Balance, &App::FamBalance},
    {"Track", &App::Track, nullptr},
    {"Lunches", &App::Lunches, nullptr},
    {"Breakfasts", &App::Breakfasts, nullptr},
    {"Milks", &App::Milks, nullptr},
    {"Snacks", &App::Snacks, nullptr},
    {"Ala Carte", &App::Ala_Carte, nullptr},
    {"EnrollmentDate", &App::EnrollmentDate, nullptr},
};
constexpr int kFamilyBalanceBox = kBoxes - 1;
constexpr int kIDBox = 8;
const QString kFamilyOption = QStringLiteral("Include Family Balance");

bool names(const Box& box, int index)
{
    return box.ticked && box.caption == QLatin1String(kFields[index].caption);
}

bool withFamilyBalance(Kind kind, const Boxes& boxes)
{
    const Box& box = boxes[kFamilyBalanceBox];
    return kind == Kind::Student && box.ticked && box.caption == kFamilyOption;
}

void beepMissing()
{
    // As a single load tells of an account it did not find.
    Prompt::beep();
    Prompt::beep();
}

} // namespace

const QStringList& captions()
{
    static const QStringList all = [] {
        QStringList list;
        for (const Field& field : kFields)
            list << QString::fromLatin1(field.caption);
        list << kFamilyOption;
        return list;
    }();
    return all;
}

bool familyField(int box)
{
    return box >= 0 && box < kFamilyBalanceBox && kFields[box].family != nullptr;
}

QStringList header(const Boxes& boxes)
{
    QStringList cells;
    for (int b = 0; b < kFamilyBalanceBox; ++b) {
        if (boxes[size_t(b)].ticked && !boxes[size_t(b)].caption.isEmpty())
            cells << boxes[size_t(b)].caption;
    }
    if (boxes[kFamilyBalanceBox].ticked && boxes[kFamilyBalanceBox].caption == kFamilyOption)
        cells << QStringLiteral("Family Balance");
    return cells;
}

bool write(ListFile& file, Kind kind, const Boxes& boxes, const QStringList& ids,
           const std::function<void(qint64 row)>& progress)
{
    if (!file.writeLine(header(boxes), ListFile::Tabs::AfterEach))
        return false;
    KVB& store = *App().RDB;
    const bool students = kind == Kind::Student;
    // The fields that go out, in box order. A box whose caption does not name its field (a
    // family list's hidden boxes) adds nothing.
    std::vector<int> fields;
    std::vector<QString App::*> read = {&App::FamID};
    for (int b = 0; b < kFamilyBalanceBox; ++b) {
        QString App::*property = students ? kFields[b].student : kFields[b].family;
        if (names(boxes[size_t(b)], b) && property) {
            fields.push_back(b);
            read.push_back(property);
        }
    }
    const bool familyBalance = withFamilyBalance(kind, boxes);

    // What loading every account in turn would leave in App: the last account and family
    // found, and App.FamID as the last load left it.
    QString lastAccount;
    QString lastFamily;
    std::optional<QString> lastFamID;
    for (qsizetype start = 0; start < ids.size(); start += KVB::kBatchIDs) {
        const QStringList chunk = ids.mid(start, KVB::kBatchIDs);
        // The cells go from the engine's bytes to the file's without a text made for each.
        const auto accounts = students ? store.StudentBatch(chunk, read, KVB::BatchForm::Utf8)
                                       : store.FamilyBatch(chunk, read, KVB::BatchForm::Utf8);
        if (!accounts)
            return false;
        std::vector<int> columns;
        for (const int b : fields)
            columns.push_back(
                accounts->columnOf(students ? kFields[b].student : kFields[b].family));
        const int famIDColumn = accounts->columnOf(&App::FamID);

        // The families of the chunk's students, each read once: a student's family is loaded
        // when its number (the number its text begins with) is above 0.
        std::optional<KVB::AccountBatch> families;
        std::vector<qsizetype> familyOf(size_t(chunk.size()), -1);
        if (familyBalance) {
            QStringList familyIDs;
            QHash<QString, qsizetype> listed;
            for (qsizetype i = 0; i < chunk.size(); ++i) {
                // Most students have none: no text is made for their empty or 0 number.
                const QByteArrayView number = accounts->utf8(i, famIDColumn);
                if (!accounts->found(i) || number.isEmpty() || number == "0")
                    continue;
                const QString famID = QString::fromUtf8(number);
                if (Money::readNumber(famID) <= 0)
                    continue;
                const auto known = listed.constFind(famID);
                if (known != listed.constEnd()) {
                    familyOf[size_t(i)] = *known;
                } else {
                    familyOf[size_t(i)] = familyIDs.size();
                    listed.insert(famID, familyIDs.size());
                    familyIDs << famID;
                }
            }
            families =
                store.FamilyBatch(familyIDs, {&App::FamBalance, &App::FamID}, KVB::BatchForm::Utf8);
            if (!families)
                return false;
        }
        const int familyBalanceColumn = families ? families->columnOf(&App::FamBalance) : -1;
        const int familyIDColumn = families ? families->columnOf(&App::FamID) : -1;

        // What loading every account in turn would leave, of the chunk's accounts: the last
        // found, and which one's family number App.FamID holds.
        qsizetype lastFound = -1;
        enum class FamIDFrom { Before, Account, Family, Empty } famIDFrom = FamIDFrom::Before;
        qsizetype famIDAt = -1;
        qsizetype lastFamilyOf = -1; // the student
        const auto spreadsheet = SavedText::TabLines::Form::Spreadsheet;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            SavedText::TabLines* out = file.lines(ListFile::Tabs::AfterEach);
            if (!out)
                return false;
            const bool found = accounts->found(i);
            if (found) {
                for (const int column : columns)
                    out->utf8(accounts->utf8(i, column), spreadsheet);
                lastFound = i;
                famIDFrom = FamIDFrom::Account;
                famIDAt = i;
            } else {
                beepMissing();
                // Its list ID, and nothing of another account.
                for (const int b : fields)
                    out->text(b == kIDBox ? QStringView(chunk.at(i)) : QStringView(), spreadsheet);
                if (!students)
                    famIDFrom = FamIDFrom::Empty;
            }
            if (familyBalance) {
                const qsizetype f = familyOf[size_t(i)];
                if (f >= 0 && families->found(f)) {
                    out->utf8(families->utf8(f, familyBalanceColumn), spreadsheet);
                    lastFamilyOf = i;
                    famIDFrom = FamIDFrom::Family;
                    famIDAt = f;
                } else if (f >= 0) {
                    beepMissing();
                    famIDFrom = FamIDFrom::Empty;
                    out->text(QStringView(), spreadsheet);
                } else if (!found) {
                    out->text(QStringView(), spreadsheet);
                }
            }
            if (progress)
                progress(start + i);
            if (!out->endLine())
                return false;
        }
        if (lastFound >= 0)
            lastAccount = chunk.at(lastFound);
        if (lastFamilyOf >= 0)
            lastFamily = accounts->text(lastFamilyOf, famIDColumn);
        if (famIDFrom == FamIDFrom::Account)
            lastFamID = accounts->text(famIDAt, famIDColumn);
        else if (famIDFrom == FamIDFrom::Family)
            lastFamID = families->text(famIDAt, familyIDColumn);
        else if (famIDFrom == FamIDFrom::Empty)
            lastFamID = QString();
    }

    class App& app = App();
    if (!lastAccount.isNull()) {
        const auto last =
            students ? store.StudentBatch({lastAccount}) : store.FamilyBatch({lastAccount});
        if (!last)
            return false;
        last->load(0);
    }
    if (!lastFamily.isNull()) {
        const auto last = store.FamilyBatch({lastFamily});
        if (!last)
            return false;
        last->load(0);
    }
    if (lastFamID)
        app.FamID = *lastFamID;
    return true;
}

} // namespace RecordInfoExport
