/*
 * Builds one small always-on-top dialog, takes a host and port from the user and puts them in two
 * places: the live store object App().RDB and Connectscript.txt in the program folder.
 * PushButton1_Action carries the sequence: check the fields, hand them to the store, write the
 * script, close, then call App().checkPostgres(). A static guarded pointer behind instance() and
 * existing() tracks the window, which deletes itself when closed.
 */
#include "app/Connect.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/Pictures.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace {
// The pointer clears itself when the window is deleted, so after a close the next instance()
// builds a new dialog and existing() gives nullptr.
QPointer<Connect>& openWindow()
{
    static QPointer<Connect> window;
    return window;
}
} // namespace

Connect* Connect::instance()
{
    QPointer<Connect>& window = openWindow();
    if (!window) {
        window = new Connect;
        window->show();
    }
    return window;
}

Connect* Connect::existing()
{
    return openWindow();
}

Connect::Connect()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connect Script"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(300, 300);

    QFont font = this->font();
    font.setPixelSize(12);
    // The font is set in pixels to match the fixed pixel geometry; a point size would grow with
    // the screen's DPI and could overflow the labels.
    const auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x, y, width, height);
        w->setFont(font);
    };

    StaticText1 = new QLabel(this);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(QStringLiteral(
        "This installation of Platewell is a multi-user or multi-school system. Before we can "
        "proceed I need to know where to connect. Please enter the IP address and PORT number "
        "for the database server. Use 127.0.0.1 for the IP if the server is on this computer. "
        "Otherwise use the IP address of the computer where the server is."));
    place(StaticText1, 20, 11, 265, 132);

    StaticText2 = new QLabel(QStringLiteral("Host IP Address:"), this);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(StaticText2, 9, 156, 113, 20);
    StaticText3 = new QLabel(QStringLiteral("Host Port #:"), this);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(StaticText3, 48, 182, 74, 20);

    Host = new QLineEdit(this);
    place(Host, 134, 154, 114, 22);
    Port = new QLineEdit(QStringLiteral("4430"), this);
    place(Port, 134, 181, 114, 22);

    PushButton1 = new QPushButton(QStringLiteral("Try This"), this);
    place(PushButton1, 134, 225, 146, 20);
    PushButton2 = new QPushButton(QStringLiteral("Quit Program"), this);
    place(PushButton2, 9, 225, 100, 20);
    // Return and Escape press neither button.
    for (QPushButton* button : {PushButton1, PushButton2}) {
        // QDialog makes its push buttons auto-default, so without this Return in Host or Port
        // would click one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    PictureButton1 = new QToolButton(this);
    PictureButton1->setGeometry(9, 272, 19, 19);
    PictureButton1->setAutoRaise(true);
    PictureButton1_Open();

    setTabOrder(Host, Port);
    setTabOrder(Port, PushButton1);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PictureButton1);

    connect(PushButton1, &QPushButton::clicked, this, &Connect::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Connect::PushButton2_Action);
    connect(PictureButton1, &QToolButton::clicked, this, &Connect::PictureButton1_Action);
    Event_Open();
}

void Connect::Event_Open()
{
    move(300, 300);
    Code::CenterStage(this);
}

// An empty host ends the call silently and an empty port with a beep; either way the window stays
// open and the script is untouched.
void Connect::PushButton1_Action()
{
    if (Host->text().isEmpty())
        return;
    App().RDB->sethost(Host->text());
    if (Port->text().isEmpty()) {
        Prompt::beep();
        return;
    }
    App().RDB->setport(Money::clampedRead(Port->text()));

    // Replace the script whatever the case of its name, so exactly one script remains.
    const QString existing = Paths::programFile(QStringLiteral("Connectscript.txt"));
    const QString path = QDir(Paths::programFolder()).filePath(QStringLiteral("Connectscript.txt"));
    // The text goes to a side file first, so a failed write leaves the old script as it was.
    QFile file(path + QStringLiteral(".new"));
    const QByteArray text =
        (Host->text() + QStringLiteral("\r\n") + Port->text() + QStringLiteral("\r\n")).toUtf8();
    // Comparing the byte count and flushing catches a full disk before the old script is removed.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(text) == text.size() && file.flush();
    file.close();
    // QFile::rename does not overwrite, so the old script has to go first; the short-circuit keeps
    // it when the write failed.
    if (!written || (QFile::exists(existing) && !QFile::remove(existing)) ||
        !QFile::rename(file.fileName(), path)) {
        QFile::remove(file.fileName());
        Prompt::message(QStringLiteral("The connection script could not be written in the "
                                       "program folder. Check that the folder can be written "
                                       "and try again."),
                        Prompt::Icon::Caution);
        return;
    }
    // Deletion on close is deferred to the event loop, so this handler can still finish.
    close();
    App().checkPostgres();
}

void Connect::PushButton2_Action()
{
    App().quit(0);
}

void Connect::PictureButton1_Open()
{
    PictureButton1->setIcon(QIcon(QMark()));
}

// The manual is looked up by window title, so changing the title changes what is asked for.
void Connect::PictureButton1_Action()
{
    QZM::OpenManual(windowTitle());
}
