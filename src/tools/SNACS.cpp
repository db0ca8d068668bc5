/*
 * Writes three tab-separated exports: the meals of a period, the students' eligibility and the
 * student list. Each button handler first calls BuildTracks, which loads the student table into
 * m_students and fails when there is no store, and then hands writeExport a header and a function
 * that produces the lines. writeExport asks for the path, runs that function and puts the file in
 * place only if reading and writing both succeeded. The two student exports get their function
 * from eachStudent, which walks m_students, so the table must be loaded with every cell their
 * lines use.
 */
#include "tools/SNACS.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "common/WindowAccess.h"
#include "store/RecordSet.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace {

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

// "2021-09-15 11:42:07" is served on "09/15/2021": the stored digits, the time dropped.
QString servingDate(const QString& transDate)
{
    // The parts here are "2021", "09" and "15 11:42:07", and left(2) cuts the time off the last.
    // value() gives an empty string for a missing part, so an empty date comes out as "//" and not
    // as an error.
    const QStringList parts = transDate.split(QLatin1Char('-'));
    return parts.value(1) + QLatin1Char('/') + parts.value(2).left(2) + QLatin1Char('/') +
           parts.value(0);
}

bool isAscii(QByteArrayView bytes)
{
    // Plain char may be signed, and a byte from 0x80 up would then be negative and pass the test;
    // the cast to uchar prevents that. Empty input counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The `n`th of the parts of `text` between its dashes; empty when it has fewer.
QByteArrayView dashPart(QByteArrayView text, int n)
{
    // For part 1 of "2021-09-15 11:42:07" one round leaves "09-15 11:42:07", and the cut below at
    // the next dash gives "09". The result is a view into the caller's bytes and lasts only as
    // long as they do.
    for (; n > 0; --n) {
        const qsizetype dash = text.indexOf('-');
        if (dash < 0)
            return {};
        text = text.sliced(dash + 1);
    }
    const qsizetype dash = text.indexOf('-');
    return dash < 0 ? text : text.first(dash);
}

// Writes the serving date of a meal posted at `transDate` (as the store hands it), as
// servingDate gives it; `scratch` keeps its room from meal to meal.
void writeServingDate(SavedText::TabLines& out, QByteArrayView transDate, QByteArray& scratch)
{
    // Beyond ASCII a character may take more than one byte: those are cut as text.
    if (!isAscii(transDate)) {
        out.text(servingDate(QString::fromUtf8(transDate)));
        return;
    }
    const QByteArrayView day = dashPart(transDate, 2);
    // resize(0) keeps the allocated memory for the next meal, where clear() would give it back.
    scratch.resize(0);
    scratch += dashPart(transDate, 1);
    scratch += '/';
    // first() must not be asked for more bytes than there are, so a day shorter than two
    // characters is taken whole.
    scratch += day.first(std::min<qsizetype>(day.size(), 2));
    scratch += '/';
    scratch += dashPart(transDate, 0);
    out.utf8(scratch);
}

// The first character of `cell` (as the store hands it).
void writeFirstCharacter(SavedText::TabLines& out, QByteArrayView cell)
{
    // The test for empty has to come first, since front() needs at least one byte. An ASCII byte
    // is a whole character; any other lead byte is only a part of one, so the cell is decoded
    // before it is cut.
    if (cell.isEmpty() || uchar(cell.front()) < 0x80)
        out.utf8(cell.first(std::min<qsizetype>(cell.size(), 1)));
    else
        out.text(QString::fromUtf8(cell).left(1));
}

// A site code and name as the file holds them.
QByteArray siteFields(const std::pair<QString, QString>& site)
{
    // The tab between the two fields is added here, so the result fills two columns when it is
    // written in one piece.
    QByteArray fields;
    SavedText::appendTabField(fields, site.first);
    fields += '\t';
    SavedText::appendTabField(fields, site.second);
    return fields;
}

} // namespace

SNACS::SNACS() : WorkDialog(QStringLiteral("SNACS"), QSize(600, 400), MinimizeMaximize)
{
    const QFont groupFont = designFont(QString(), 16, true);
    const QFont fourteen = designFont(QString(), 14);
    // These helpers make each control a child of the dialog, so Qt deletes the controls together
    // with it.
    const auto group = [this, &groupFont](const char* caption, const QRect& at) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), this);
        box->setGeometry(at);
        box->setFont(groupFont);
        return box;
    };
    const auto label = [this](const char* caption, const QRect& at) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setGeometry(at);
        return l;
    };
    const auto button = [this](const char* caption, const QRect& at) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setGeometry(at);
        // In a Qt dialog, Enter pressed in a text field can trigger an auto-default button;
        // without this, typing a site code could start an export.
        b->setAutoDefault(false);
        return b;
    };
    const auto check = [this](const char* caption, const QRect& at, bool on) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        c->setGeometry(at);
        c->setChecked(on);
        return c;
    };
    const auto date = [this](const QRect& at) {
        auto* d = new CalendarDate(this);
        d->setGeometry(at);
        return d;
    };
    const auto field = [this](const QRect& at) {
        auto* f = new QLineEdit(this);
        f->setGeometry(at);
        return f;
    };

    GroupBox1 = group("POS Export File", {279, 176, 310, 158});
    CDBegin1 = date({448, 207, 136, 36});
    CDEnd1 = date({448, 240, 136, 36});
    Reset = button("Reset", {294, 229, 65, 22});
    Reset->setFont(fourteen);
    Label1 = label("Begin Date", {364, 217, 79, 20});
    Label1->setFont(fourteen);
    Label2 = label("End Date", {373, 249, 72, 20});
    Label2->setFont(fourteen);
    BtnPos = button("Create POS File", {448, 300, 130, 22});
    CBIncludePOSHeaders = check("Include Headers", {294, 300, 145, 20}, false);
    GroupBox2 = group("ELIGIBILITY Export", {10, 13, 257, 122});
    DateQualification = date({121, 46, 136, 36});
    BtnEligibility = button("Create Eligibility File", {91, 103, 166, 22});
    GroupBox3 = group("STUDENT Export", {10, 176, 257, 144});
    BtnStudent = button("Create Student File", {46, 276, 166, 22});
    // This box governs the header of the eligibility file too, although it stands in the student
    // group.
    CBIncludeStudentHeaders = check("Include Headers", {66, 245, 145, 20}, false);
    AltSiteName = field({411, 70, 170, 22});
    AltSiteCode = field({292, 70, 108, 22});
    Label4 = label("Alt. Site Name", {411, 50, 100, 20});
    Label3 = label("Alt. Site Code", {292, 49, 100, 20});
    // On at the start, so the alternative site code and name have no effect until the user clears
    // it.
    CBUseTracks = check("Use Track Name and Number", {292, 20, 297, 20}, true);
    LocalAgencyCode = field({292, 125, 140, 22});
    Label5 = label("Local Agency Code", {292, 104, 140, 20});
    WindowAccess::name({{DateQualification->NewDate, "Qualification date"}});

    connect(Reset, &QPushButton::clicked, this, &SNACS::Reset_Action);
    connect(BtnPos, &QPushButton::clicked, this, &SNACS::BtnPos_Action);
    connect(BtnEligibility, &QPushButton::clicked, this, &SNACS::BtnEligibility_Action);
    connect(BtnStudent, &QPushButton::clicked, this, &SNACS::BtnStudent_Action);
}

void SNACS::Reset_Action()
{
    // Today is read once for both ends, so that they cannot differ when midnight passes in
    // between.
    const QDate today = Dates::today();
    for (CalendarDate* d : {CDBegin1, CDEnd1}) {
        d->NewDate->setYear(today.year());
        d->NewDate->setMonth(today.month());
        d->NewDate->setDay(today.day());
    }
}

// Loads the student table with ID, track and the cells the caller names. A line function that uses
// a further cell needs it added to its handler's call. On failure nothing is shown here and
// m_students keeps its earlier contents, so the caller has to stop on false.
bool SNACS::BuildTracks(std::initializer_list<KVB::SNACSStudentTable::Cell> cells)
{
    KVB* store = App().RDB.get();
    std::vector<KVB::SNACSStudentTable::Cell> read = {KVB::SNACSStudentTable::ID,
                                                      KVB::SNACSStudentTable::Track};
    read.insert(read.end(), cells);
    auto students = store ? store->SNACSStudents(read) : std::nullopt;
    if (!students)
        return false;
    m_students = std::move(students);
    return true;
}

std::optional<QHash<QString, QString>> SNACS::TracksDictionary() const
{
    // No table loaded is told apart from a table without students, which gives an empty
    // dictionary.
    if (!m_students)
        return std::nullopt;
    using Cell = KVB::SNACSStudentTable::Cell;
    QHash<QString, QString> tracks;
    tracks.reserve(qsizetype(m_students->size()));
    // If an ID occurs twice, the track of its later row stays, as insert() replaces the value.
    for (size_t s = 0; s < m_students->size(); ++s)
        tracks.insert(QString::fromUtf8(m_students->cell(s, Cell::ID)),
                      QString::fromUtf8(m_students->cell(s, Cell::Track)));
    return tracks;
}

std::pair<QString, QString> SNACS::site(const QString& track, const QString& altCode,
                                        const QString& altName) const
{
    // With the box cleared, every student and meal gets the alternative pair, whatever the track.
    if (!CBUseTracks->isChecked())
        return {altCode, altName};
    // Only tracks 1 to 6 carry names.
    bool number = false;
    const int n = track.toInt(&number);
    // Track "3" gives the code "3" and the name in Tracks[3]. Track "7" or "K" keeps its code but
    // gets an empty name, and the range check also keeps the index inside the names.
    const QString name = number && n >= 1 && n <= 6 ? App().Tracks[size_t(n)] : QString();
    return {track, name};
}

// Wraps a function for one student into one for the whole table. Nothing is read here: the result
// holds a copy of `lines` and a pointer to the dialog, and looks at m_students only when it is
// run.
SNACS::Lines SNACS::eachStudent(const StudentLines& lines) const
{
    return [this, lines](SavedText::TabLines& out, QString* reason) {
        // Without a loaded table the loop makes no round and the export succeeds with no student
        // lines.
        for (size_t s = 0; m_students && s < m_students->size(); ++s) {
            if (!lines({*m_students, s}, out, reason))
                return false;
            if (out.failed())
                return true; // the file's own failure, which writeExport reports
        }
        return true;
    };
}

// Asks for a path and writes header and lines there, reporting a failure to the user. `lines`
// returns false when its data could not be read and may put the cause in `reason`; errors of the
// file itself are found by the flush and commit at the end.
void SNACS::writeExport(const QString& proposedName, const QStringList& header, const Lines& lines)
{
    // A cancelled dialog gives an empty path and ends the export silently, before a file is
    // touched.
    const QString path = Prompt::saveFile({QString(), proposedName, QString(), QString()});
    if (path.isEmpty())
        return;
    // Written aside and put in place only when whole: a failed export leaves no half file.
    QSaveFile file(path);
    QString reason;
    // It names every student: its owner's alone.
    bool written = SavedText::openOwnerOnly(file);
    SavedText::TabLines out(file);
    if (written && !header.isEmpty()) {
        for (const QString& name : header)
            out.text(name);
        out.endLine();
    }
    if (written && !lines(out, &reason))
        written = false;
    // The order matters: flush() hands over what is still buffered, and commit() then moves the
    // finished file into place. If an earlier step failed, commit() is never reached.
    if (written && out.flush() && file.commit())
        return;
    // Discards the temporary file, so a file that already stood at the path remains as it was.
    file.cancelWriting();
    if (reason.isEmpty())
        reason = QStringLiteral("it could not be written there");
    Prompt::message(QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" was not written: ") + reason + QLatin1Char('.'),
                    Prompt::Icon::Stop);
}

void SNACS::BtnPos_Action()
{
    const QString today = Dates::sqlDate(Dates::today());
    const QString begin = Dates::sqlDate(CDBegin1->NewDate->date());
    const QString end = Dates::sqlDate(CDEnd1->NewDate->date());
    if (!BuildTracks())
        return;
    const QString altCode = AltSiteCode->text();
    const QString altName = AltSiteName->text();
    // BuildTracks returns true only when there is a store, so the pointer can be followed here.
    KVB& store = *App().RDB;
    const QStringList header = CBIncludePOSHeaders->isChecked()
                                   ? names({"Site Code", "Site Name", "Student Local ID",
                                            "Student Last Name", "Student First Name", "Student MI",
                                            "Serving Date", "Eligibility", "Meal Type"})
                                   : QStringList();
    writeExport(
        QStringLiteral("POS-") + today + QStringLiteral(".csv"), header,
        [&](SavedText::TabLines& out, QString* reason) {
            // The site of a meal, made again only when its track is not the meal before's:
            // an account's meals follow one another.
            const bool useTracks = CBUseTracks->isChecked();
            // With the track box cleared these cells serve for the whole file, as the test in the
            // loop then never replaces them.
            QByteArray siteCells = siteFields({altCode, altName});
            // Empty until the first meal, which forces the site to be worked out once. A plain
            // empty byte array would equal an empty first track and leave the alternative site in
            // place.
            std::optional<QByteArray> siteTrack; // the track of siteCells
            QByteArray scratch;
            const bool read = store.SNACSMeals(begin, end, [&](const KVB::SNACSMeal& meal) {
                // The callback cannot stop the store's reading, so after a write error the
                // remaining meals are passed over. The failure itself comes to light in
                // writeExport.
                if (out.failed())
                    return;
                // For meals with the tracks 3, 3 and 5 the site is built twice, for the first and
                // the third.
                if (useTracks && (!siteTrack || meal.Track != QByteArrayView(*siteTrack))) {
                    siteCells = siteFields(site(QString::fromUtf8(meal.Track), altCode, altName));
                    // A copy is kept, not the view, so that the next comparison does not depend on
                    // how long the store's bytes last.
                    siteTrack = meal.Track.toByteArray();
                }
                // Two site columns, ID, last name, first name and an empty middle initial make
                // six; date, eligibility and meal type bring the line to the nine columns of the
                // header.
                out.written(siteCells).utf8(meal.ID).utf8(meal.Last).utf8(meal.First).text({});
                writeServingDate(out, meal.TransDate, scratch);
                writeFirstCharacter(out, meal.Eligibility);
                out.utf8(meal.Trans).endLine();
            });
            if (!read)
                *reason = QStringLiteral("the meals of the period could not be read");
            return read;
        });
}

void SNACS::BtnEligibility_Action()
{
    const QDate qualification = DateQualification->NewDate->date();
    using Cell = KVB::SNACSStudentTable::Cell;
    // The cells named here must cover those read in the line function below, apart from the ID,
    // which BuildTracks adds itself.
    if (!BuildTracks({Cell::Last, Cell::First, Cell::Status}))
        return;
    KVB& store = *App().RDB;
    const QStringList header =
        CBIncludeStudentHeaders->isChecked()
            ? names({"Student Local ID", "Student Last Name", "Student First Name", "Student MI",
                     "Eligibility", "Approval Date", "Reason", "Notes"})
            : QStringList();
    // Whole days: an application qualifies when it is dated before the qualification day.
    const QDateTime when = qualification.startOfDay();
    // Declared ahead of the line function, which refers to it, but filled only once the path is
    // chosen. It must hold a value before `students` runs, because the lookup there follows it
    // without a check.
    std::optional<QHash<QByteArray, QString>> answers;
    const Lines students =
        eachStudent([&answers](const KVB::SNACSStudent& s, SavedText::TabLines& out, QString*) {
            // The applications are keyed by the UTF-8 of the ID as text.
            const QByteArrayView id = s.cell(Cell::ID);
            // For plain ASCII the key borrows the cell's bytes without a copy, which is enough for
            // the length of the lookup. Other IDs go through text and back, so that they take the
            // same form as the stored keys.
            const QString answer =
                answers->value(isAscii(id) ? QByteArray::fromRawData(id.data(), id.size())
                                           : QString::fromUtf8(id).toUtf8());
            // The date before the "^", the reason after it; an answer without one is the reason.
            const qsizetype caret = answer.indexOf(QLatin1Char('^'));
            // "2021-08-30^abc" has its caret at 10: the first 10 characters are the date and "abc"
            // from 11 on is the reason. Without a caret the position is -1, so the date is empty
            // and the reason starts at 0. A student without an application gets both empty.
            const QStringView approval = QStringView(answer).first(std::max<qsizetype>(caret, 0));
            const QStringView why = QStringView(answer).sliced(caret + 1);
            // The "Notes" column of the header has no field in the lines.
            out.utf8(id).utf8(s.cell(Cell::Last)).utf8(s.cell(Cell::First)).text({});
            writeFirstCharacter(out, s.cell(Cell::Status));
            out.text(approval).text(why).endLine();
            return true;
        });
    writeExport(QStringLiteral("Eligibility-") + Dates::sqlDate(qualification) +
                    QStringLiteral(".csv"),
                header, [&](SavedText::TabLines& out, QString* reason) {
                    // Read only now, so a cancelled file dialog costs no query. A failed read
                    // returns false with its reason, and writeExport then leaves no file.
                    answers = store.QualifyingApplications(when);
                    if (!answers) {
                        *reason = QStringLiteral("the students' applications could not be read");
                        return false;
                    }
                    return students(out, reason);
                });
}

void SNACS::BtnStudent_Action()
{
    const QString today = Dates::sqlDate(Dates::today());
    using Cell = KVB::SNACSStudentTable::Cell;
    if (!BuildTracks({Cell::Last, Cell::First, Cell::Address, Cell::City, Cell::ST, Cell::Zip,
                      Cell::Grade, Cell::Birthdate, Cell::EnrollmentDate}))
        return;
    const QString altCode = AltSiteCode->text();
    LocalAgency = LocalAgencyCode->text();
    const QStringList header = CBIncludeStudentHeaders->isChecked()
                                   ? names({"Locan Agency Code",
                                            "Local Site Code",
                                            "Local Student ID",
                                            "State Student ID",
                                            "Student First Name",
                                            "Student Last Name",
                                            "Student Middle Name",
                                            "Birthdate",
                                            "Grade",
                                            "Ethnicity",
                                            "Race",
                                            "Street Address Line 1",
                                            "Street Address Line2",
                                            "Apartment",
                                            "City",
                                            "State",
                                            "Zip",
                                            "Guardian First Name",
                                            "Guardian Last Name",
                                            "Guardian Middle Name",
                                            "Guardian Work/Cell Phone Number",
                                            "Home Phone Number",
                                            "Guardian Email",
                                            "Addl Guardian First Name",
                                            "Addl Guardian Last Name",
                                            "Addl Guardian Middle Name",
                                            "Addl Guardian Work Phone Number",
                                            "Addl Home/Cell Phone Number",
                                            "Addl Guardian Email",
                                            "Enrollment Date",
                                            "Withdrawal Date"})
                                   : QStringList();
    // The agency is the same on every line, so its field is prepared once and written as it
    // stands.
    QByteArray agency;
    SavedText::appendTabField(agency, LocalAgency);
    // The site code, made again only when the track is not the student before's.
    QByteArray code;
    // Empty at first for the same reason as in the meal export: the code must be made for the
    // first student even when that student's track is empty.
    std::optional<QByteArray> codeTrack; // the track of `code`
    writeExport(QStringLiteral("Student-") + today + QStringLiteral(".csv"), header,
                eachStudent([&](const KVB::SNACSStudent& s, SavedText::TabLines& out, QString*) {
                    const QByteArrayView track = s.cell(Cell::Track);
                    if (!codeTrack || track != QByteArrayView(*codeTrack)) {
                        code.resize(0);
                        // Only the code goes into this file, so the name is passed as empty and
                        // the second half of the pair is dropped.
                        SavedText::appendTabField(
                            code, site(QString::fromUtf8(track), altCode, QString()).first);
                        codeTrack = track.toByteArray();
                    }
                    // The empty fields hold the places of columns for which no data is written,
                    // here the state's student ID. Header and lines have 31 columns each, so a
                    // column added or removed in one must be changed in the other.
                    out.written(agency).written(code).utf8(s.cell(Cell::ID)).text({});
                    out.utf8(s.cell(Cell::First)).utf8(s.cell(Cell::Last)).text({});
                    out.utf8(s.cell(Cell::Birthdate)).utf8(s.cell(Cell::Grade)).text({}).text({});
                    out.utf8(s.cell(Cell::Address)).text({}).text({}).utf8(s.cell(Cell::City));
                    out.utf8(s.cell(Cell::ST)).utf8(s.cell(Cell::Zip));
                    // No guardian, telephone or e-mail is written.
                    for (int i = 0; i < 12; ++i)
                        out.text({});
                    // The enrollment date is column 30, after 17 columns up to the zip code and
                    // the 12 empty ones; the empty field behind it is the withdrawal date.
                    out.utf8(s.cell(Cell::EnrollmentDate)).text({}).endLine();
                    return true;
                }));
}
