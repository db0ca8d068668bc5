#include "tools/SNACS.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "store/RecordSet.h"

#include <QDir>
#include <QSaveFile>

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
    const QStringList parts = transDate.split(QLatin1Char('-'));
    return parts.value(1) + QLatin1Char('/') + parts.value(2).left(2) + QLatin1Char('/') +
           parts.value(0);
}

} // namespace

SNACS::SNACS() : WorkDialog(QStringLiteral("SNACS"), QSize(600, 400), MinimizeMaximize)
{
    const QFont groupFont = designFont(QString(), 16, true);
    const QFont fourteen = designFont(QString(), 14);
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
    Label1 = label("Begin Date", {371, 217, 72, 20});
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
    CBIncludeStudentHeaders = check("Include Headers", {66, 245, 145, 20}, false);
    AltSiteName = field({411, 70, 170, 22});
    AltSiteCode = field({292, 70, 108, 22});
    Label4 = label("Alt. Site Name", {411, 50, 100, 20});
    Label3 = label("Alt. Site Code", {292, 49, 100, 20});
    CBUseTracks = check("Use Track Name and Number", {292, 20, 297, 20}, true);
    LocalAgencyCode = field({292, 125, 140, 22});
    Label5 = label("Local Agency Code", {292, 104, 140, 20});

    connect(Reset, &QPushButton::clicked, this, &SNACS::Reset_Action);
    connect(BtnPos, &QPushButton::clicked, this, &SNACS::BtnPos_Action);
    connect(BtnEligibility, &QPushButton::clicked, this, &SNACS::BtnEligibility_Action);
    connect(BtnStudent, &QPushButton::clicked, this, &SNACS::BtnStudent_Action);
}

void SNACS::Reset_Action()
{
    const QDate today = Dates::today();
    for (CalendarDate* d : {CDBegin1, CDEnd1}) {
        d->NewDate->setYear(today.year());
        d->NewDate->setMonth(today.month());
        d->NewDate->setDay(today.day());
    }
}

bool SNACS::BuildTracks()
{
    KVB* store = App().RDB.get();
    auto students = store ? store->SNACSStudents() : std::nullopt;
    if (!students)
        return false;
    m_students = std::move(*students);
    QHash<QString, QString> tracks;
    tracks.reserve(qsizetype(m_students.size()));
    for (const KVB::SNACSStudent& s : m_students)
        tracks.insert(s.ID, s.Track);
    TracksDictionary = std::move(tracks);
    return true;
}

std::pair<QString, QString> SNACS::site(const QString& track, const QString& altCode,
                                        const QString& altName) const
{
    if (!CBUseTracks->isChecked())
        return {altCode, altName};
    // Only tracks 1 to 6 carry names.
    bool number = false;
    const int n = track.toInt(&number);
    const QString name = number && n >= 1 && n <= 6 ? App().Tracks[size_t(n)] : QString();
    return {track, name};
}

SNACS::Lines SNACS::eachStudent(const StudentLines& lines) const
{
    return [this, lines](const Write& write, QString* reason) {
        for (const KVB::SNACSStudent& student : m_students) {
            const std::optional<QList<QStringList>> studentLines = lines(student, reason);
            if (!studentLines)
                return false;
            for (const QStringList& line : *studentLines) {
                if (!write(line))
                    return true; // the file's own failure, which writeExport reports
            }
        }
        return true;
    };
}

void SNACS::writeExport(const QString& proposedName, const QStringList& header, const Lines& lines)
{
    const QString path = Prompt::saveFile({QString(), proposedName, QString(), QString()});
    if (path.isEmpty())
        return;
    // Written aside and put in place only when whole: a failed export leaves no half file.
    QSaveFile file(path);
    QString reason;
    QString text;
    // It names every student: its owner's alone.
    bool written = SavedText::openOwnerOnly(file);
    const Write write = [&file, &text, &written](const QStringList& fields) {
        if (!written)
            return false;
        text.resize(0);
        SavedText::appendTabFields(text, fields);
        const QByteArray line = (text + QStringLiteral("\r\n")).toUtf8();
        written = file.write(line) == line.size();
        return written;
    };
    if (written && !header.isEmpty())
        write(header);
    if (written && !lines(write, &reason))
        written = false;
    if (written && file.commit())
        return;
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
    KVB& store = *App().RDB;
    const QStringList header = CBIncludePOSHeaders->isChecked()
                                   ? names({"Site Code", "Site Name", "Student Local ID",
                                            "Student Last Name", "Student First Name", "Student MI",
                                            "Serving Date", "Eligibility", "Meal Type"})
                                   : QStringList();
    writeExport(QStringLiteral("POS-") + today + QStringLiteral(".csv"), header,
                [&](const Write& write, QString* reason) {
                    const bool read = store.SNACSMeals(begin, end, [&](const KVB::SNACSMeal& meal) {
                        const auto [code, name] = site(meal.Track, altCode, altName);
                        write({code, name, meal.ID, meal.Last, meal.First, QString(),
                               servingDate(meal.TransDate), meal.Eligibility.left(1), meal.Trans});
                    });
                    if (!read)
                        *reason = QStringLiteral("the meals of the period could not be read");
                    return read;
                });
}

void SNACS::BtnEligibility_Action()
{
    const QDate qualification = DateQualification->NewDate->date();
    if (!BuildTracks())
        return;
    KVB& store = *App().RDB;
    const QStringList header =
        CBIncludeStudentHeaders->isChecked()
            ? names({"Student Local ID", "Student Last Name", "Student First Name", "Student MI",
                     "Eligibility", "Approval Date", "Reason", "Notes"})
            : QStringList();
    // Whole days: an application qualifies when it is dated before the qualification day.
    const QDateTime when = qualification.startOfDay();
    writeExport(
        QStringLiteral("Eligibility-") + Dates::sqlDate(qualification) + QStringLiteral(".csv"),
        header,
        eachStudent([&](const KVB::SNACSStudent& s,
                        QString* reason) -> std::optional<QList<QStringList>> {
            const std::optional<QString> answer = store.QualifyingApplication(s.ID, when);
            if (!answer) {
                *reason = QStringLiteral("the applications of student ") + s.ID +
                          QStringLiteral(" could not be read");
                return std::nullopt;
            }
            QString approval;
            QString why = *answer;
            if (answer->contains(QLatin1Char('^'))) {
                approval = answer->section(QLatin1Char('^'), 0, 0);
                why = answer->section(QLatin1Char('^'), 1);
            }
            // The "Notes" column of the header has no field in the lines.
            return QList<QStringList>{
                {s.ID, s.Last, s.First, QString(), s.Status.left(1), approval, why}};
        }));
}

void SNACS::BtnStudent_Action()
{
    const QString today = Dates::sqlDate(Dates::today());
    if (!BuildTracks())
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
    writeExport(QStringLiteral("Student-") + today + QStringLiteral(".csv"), header,
                eachStudent([&](const KVB::SNACSStudent& s,
                                QString*) -> std::optional<QList<QStringList>> {
                    const QString code = site(s.Track, altCode, QString()).first;
                    QStringList fields = {LocalAgency, code,      s.ID,        QString(), s.First,
                                          s.Last,      QString(), s.Birthdate, s.Grade,   QString(),
                                          QString(),   s.Address, QString(),   QString(), s.City,
                                          s.ST,        s.Zip};
                    for (int i = 0; i < 12; ++i)
                        fields << QString();
                    fields << s.EnrollmentDate << QString();
                    return QList<QStringList>{fields};
                }));
}
