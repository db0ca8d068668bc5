#pragma once

// The account picker beside the photo size-and-send window: links the photo on screen to an
// account (double-click in the list, or an ID typed with Return or Tab), and holds the queue
// of photo files that the photo window works through in folder mode.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

class SizeAndSend;

class SASLink : public QWidget {
    Q_OBJECT
public:
    explicit SASLink(SizeAndSend* photoWindow);

    SortableListbox* Accounts = nullptr;
    QToolButton* Show = nullptr;
    QToolButton* ShowByClass = nullptr;
    QLineEdit* TextField1 = nullptr;
    QLabel* StaticText1 = nullptr;
    SortableListbox* Photos = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The link text of an account: "1234--Ann Lee".
    static QString linkText(const QString& id, const QString& first, const QString& last);

    void Accounts_DoubleClick();
    void Accounts_MouseExit();
    void Show_Action(int entry);
    void ShowByClass_Action(const QString& teacher);
    bool TextField1_KeyDown(const QString& key);
    void Photos_DoubleClick();
    void Photos_MouseExit() { Accounts_MouseExit(); }

    // Only the photo window closes this window.
    void release();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Open();
    void clearSelections();
    // Writes the link into the photo window, shows its Send button.
    void link(const QString& text);

    SizeAndSend* m_photoWindow;
    bool m_released = false;
};
