/*
 * Turns table rows and files into text or bytes that can be compared exactly. The column names
 * come from the database itself, one SELECT writes each value in a form that shows its type, and
 * the rows are joined into lines. The comparison reads the expected file from disk and reports the
 * first line that differs. Failures are recorded through GoogleTest.
 */
#include "support/StoredState.h"

#include "store/DbConnection.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace StoredState {

QString table(DbConnection& db, const QString& name, const QString& condition)
{
    const auto columns = db.columnList(name);
    // EXPECT records the failure but does not leave the function, so a null result still needs the
    // return below.
    EXPECT_TRUE(columns) << name.toStdString();
    if (!columns)
        return {};
    QStringList cells{QStringLiteral("rowid")};
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        // A pending row's own key is made at random: it is left out, as the program's files
        // from the table leave it out.
        if (columns->text(0) == Schema::mealEntryKey())
            continue;
        const QString column = DbConnection::quotedName(columns->text(0));
        // A real goes through printf to keep its digits and a decimal point: a real 2 reads 2.0,
        // an integer 2 reads 2 and a text 2 reads '2'.
        cells << QStringLiteral("CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) ELSE "
                                "quote(%1) END")
                     .arg(column);
    }
    // The condition goes in as plain SQL, so the caller quotes the names and values in it.
    const QString sql = QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + DbConnection::quotedName(name) +
                        (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                        QStringLiteral(" ORDER BY rowid");
    const auto rows = db.select(sql);
    EXPECT_TRUE(rows) << sql.toStdString() << ": " << db.errorMessage().toStdString();
    if (!rows)
        return {};
    QString text;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QStringList line;
        for (int c = 0; c < rows->columns().size(); ++c)
            line << rows->text(c);
        text += line.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return text;
}

QString tables(DbConnection& db, const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += QStringLiteral("== ") + name + QLatin1Char('\n') + table(db, name);
    return text;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void expectGolden(const QByteArray& bytes, const QString& path)
{
    const QString full = QDir(QString::fromUtf8(PLATEWELL_TESTS_DIR)).filePath(path);
    if (qEnvironmentVariableIsSet("PLATEWELL_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(full).path());
        // This inner file closes, and so flushes, at the end of the block; the comparison below
        // then reads back what was written.
        QFile golden(full);
        EXPECT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
        golden.write(bytes);
    }
    QFile golden(full);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << full.toStdString();
    const QByteArray expected = golden.readAll();
    if (bytes == expected)
        return;
    // The first line that differs says more than two long texts side by side.
    const QList<QByteArray> got = bytes.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    qsizetype line = 0;
    while (line < got.size() && line < want.size() && got[line] == want[line])
        ++line;
    ADD_FAILURE() << path.toStdString() << " differs at line " << line + 1 << ":\n  expected: "
                  << want.value(line).toStdString() << "\n  actual:   "
                  << got.value(line).toStdString();
}

} // namespace StoredState
