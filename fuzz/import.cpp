// The student import: the file's header read as the Import Wizard reads it, then every line
// imported by a mapping of all the fields in the order of the file's columns.

#include "FuzzProgram.h"

#include "app/App.h"
#include "import/ImportEngine.h"
#include "import/ImportMapping.h"
#include "store/KVB.h"

#include <cstddef>
#include <cstdint>

namespace {

// Answers the import engine with the same settings on each run, so that runs differ only in the
// file's content; log and progress calls do nothing.
class Wizard : public ImportWizardView {
public:
    QString file;
    QStringList mappedFields() const override
    {
        // A name's place is its column: "ID" is the first and "EnrollmentDate" the twenty-third,
        // so a name put in between moves the later ones along.
        return {"ID",
                "First",
                "Last",
                "Status",
                "Teacher",
                "Track",
                "Address",
                "City",
                "State",
                "Zip",
                "Phone",
                "Balance",
                "Last_Deposit",
                "Last_Deposit_Date",
                "Lunches",
                "Milks",
                "Breakfasts",
                "Snacks",
                "Ala_Carte",
                "Email",
                "PIN",
                "Grade",
                "EnrollmentDate"};
    }
    QString importFile() const override { return file; }
    bool compareStatus() const override { return true; }
    std::array<QString, 7> statusCodeBoxes() const override
    {
        // The empty boxes at 2, 4 and 5 keep "Paid" at 3 and "Adult" at 6.
        return {"Free", "Reduced", "", "Paid", "", "", "Adult"};
    }
    void AddLog(const QString&) override {}
    void AddLogDate() override {}
    void showRecordNumber(std::int64_t) override {}
    void ResetFieldList() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Wizard wizard;
    // The readers take a path, not bytes, so the input goes through a file first.
    wizard.file =
        FuzzProgram::write(QStringLiteral("students.txt"),
                           QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ImportMapping::headerFields(wizard.file);
    ImportEngine::ImportRecords(wizard, QStringLiteral("IMPORT"));
    // Rows left here would meet the next input's import, and a crash might then need several
    // inputs to repeat.
    App().RDB->RBData->execute(QStringLiteral("DELETE FROM Students"));
    App().RDB->RBData->execute(QStringLiteral("DELETE FROM History"));
    return 0;
}
