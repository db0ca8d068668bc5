/*
 * Builds the SQL statements that create the database's tables and indexes, and derives from their
 * text which tables and columns are needed and which belong to the program. Nothing here runs a
 * statement. The create functions return single statements, createScript() puts them in running
 * order, and neededTables() and ownSchema() read them back through tableOf(). The exact form that
 * table() writes is therefore a contract between the two halves. The lists are built at their
 * first call and then returned by reference, unchanged.
 */
#include "store/Schema.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace Schema {

namespace {
// tableOf() splits at the same ", " that joins the definitions here, so no definition may contain
// that pair itself: a type written as "Decimal(10, 2)" would read back as an extra column named
// "2)".
QString table(const QString& name, const QStringList& columns)
{
    return QStringLiteral("Create Table ") + name + QLatin1Char('(') +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A table statement's name and column names, as table() writes them.
std::optional<NeededTable> tableOf(const QString& statement)
{
    // For "Create Table Code(Code Text)" the name starts at 13 and the bracket is at 17, so the
    // name is the 4 characters between, "Code". The inside starts at 18 and leaves out the closing
    // bracket, which gives "Code Text".
    const QString create = QStringLiteral("Create Table ");
    // The comparison minds case, so a table statement spelled "CREATE TABLE" would be passed over.
    // Index statements end here too, and callers use the nullopt to tell them apart.
    if (!statement.startsWith(create))
        return std::nullopt;
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    NeededTable found{statement.mid(create.size(), open - create.size()), {}};
    const QString inside = statement.mid(open + 1, statement.size() - open - 2);
    for (const QString& definition : inside.split(QStringLiteral(", "))) {
        // "Primary key (ID)" in Students is a constraint of the table; without this test it would
        // count as a column named "Primary". The ID of Letters carries its key within its own
        // definition and stays a column.
        if (!definition.startsWith(QLatin1String("Primary key")))
            found.columns << definition.section(QLatin1Char(' '), 0, 0);
    }
    return found;
}
} // namespace

QString createLetters()
{
    // An insert may leave ID out, as the engine then numbers the row; AUTOINCREMENT keeps it from
    // giving the number of a deleted letter to a new one.
    return table(QStringLiteral("Letters"),
                 {QStringLiteral("ID Integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE"),
                  QStringLiteral("Active Text"), QStringLiteral("Subject Text"),
                  QStringLiteral("Letter Text")});
}

QString createApplicationWithNotes()
{
    // ApplicationLink is the column that createApplicationLinkIndex() names as plain text, so
    // renaming it here means renaming it there.
    return table(QStringLiteral("Application"),
                 {QStringLiteral("ApplicationDate Text"), QStringLiteral("ApplicationMethod Text"),
                  QStringLiteral("ApplicationLink Text"), QStringLiteral("ApplicationNotes Text"),
                  QStringLiteral("ApplicationStatus Text"), QStringLiteral("ApplicationYear Text"),
                  QStringLiteral("ApplicationNumber Text")});
}

QString createParentCheck()
{
    return table(
        QStringLiteral("ParentCheck"),
        {QStringLiteral("Date Text"), QStringLiteral("Who Text"), QStringLiteral("Location Text")});
}

QString createApplicationLinkIndex()
{
    // IF NOT EXISTS lets the statement run again on a file that has the index. The Application
    // table has to exist by then.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS application_link_index ON Application "
                          "(ApplicationLink);");
}

QString createMealIDIndex()
{
    // Not unique, since several Meal rows may carry the same MealID.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS meal_mealid_index ON Meal (MealID);");
}

QString createFamilyIDIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS families_familyid_index ON Families "
                          "(FamilyID);");
}

QString createCode()
{
    // createScript() does not contain this table. ownSchema() adds the statement by itself, so
    // that the table still counts as the program's own.
    return table(QStringLiteral("Code"), {QStringLiteral("Code Text")});
}

QString createMealEntryKeyIndex()
{
    // Being unique, the index makes the database refuse a second Meal row with the same key. Rows
    // whose key is null do not clash with one another, but two rows with an empty text would. On a
    // table that already holds duplicates the statement fails.
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS meal_entrykey_index ON Meal "
                          "(EntryKey);");
}

QString mealEntryKey()
{
    // The Meal and PostedKeys tables and upgradeColumns() take the name from here, but the index
    // statements on those two tables spell it out. A new name has to be put there as well.
    return QStringLiteral("EntryKey");
}

QString createPostedKeys()
{
    return table(QStringLiteral("PostedKeys"),
                 {mealEntryKey() + QStringLiteral(" Text"), QStringLiteral("PostedDate Text"),
                  QStringLiteral("Fate Text")});
}

QStringList createPostedKeysIndexes()
{
    // createScript() picks these by position, 0 and 1, so another index added here needs its own
    // line there. Each key is held once, while many rows may share a PostedDate.
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS postedkeys_entrykey_index ON "
                           "PostedKeys (EntryKey);"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS postedkeys_posteddate_index ON "
                           "PostedKeys (PostedDate);")};
}

const QStringList& createScript()
{
    // The order matters: every index comes after the table it is on. The tables and some indexes
    // are created without IF NOT EXISTS, so the script suits an empty database and fails on one
    // that already has them. A column added here is listed by neededTables() unless
    // upgradeColumns() names it too or its whole table is in upgradeTables().
    static const QStringList script = {
        table(QStringLiteral("Families"),
              {QStringLiteral("FamilyID Integer"), QStringLiteral("First Text"),
               QStringLiteral("Last Text"), QStringLiteral("Address Text"),
               QStringLiteral("City Text"), QStringLiteral("State Text"),
               QStringLiteral("Zip Text"), QStringLiteral("Phone Text"),
               QStringLiteral("Email Text"), QStringLiteral("Students Text"),
               QStringLiteral("FamilyPIN Text"), QStringLiteral("Status Text"),
               QStringLiteral("Note Text"), QStringLiteral("Family_Amt float"),
               QStringLiteral("Dep_Total Text")}),
        createFamilyIDIndex(),
        createApplicationWithNotes(),
        createApplicationLinkIndex(),
        table(QStringLiteral("History"),
              {QStringLiteral("Amount Text"), QStringLiteral("Balance Text"),
               QStringLiteral("HistoryID Integer"), QStringLiteral("Trans Text"),
               QStringLiteral("MealDate Text"), QStringLiteral("TransNumber Integer"),
               QStringLiteral("AlaCarte Text"), QStringLiteral("TransDate Text"),
               QStringLiteral("Eligibility Text")}),
        createLetters(),
        QStringLiteral("CREATE INDEX history_historyid_index ON History (HistoryID);"),
        QStringLiteral("CREATE INDEX history_transdate_index ON History (TransDate);"),
        table(QStringLiteral("Meal"),
              {QStringLiteral("MealAmt Text"), QStringLiteral("AlaCarte Text"),
               QStringLiteral("MealID Text"), QStringLiteral("MealName Text"),
               QStringLiteral("MealTrans integer"), QStringLiteral("MealDate Text"),
               QStringLiteral("TransNumber Integer"), QStringLiteral("MealType Text"),
               mealEntryKey() + QStringLiteral(" Text")}),
        createMealIDIndex(),
        createMealEntryKeyIndex(),
        table(QStringLiteral("Message"), {QStringLiteral("Notes Text")}),
        createParentCheck(),
        createPostedKeys(),
        createPostedKeysIndexes().at(0),
        createPostedKeysIndexes().at(1),
        table(QStringLiteral("Pictures"),
              {QStringLiteral("PictureID Integer"), QStringLiteral("Image Blob")}),
        table(QStringLiteral("Prefs"),
              {QStringLiteral("PNumber Text"), QStringLiteral("PValue Text")}),
        table(QStringLiteral("Students"), {QStringLiteral("Address Text"),
                                           QStringLiteral("Ala_Carte Float"),
                                           QStringLiteral("Balance Float"),
                                           QStringLiteral("Block_Activity Text"),
                                           QStringLiteral("Breakfasts Integer"),
                                           QStringLiteral("City Text"),
                                           QStringLiteral("Deposit_Total Float"),
                                           QStringLiteral("Extra Text"),
                                           QStringLiteral("First Text"),
                                           QStringLiteral("Grade Text"),
                                           QStringLiteral("ID integer not Null"),
                                           QStringLiteral("Last Text"),
                                           QStringLiteral("Last_Deposit Float"),
                                           QStringLiteral("Last_Deposit_Date Text"),
                                           QStringLiteral("Last_Transaction_Date Text"),
                                           QStringLiteral("Lunches Integer"),
                                           QStringLiteral("Marked Text"),
                                           QStringLiteral("Milks Integer"),
                                           QStringLiteral("Note Text"),
                                           QStringLiteral("Phone Text"),
                                           QStringLiteral("Pin Text"),
                                           QStringLiteral("Snacks Integer"),
                                           QStringLiteral("State Text"),
                                           QStringLiteral("Status Text"),
                                           QStringLiteral("Teacher Text"),
                                           QStringLiteral("Track Integer"),
                                           QStringLiteral("Zip Text"),
                                           QStringLiteral("FamilyID integer"),
                                           QStringLiteral("EnrollmentDate Text"),
                                           QStringLiteral("BirthDate Text"),
                                           QStringLiteral("Email Text"),
                                           QStringLiteral("Primary key (ID)")}),
        QStringLiteral("CREATE INDEX studentidindex ON students (id);"),
        QStringLiteral("CREATE INDEX studentstatusindex on students (status);"),
        table(QStringLiteral("Summaries"),
              {QStringLiteral("Type Text"),     QStringLiteral("Date Text"),
               QStringLiteral("FW Text"),       QStringLiteral("RW Text"),
               QStringLiteral("PW Text"),       QStringLiteral("AW Text"),
               QStringLiteral("Free Text"),     QStringLiteral("Reduced Text"),
               QStringLiteral("R2 Text"),       QStringLiteral("Pay1 Text"),
               QStringLiteral("Pay2 Text"),     QStringLiteral("Pay3 Text"),
               QStringLiteral("Adult Text"),    QStringLiteral("CG Text"),
               QStringLiteral("AG Text"),       QStringLiteral("Milk Text"),
               QStringLiteral("Meals Text"),    QStringLiteral("Total Text"),
               QStringLiteral("AlaCarte Text"), QStringLiteral("Track Integer"),
               QStringLiteral("Adjust Text"),   QStringLiteral("Charged Text")}),
    };
    return script;
}

const QStringList& upgradeTables()
{
    // A table named here is left out of neededTables() as a whole, with all its columns, but stays
    // in ownSchema().
    static const QStringList tables = {QStringLiteral("Letters"), QStringLiteral("Application"),
                                       QStringLiteral("PostedKeys")};
    return tables;
}

const std::vector<TableColumn>& upgradeColumns()
{
    // Spell both names exactly as in createScript(), since neededTables() compares them with case:
    // "adjust" would leave "Adjust" among the needed columns. The Application and PostedKeys
    // entries change nothing there, because upgradeTables() already takes out those tables.
    static const std::vector<TableColumn> columns = {
        {QStringLiteral("Summaries"), QStringLiteral("Adjust")},
        {QStringLiteral("Summaries"), QStringLiteral("Charged")},
        {QStringLiteral("History"), QStringLiteral("Eligibility")},
        {QStringLiteral("Students"), QStringLiteral("EnrollmentDate")},
        {QStringLiteral("Students"), QStringLiteral("BirthDate")},
        {QStringLiteral("Application"), QStringLiteral("ApplicationDate")},
        {QStringLiteral("Application"), QStringLiteral("ApplicationNotes")},
        {QStringLiteral("Meal"), mealEntryKey()},
        {QStringLiteral("PostedKeys"), QStringLiteral("Fate")},
    };
    return columns;
}

const QStringList& upgradeIndexes()
{
    // Both statements carry IF NOT EXISTS and are in createScript() too, so running them on a file
    // made by the script does nothing.
    static const QStringList indexes = {createApplicationLinkIndex(), createFamilyIDIndex()};
    return indexes;
}

const std::vector<NeededTable>& neededTables()
{
    // Read off the creating script itself, so the two never differ.
    static const std::vector<NeededTable> tables = [] {
        std::vector<NeededTable> found;
        for (const QString& statement : createScript()) {
            std::optional<NeededTable> table = tableOf(statement);
            // Index statements give no table and are skipped by the first half of the test, which
            // also guards the access to the name in the second.
            if (!table || upgradeTables().contains(table->name, Qt::CaseInsensitive))
                continue;
            // Summaries, for example, has 22 columns in the script; Adjust and Charged are taken
            // out and 20 stay needed. Meal loses its entry key and keeps 8 of 9.
            table->columns.removeIf([&](const QString& name) {
                return std::any_of(upgradeColumns().begin(), upgradeColumns().end(),
                                   [&](const TableColumn& c) {
                                       return c.table == table->name && c.column == name;
                                   });
            });
            found.push_back(*table);
        }
        return found;
    }();
    return tables;
}

const OwnSchema& ownSchema()
{
    // Read off the statements that make them, so a table, column or index the program comes
    // to make is its own here too.
    static const OwnSchema own = [] {
        OwnSchema schema;
        // Merges by name without regard to case, so a table met twice gets one entry with the
        // columns of both. Adding {"Summaries", {"Adjust"}} finds the table and the column known
        // and changes nothing; an unknown column would go to the end of its list.
        const auto add = [&](const NeededTable& table) {
            for (NeededTable& known : schema.tables) {
                if (known.name.compare(table.name, Qt::CaseInsensitive) == 0) {
                    for (const QString& column : table.columns) {
                        if (!known.columns.contains(column, Qt::CaseInsensitive))
                            known.columns << column;
                    }
                    return;
                }
            }
            schema.tables.push_back(table);
        };
        // Captures the index name past the optional words: "CREATE INDEX studentstatusindex on
        // students (status);" gives "studentstatusindex". That statement has a lower-case "on", so
        // the match has to ignore case.
        static const QRegularExpression index(
            QStringLiteral("^CREATE (?:UNIQUE )?INDEX (?:IF NOT EXISTS )?(\\w+) ON"),
            QRegularExpression::CaseInsensitiveOption);
        // A copy, because the script itself is shared and must not grow by the statements added
        // next.
        QStringList statements = createScript();
        statements << createLetters() << createApplicationWithNotes() << createParentCheck()
                   << createCode() << upgradeIndexes();
        // The table test comes first and the index pattern is tried on the rest; a statement that
        // fits neither adds nothing. as_const keeps the loop from detaching the list.
        for (const QString& statement : std::as_const(statements)) {
            if (const std::optional<NeededTable> table = tableOf(statement))
                add(*table);
            else if (const QRegularExpressionMatch made = index.match(statement); made.hasMatch())
                schema.indexes << made.captured(1);
        }
        // Comes after the statements, so these columns join the tables found there. A column that
        // is listed for upgrades but dropped from its create statement would still count as the
        // program's own.
        for (const TableColumn& column : upgradeColumns())
            add({column.table, {column.column}});
        return schema;
    }();
    return own;
}

} // namespace Schema
