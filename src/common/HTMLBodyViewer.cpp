/*
 * Shows HTML text in a single reusable window: instance() finds the open viewer or creates and
 * shows one, and the caller then fills it through LoadPage.
 */
#include "common/HTMLBodyViewer.h"

#include "common/Windows.h"

HTMLViewer::HTMLViewer(QWidget* parent) : QTextBrowser(parent)
{
    // A clicked link neither replaces the page nor opens a browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void HTMLViewer::LoadPage(const QString& html)
{
    setHtml(html);
}

// Answers each resource request with an empty value.
QVariant HTMLViewer::loadResource(int, const QUrl&)
{
    return {};
}

HTMLBodyViewer* HTMLBodyViewer::instance()
{
    if (HTMLBodyViewer* open = Windows::find<HTMLBodyViewer>())
        return open;
    auto* window = new HTMLBodyViewer;
    window->show();
    return window;
}

HTMLBodyViewer::HTMLBodyViewer()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint)
{
    // Closing deletes the window, so callers should ask instance() again rather than keep its
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HTMLBodyViewer"));
    setWindowTitle(QStringLiteral("Letter as HTML"));
    resize(870, 592);
    HTMLViewer1 = new HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(0, 0, 870, 592);
    Windows::add(this);
}

void HTMLBodyViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    HTMLViewer1->setGeometry(rect());
}
