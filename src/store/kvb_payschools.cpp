// The student list for the PaySchools payment service.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/SavedText.h"
#include "store/StoreNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace {

// A field in double quotes; a quote inside it is doubled, so the line still splits right.
QByteArray quoted(const QString& value)
{
    // For example, the value Al "Bo" Day comes out as "Al ""Bo"" Day"; an empty value still gives
    // a pair of quotes, so the field keeps its place.
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + inner.toUtf8() + '"';
}

// Text that yields no number counts as 0, so a blank track selects the first entry of Tracks and a
// blank FamilyID means no family.
qint64 leadingWhole(const QString& text)
{
    return Money::readWhole(text).value_or(0);
}

} // namespace

// Writes one line per student with an ID above 0. The lines gather in a QSaveFile, so an existing
// send.txt stays untouched until the commit.
void KVB::ExportPaySchools()
{
    ServerConnectCheck();
    class App& app = App();
    // The name is appended directly, so PSExportLocation has to end with a separator.
    const QString path = app.PSExportLocation + QStringLiteral("send.txt");
    const QFileInfo where(path);
    // An empty location needs its own test: the path would then be a bare file name, resolved
    // against the working directory, which normally exists.
    if (app.PSExportLocation.isEmpty() || !where.absoluteDir().exists()) {
        StoreNotices::message(
            QStringLiteral("I'm trying to save a send file but the chosen folder "
                           "doesn't exist.  Please make sure your backup is set up "
                           "properly and try again.") +
                QChar(13) + QChar(13) +
                QStringLiteral("No new information has been saved at this time up "
                               "at this time."),
            StoreNotices::Kind::Caution);
        return;
    }
    if (!isOpen())
        return;
    const QString columns = QStringLiteral("ID, First, Last, Teacher, Track, Status, Balance, "
                                           "Lunches, Breakfasts, FamilyID, PIN");
    QSaveFile out(path);
    bool failed = !SavedText::openOwnerOnly(out);
    const QString familyBalance =
        QStringLiteral("SELECT Family_Amt FROM Families WHERE FamilyID = ?");
    const bool read =
        !failed &&
        RBData->selectPaged(columns, QStringLiteral("Students"), QStringLiteral("ID > 0"), {},
                            [&](const DbConnection::Row& row) {
                                // The callback returns nothing and so cannot end the read itself;
                                // after a failure the remaining rows are just passed over.
                                if (failed)
                                    return;
                                // Row indexes run one above the position in the column list: ID is
                                // 1, Track 5, Balance 7, FamilyID 10 and PIN 11.
                                const qint64 track = leadingWhole(row.text(5));
                                // With three tracks only 0 to 2 pass; a single student outside
                                // that range fails the whole export, and the test also guards the
                                // index into Tracks below.
                                if (track < 0 || track >= qint64(app.Tracks.size())) {
                                    failed = true;
                                    return;
                                }
                                // A student without a family, or whose family is gone, has a family
                                // balance of 0.
                                Money::Cents family = 0;
                                const QString familyID = row.text(10);
                                if (leadingWhole(familyID) > 0) {
                                    const auto rows = RBData->select(familyBalance, {familyID});
                                    if (!rows) {
                                        failed = true;
                                        return;
                                    }
                                    if (rows->rowCount() > 0)
                                        family = Money::toCents(rows->text(0));
                                }
                                // Sixteen fields in fixed order, the PIN second and the family's
                                // number last. The empty pairs hold places, and the status field
                                // is a constant "A", not the student's Status column.
                                const QByteArray line =
                                    quoted(row.text(1)) + ',' + quoted(row.text(11)) + ',' +
                                    quoted(row.text(2)) + ",\"\"," + quoted(row.text(3)) +
                                    ",\"\"," + quoted(row.text(4)) + ",\"\",\"\"," +
                                    quoted(app.Tracks[size_t(track)]) + ",\"A\"," +
                                    quoted(Money::text(Money::toCents(row.text(7)))) + ',' +
                                    quoted(Money::text(family)) + ',' + quoted(row.text(8)) + ',' +
                                    quoted(row.text(9)) + ',' + quoted(familyID) + "\r\n";
                                if (out.write(line) != line.size())
                                    failed = true;
                            });
    // An earlier send.txt survives this exit, whereas the failure branch below removes it.
    if (!failed && !read)
        return; // the select failed: nothing is written and nothing is shown
    // A file that could not be opened also ends here, since failed was set before the read and the
    // select was skipped.
    if (failed || !out.commit()) {
        // No list at all rather than part of one.
        out.cancelWriting();
        QFile::remove(path);
        StoreNotices::message(QStringLiteral("there are no matches"), StoreNotices::Kind::Caution);
        return;
    }
    StoreNotices::beep();
    StoreNotices::beep();
    StoreNotices::message(QStringLiteral("PaySchools SEND File Created!"));
}
