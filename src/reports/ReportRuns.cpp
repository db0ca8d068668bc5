/*
 * Helpers a report run uses around its database transaction: the questions it puts to the office,
 * the saving of its last report file, and the telling of a run that was lost. A mark from markRun
 * counts the run's summary rows, and lostRun compares it with a fresh count when the end of the
 * transaction is in doubt. RunLoss remembers a lost connection or a transaction the engine ended,
 * so it must be asked before the run gives up its hold. sayLost and sayEnded then put the result
 * into words.
 */
#include "reports/ReportRuns.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/SavedText.h"
#include "store/KVB.h"

#include <QFileInfo>

namespace ReportRuns {

namespace {
QString choices(const QStringList& lines)
{
    const QString cr = GeneralUtils::CR();
    return QStringLiteral("Please choose one of the following: ") + cr + cr + lines.join(cr);
}
} // namespace

// The skip choice adds both a third button and its line in the explanation, so the numbered lines
// and the captions must be changed together.
Prompt::Question retryDialog(const QString& message, bool skip)
{
    Prompt::Question ask;
    ask.icon = Prompt::Icon::Caution;
    ask.message = message;
    ask.defaultCaption = QStringLiteral("Try Again");
    ask.cancelCaption = QStringLiteral("Exit Post Process");
    if (skip) {
        ask.alternateCaption = QStringLiteral("Skip");
        ask.explanation = choices({QStringLiteral("1) Try Again"),
                                   QStringLiteral("2) Skip and check record later"),
                                   QStringLiteral("3) Exit Post Process with out saving chages")});
    } else {
        ask.explanation = choices({QStringLiteral("1) Try Again"),
                                   QStringLiteral("2) Exit Post Process with out saving chages")});
    }
    return ask;
}

QString staleListText()
{
    return QStringLiteral("The pending entries no longer match this report: an entry was "
                          "removed or posted since the report was opened. Nothing was posted. "
                          "Please open the report again.");
}

// Answers false at the first answer that refuses; the questions after it are dropped unasked. With
// nothing held it answers true.
bool askHeld(std::vector<HeldQuestion>& held)
{
    // The list is emptied before the first question shows, so a question held while these are
    // answered lands in a fresh list and the loop's own list doesn't change under it.
    const std::vector<HeldQuestion> asked = std::exchange(held, {});
    for (const HeldQuestion& one : asked) {
        if (!one.answered(Prompt::question(one.question)))
            return false;
    }
    return true;
}

namespace {
// Error 0 means the file was written, and nothing is said.
void sayNotSaved(int error, const QString& kind)
{
    if (error == 0)
        return;
    Prompt::message(QStringLiteral("There was an error: ") + QString::number(error),
                    Prompt::Icon::Stop);
    Prompt::message(QStringLiteral("We were unable to create the Last ") + kind +
                        QStringLiteral(" Report. Please report the error to Ostrel."),
                    Prompt::Icon::Stop);
}

// A link or a pipe under the report's name is named, and the report not saved (a folder there
// fails the save as before).
bool refusedName(const QString& path, const QString& kind)
{
    const QString refusal = BoundedFile::refusalToWrite(path);
    const QFileInfo info(path);
    // isDir follows links, so a link to a folder counts as one too; the isSymLink test keeps such
    // a link among the refused names. A real folder goes on to the save, whose error number is
    // then shown.
    if (refusal.isEmpty() || (info.isDir() && !info.isSymLink()))
        return false;
    Prompt::message(refusal + QStringLiteral(" The Last ") + kind +
                        QStringLiteral(" Report was not saved: move it out of its folder."),
                    Prompt::Icon::Stop);
    return true;
}
} // namespace

void saveLastReport(const QString& path, const QStringList& lines, const QString& kind)
{
    // An earlier file of the same name is replaced.
    if (!refusedName(path, kind))
        sayNotSaved(SavedText::writeLines(path, lines), kind);
}

void saveLastReport(const QString& path, std::initializer_list<QByteArrayView> bytes,
                    const QString& kind)
{
    if (!refusedName(path, kind))
        sayNotSaved(SavedText::writeBytes(path, bytes), kind);
}

namespace {
// printedAsIn recognises the block by this exact line, so a changed text would no longer match
// files saved with the old one.
const QString kPrintedAs = QStringLiteral("PRINTED AS");
} // namespace

QStringList printedAs(const QStringList& texts)
{
    return QStringList{kPrintedAs} + texts;
}

std::optional<QStringList> printedAsIn(const QStringList& lines, qsizetype at, qsizetype count)
{
    if (at < 1 || lines.size() < at + count || lines.at(at - 1) != kPrintedAs)
        return std::nullopt;
    return lines.mid(at, count);
}

QString headingMoment(const QDate& day, const QTime& time)
{
    return Dates::longDate(day) + QStringLiteral("  ") + Dates::longTime(time);
}

QString headingMoment(const QDateTime& when)
{
    return headingMoment(when.date(), when.time());
}

// True once the connection was lost or the engine ended the transaction by itself, and it stays
// true after a reconnect. The second case is seen when the run still holds a transaction but the
// open store has none.
bool RunLoss::lost(const KVB& store)
{
    // Read only when the loss is first noticed, so later calls can't change whether it was a busy
    // store.
    if (!m_connectionLost && store.connectionLost())
        m_busy = store.RBData->lost() == DbConnection::Lost::Busy;
    m_connectionLost = m_connectionLost || store.connectionLost();
    // Looked at right after the run's failed statements, so the error is still that one's.
    if (m_holding && !m_connectionLost && !m_ended && store.isOpen() &&
        !store.RBData->inTransaction())
        m_ended = Ended{store.RBData->errorCode(), store.RBData->errorMessage()};
    return m_connectionLost || m_ended;
}

// Answers whether a transaction is still open for the caller to roll back.
bool RunLoss::toRollBack(const KVB& store)
{
    // A transaction lost with its session stays open until it is ended.
    const bool open = store.isOpen() && store.RBData->inTransaction();
    // A transaction the engine ended is noticed before the run lets go of it.
    if (!open)
        lost(store);
    // Cleared only after the look above, which needs it; from here on, a store without a
    // transaction is no longer taken for one the engine ended.
    m_holding = false;
    return open;
}

StoredMark markRun(const QString& summary)
{
    // A count that fails becomes -1, which lostRun treats as no mark.
    return {summary, App().RDB->SummaryCount(summary).value_or(-1)};
}

// Empty when nothing was lost. The doubtful end is tested first, since only there can the run have
// been stored after all.
std::optional<LostRun> lostRun(bool lostBefore, DbConnection::Lost atEnd, const StoredMark& mark,
                               bool canLook)
{
    if (atEnd == DbConnection::Lost::Unknown) {
        // The mark must include the run's own row, so it is at least 1; a lower one proves
        // nothing.
        if (!canLook || mark.seen < 1)
            return LostRun::Unknown;
        // With a mark of 3, a count of 3 now means posted and 2 means not posted; 4, or a count
        // that fails, leaves it unknown.
        const std::optional<qint64> now = App().RDB->SummaryCount(mark.summary, true);
        if (now == mark.seen)
            return LostRun::Posted;
        // The run's row is gone with its commit, unless another like it came or went meanwhile.
        return now == mark.seen - 1 ? LostRun::NotPosted : LostRun::Unknown;
    }
    if (lostBefore || atEnd == DbConnection::Lost::NotDone)
        return LostRun::NotPosted;
    return std::nullopt;
}

// The busy flag changes only the not-posted text, which then says to run again in a moment instead
// of once the server is back.
void sayLost(const QString& report, bool trial, LostRun what, bool lockMayStay, bool busy)
{
    const QString done = trial ? QStringLiteral("finished") : QStringLiteral("posted");
    const QString lock =
        lockMayStay ? QStringLiteral(" The data file lock it took may still be set: if the next "
                                     "report says the data file is locked, an administrator "
                                     "can clear it through Utilities > Reset Lock once the "
                                     "server is back.")
                    : QString();
    QString text;
    switch (what) {
    case LostRun::Posted:
        text = report + QStringLiteral(" was ") + done +
               QStringLiteral(". The connection to the database server was lost just as it was "
                              "stored, and it was found stored afterwards: do not run it "
                              "again.") +
               lock;
        break;
    case LostRun::Unknown:
        text = KVB::notStoredText(
            DbConnection::Lost::Unknown, report, done,
            QStringLiteral("Do not run it again before you know: once the server is back, look "
                           "for this run in the summary report, or open the report again: "
                           "entries it still lists were not posted.") +
                lock);
        break;
    case LostRun::NotPosted:
        text = busy ? KVB::notStoredText(DbConnection::Lost::Busy, report, done,
                                         QStringLiteral("Everything the run had done was undone, "
                                                        "so it can be run again in a moment.") +
                                             lock)
                    : KVB::notStoredText(
                          DbConnection::Lost::NotDone, report, done,
                          QStringLiteral("The database server undid everything the run had "
                                         "done, so it can be run again once the server is "
                                         "back.") +
                              lock);
        break;
    }
    Prompt::message(text, Prompt::Icon::Stop);
}

// An empty failure text leaves out the blank line too, so the message starts with the reason the
// run ended.
void sayEnded(const QString& failure, const RunLoss::Ended& ended)
{
    // This says the failed statement's full disk: the store kept it for the run.
    KVB::DiskFullSaidByWindow::takeFrom(*App().RDB);
    const QString cr = GeneralUtils::CR();
    Prompt::message((failure.isEmpty() ? QString() : failure + cr + cr) +
                        KVB::endedRunText(ended.code, ended.message),
                    Prompt::Icon::Caution);
}

} // namespace ReportRuns
