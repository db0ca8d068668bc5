// The backup copy: every table of the data, row by row, into a fresh file with the schema.

#include "store/KVB.h"

#include "common/Progress.h"
#include "common/Prompt.h"
#include "store/SqliteConnection.h"

bool KVB::CreateBACKUPFile(const QString& file)
{
    ServerConnectCheck();
    if (file.isEmpty() || !isOpen())
        return false;
    Progress* progress = Progress::instance();
    auto backup = std::make_unique<SqliteConnection>();
    if (!backup->open(file)) {
        Prompt::message(QStringLiteral("Database not created"), Prompt::Icon::Stop);
        Progress::closeIfOpen();
        return false;
    }
    const auto fail = [&backup](const DbConnection& at, qint64 step) {
        const QString report = errorReport(at, QStringLiteral("CreateBACKUPFile"), step);
        backup->execute(QStringLiteral("ROLLBACK"));
        backup->close();
        Progress::closeIfOpen();
        Prompt::message(report, Prompt::Icon::Stop);
        return false;
    };
    if (!backup->execute(QStringLiteral("BEGIN")))
        return fail(*backup, 1);
    const auto tables = backup->tableList();
    if (!tables)
        return fail(*backup, 2);
    for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
        const QString table = tables->text(0);
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        progress->NameT->setText(QStringLiteral("Backing up Table ") + table +
                                 QStringLiteral("...."));
        // The table names come from the program's own schema, never from input.
        const auto rows = RBData->select(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        if (!rows)
            return fail(*RBData, 3);
        progress->ProgressBar1->setMaximum(int(rows->rowCount()));
        progress->ProgressBar1->setValue(0);
        qsizetype done = 0;
        for (const auto& row : rows->rows()) {
            DbConnection::Values values;
            for (int column = 0; column < rows->columns().size(); ++column)
                values.emplace_back(rows->columns()[column], row[size_t(column)]);
            if (!backup->insertRecord(table, values))
                return fail(*backup, 4);
            if (++done % 10 == 0) {
                progress->ProgressBar1->setValue(int(done));
                progress->refreshNow();
            }
        }
    }
    if (!backup->execute(QStringLiteral("COMMIT")))
        return fail(*backup, 5);
    backup->close();
    return true;
}
