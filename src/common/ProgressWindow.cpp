/*
 * Builds the upload progress window and finds it again through the Windows registry, not through a
 * pointer of its own. instance() hands back a registered window or makes and shows a new one,
 * which the constructor registers as its last step, once the child widgets exist.
 */
#include "common/ProgressWindow.h"

#include "common/Windows.h"

ProgressWindow* ProgressWindow::instance()
{
    if (ProgressWindow* open = Windows::find<ProgressWindow>())
        return open;
    auto* window = new ProgressWindow;
    window->show();
    return window;
}

void ProgressWindow::closeIfOpen()
{
    if (ProgressWindow* open = Windows::find<ProgressWindow>())
        Windows::close(open);
}

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint)
{
    // Closing frees the window and its child widgets, so a pointer taken from instance() must not
    // be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Uploading..."));
    setFixedSize(400, 118);

    const auto label = [this](const char* name, const QString& text, QRect box) {
        auto* made = new QLabel(text, this);
        made->setObjectName(QLatin1String(name));
        made->setGeometry(box);
        made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return made;
    };
    StaticText1 = label("StaticText1", QStringLiteral("File:"), QRect(20, 14, 49, 20));
    file = label("file", QString(), QRect(81, 14, 299, 20));
    status = label("status", QString(), QRect(20, 46, 360, 20));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setGeometry(20, 78, 360, 20);
    // Progress is set as a percentage, 0 to 100.
    bar->setRange(0, 100);
    bar->setValue(0);
    Windows::add(this);
}
