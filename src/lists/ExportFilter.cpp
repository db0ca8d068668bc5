/*
 * Offers one checkbox per exportable field and writes the chosen fields for the rows of the List
 * Wizard's list to a text file. The box index ties everything together: caption, place, family
 * rule and the entry passed to RecordInfoExport all use the same number. Whether students or
 * families are exported is read from the window title, and Event_Open hides the boxes that do not
 * apply to families. The export compares that kind with the wizard's present list before it asks
 * for a file.
 */
#include "lists/ExportFilter.h"

#include "app/App.h"
#include "common/Anchors.h"
#include "common/Dates.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "lists/Lists.h"

namespace {
// Where each box stands: left, top and width (all are 20 high). The three columns start at
// 38, 190 and 344; "Track" stands under "Note".
struct BoxPlace {
    int left;
    int top;
    int width;
};
// Entries follow the order of RecordInfoExport::captions(), not strictly the columns: box 15 opens
// the third column at 344, box 16 goes back to 190 below the second, and box 17 continues the
// third. A new field needs its place at the same index.
const BoxPlace kBoxPlaces[RecordInfoExport::kBoxes] = {
    {38, 66, 98},   {38, 86, 98},   {38, 107, 98},   {38, 126, 98},   {38, 146, 98},
    {38, 166, 98},  {38, 186, 98},  {38, 206, 98},   {190, 66, 98},   {190, 86, 98},
    {190, 106, 98}, {190, 146, 98}, {190, 166, 98},  {190, 186, 98},  {190, 206, 98},
    {344, 66, 98},  {190, 228, 98}, {344, 86, 98},   {344, 106, 98},  {344, 126, 98},
    {344, 146, 98}, {344, 166, 98}, {344, 186, 136}, {344, 228, 169},
};
const QString kNotDone = QStringLiteral("The export did not happen.");
} // namespace

ExportFilter* ExportFilter::instance()
{
    return Windows::opened<ExportFilter>();
}

ExportFilter::ExportFilter()
    : WorkDialog(QStringLiteral("Student Export Filter"), QSize(548, 342), MinimizeMaximize)
{
    setObjectName(QStringLiteral("ExportFilter"));
    setMaximumSize(32000, 32000);
    Label1 = new QLabel(QStringLiteral("Check the box next to each field you would like to "
                                       "export."),
                        this);
    Label1->setGeometry(20, 20, 460, 32);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QStringList& captions = RecordInfoExport::captions();
    for (int b = 0; b < RecordInfoExport::kBoxes; ++b) {
        auto* box = new QCheckBox(captions.at(b), this);
        box->setObjectName(QStringLiteral("CBExport%1").arg(b));
        const BoxPlace& p = kBoxPlaces[b];
        box->setGeometry(p.left, p.top, p.width, 20);
        CBExport[size_t(b)] = box;
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(38, 270, 475, 20);
    ProgressBar1->setRange(0, 100);
    // Only a starting state while the bar is hidden; the export sets range and value anew before
    // showing it.
    ProgressBar1->setValue(50);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    BevelButton1 = new BevelButton(QStringLiteral("Export"), this);
    BevelButton1->setGeometry(402, 302, 112, 22);
    BevelButton2 = new BevelButton(QStringLiteral("Check All"), this);
    BevelButton2->setGeometry(38, 302, 112, 22);
    BevelButton3 = new BevelButton(QStringLiteral("Uncheck All"), this);
    BevelButton3->setGeometry(162, 302, 112, 22);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(7, 305, 19, 19);
    // Only the help button follows the bottom edge.
    m_anchors = new Anchors(this, QSize(548, 342));
    m_anchors->add(PictureButton1, Anchors::Left | Anchors::Bottom);

    connect(BevelButton1, &QPushButton::clicked, this, &ExportFilter::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &ExportFilter::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &ExportFilter::BevelButton3_Action);
    Windows::add(this);
}

void ExportFilter::Event_Open()
{
    const Lists* lists = Windows::find<Lists>();
    // Without a wizard, or with students in it, every box stays visible.
    if (!lists || !lists->FamilyList())
        return;
    for (int b = 0; b < RecordInfoExport::kBoxes; ++b) {
        if (RecordInfoExport::familyField(b))
            continue;
        // The caption is cleared as well as the box hidden, because the export passes on each
        // box's text along with its check mark.
        CBExport[size_t(b)]->setText(QString());
        CBExport[size_t(b)]->setVisible(false);
    }
}

RecordInfoExport::Kind ExportFilter::Kind() const
{
    // The first word of the title decides: "Family Export Filter" gives Family, while "Student
    // Export Filter", the title set at construction, gives Student. Rewording the title therefore
    // changes what is exported.
    return windowTitle().section(QLatin1Char(' '), 0, 0) == QLatin1String("Family")
               ? RecordInfoExport::Kind::Family
               : RecordInfoExport::Kind::Student;
}

void ExportFilter::BevelButton2_Action()
{
    // Every field box, hidden ones included; the family balance option keeps its state.
    for (int b = 0; b < RecordInfoExport::kBoxes - 1; ++b)
        CBExport[size_t(b)]->setChecked(true);
}

void ExportFilter::BevelButton3_Action()
{
    // The counterpart of "Check All".
    for (int b = 0; b < RecordInfoExport::kBoxes - 1; ++b)
        CBExport[size_t(b)]->setChecked(false);
}

void ExportFilter::BevelButton1_Action()
{
    Lists* lists = Windows::find<Lists>();
    SortableListbox* list = lists ? lists->STable : nullptr;
    const bool familyList = lists && lists->FamilyList();
    const RecordInfoExport::Kind kind = Kind();
    // The list may have changed its kind since this window was shaped for it.
    if ((kind == RecordInfoExport::Kind::Family) != familyList) {
        Prompt::message(familyList ? QStringLiteral("The List Wizard now holds families. Choose "
                                                    "Record Info again to export them.")
                                   : QStringLiteral("The List Wizard now holds students. Choose "
                                                    "Record Info again to export them."),
                        Prompt::Icon::Caution);
        return;
    }
    const QString today = Dates::sqlDate(Dates::today());
    const qint64 rows = list ? list->ListCount() : 0;
    // A list of one row or none still gives the bar a range, not a busy bar.
    ProgressBar1->setRange(0, int(std::max<qint64>(rows - 1, 1)));
    ProgressBar1->setValue(0);
    const QString kindWord = kind == RecordInfoExport::Kind::Family ? QStringLiteral("Family")
                                                                    : QStringLiteral("Student");
    ProgressBar1->setVisible(true);
    const QString path =
        ListFile::ask(kindWord + QStringLiteral(" Export ") + today + QStringLiteral(".txt"));
    // No file chosen counts as giving up the export, and the window closes without a message.
    if (path.isEmpty()) {
        close();
        return;
    }

    RecordInfoExport::Boxes boxes;
    // Hidden boxes are included, so after "Check All" in a family export an entry can be checked
    // and have an empty caption.
    for (int b = 0; b < RecordInfoExport::kBoxes; ++b)
        boxes[size_t(b)] = {CBExport[size_t(b)]->isChecked(), CBExport[size_t(b)]->text()};
    QStringList ids;
    // Column 0 of the list holds the ID. The IDs are gathered in list order before the file is
    // opened, and the writer gets these rather than the list.
    for (qint64 row = 0; row < rows; ++row)
        ids << list->Cell(row, 0);
    ListFile file;
    // A file that cannot be opened skips the writing, and both cases end in the same message
    // below.
    bool written = file.open(path, ListFile::Mode::Replace) &&
                   RecordInfoExport::write(file, kind, boxes, ids, [this](qint64 row) {
                       ProgressBar1->setValue(int(row));
                   });
    // close() stands on the left so that it runs even after a failed write; the other way round,
    // the short circuit would skip it. A failing close also turns a good write into a failure.
    written = file.close() && written;
    // Once quitting has been requested, neither the message nor the closing below takes place.
    if (App().quitRequested())
        return;
    if (!written) {
        // The reason, if the file gives one, follows on a new line after the carriage return. The
        // window stays open with its check marks, so the export can be tried again.
        Prompt::message(kNotDone +
                        (file.refusal().isEmpty() ? QString() : QChar(13) + file.refusal()));
        return;
    }
    close();
}
