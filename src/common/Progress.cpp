/*
 * Keeps a progress window on screen for a run that blocks the event loop. The constructor
 * registers the window with Windows, where instance and closeIfOpen look it up; closing deletes
 * it, so callers should not keep the pointer.
 */
#include "common/Progress.h"

#include "common/Windows.h"

Progress* Progress::instance()
{
    if (Progress* open = Windows::find<Progress>())
        return open;
    auto* window = new Progress;
    window->show();
    return window;
}

void Progress::closeIfOpen()
{
    if (Progress* open = Windows::find<Progress>())
        Windows::close(open);
}

Progress::Progress() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));
    resize(292, 68);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    NameT = new QLabel(this);
    NameT->setObjectName(QStringLiteral("NameT"));
    NameT->setGeometry(13, 6, 257, 16);
    QFont font = NameT->font();
    font.setPointSize(12);
    NameT->setFont(font);
    NameT->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(13, 32, 266, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Windows::add(this);
}

void Progress::advance(qint64 done, qint64 total)
{
    // Redraws once per half percent: of 1000 items, item 7 is skipped (both sides give 1) and item
    // 10 drawn (2 against 1). The total does not set the bar's range.
    if (done > 1 && total > 0 && done * 200 / total == (done - 1) * 200 / total)
        return;
    ProgressBar1->setValue(int(done));
    refreshNow();
}

void Progress::refreshNow()
{
    repaint();
}
