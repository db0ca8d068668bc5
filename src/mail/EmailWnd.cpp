#include "mail/EmailWnd.h"

#include "app/App.h"
#include "common/PlatformControls.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "mail/EmailWizard.h"
#include "store/KVB.h"

#include <QHeaderView>

EmailWnd* EmailWnd::instance()
{
    return Windows::opened<EmailWnd>();
}

EmailWnd::EmailWnd() : WorkDialog(QStringLiteral("Email Window"), QSize(1003, 656), Minimize)
{
    setObjectName(QStringLiteral("EmailWnd"));
    setFixedSize(1003, 656);
    StaticText3 = new QLabel(QStringLiteral("Only selections that appear to have a valid email "
                                            "will appear in this window."),
                             this);
    StaticText3->setGeometry(609, 14, 373, 44);
    StaticText3->setWordWrap(true);
    emailto = new SortableListbox(this);
    emailto->setObjectName(QStringLiteral("emailto"));
    emailto->setGeometry(20, 24, 565, 624);
    emailto->setRootIsDecorated(false);
    emailto->setHeaderLabels({QStringLiteral("Last Name"), QStringLiteral("First Name"),
                              QStringLiteral("Balance"), QStringLiteral("Email"),
                              QStringLiteral("Account ID"), QStringLiteral("PIN")});
    ColumnWidths(emailto->header(), 565, QStringLiteral("18%,18%,14%,30%,10%,10%"));
    StaticText1 = new QLabel(QStringLiteral("Subject:"), this);
    StaticText1->setGeometry(600, 337, 50, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subject = new QLineEdit(this);
    subject->setGeometry(671, 336, 306, 21);
    msg1 = new QPlainTextEdit(this);
    msg1->setGeometry(607, 383, 374, 107);
    msg1->setReadOnly(true);
    msg2 = new QPlainTextEdit(this);
    msg2->setGeometry(608, 524, 374, 118);
    msg2->setReadOnly(true);
    tabOrder({emailto, subject, msg1, msg2});
    Windows::add(this);
}

void EmailWnd::Event_Open()
{
    class App& app = App();
    Code::CenterStage(this);
    stufflist();
    msg1->setPlainText(app.EmailMsg1);
    msg2->setPlainText(app.EmailMsg2);
    if (app.RDB) {
        app.RDB->PerfsMassLoad();
        app.RDB->PrefsRead();
    }
}

void EmailWnd::stufflist()
{
    emailto->DeleteAllRows();
    const SortableListbox* list = CurrentList::table();
    const qint64 rows = list ? list->ListCount() : 0;
    for (qint64 row = 0; row < rows; ++row) {
        // The same addresses as the e-mail wizard takes from the list.
        const QString id = list->Cell(row, 0);
        for (const EmailWizard::Recipient& r :
             EmailWizard::listEmailRows(id, QString(), list->Cell(row, 15)))
            emailto->AddRow({list->Cell(row, 1), list->Cell(row, 2), list->Cell(row, 3), r.address,
                             id, list->Cell(row, 16)});
    }
}
