#pragma once

// A plain window that shows an HTML page (the e-mail wizard's preview of a letter body).
// It shows what it is given and loads nothing from outside the page.

#include <QTextBrowser>
#include <QWidget>

// The viewer control: a page from text, with nothing fetched from files or the network.
class HTMLViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit HTMLViewer(QWidget* parent = nullptr);
    void LoadPage(const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;
};

class HTMLBodyViewer : public QWidget {
    Q_OBJECT
public:
    // The open viewer, or a new one on screen at once.
    static HTMLBodyViewer* instance();

    HTMLViewer* HTMLViewer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    HTMLBodyViewer();
};
