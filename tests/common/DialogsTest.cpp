// The question and input dialogs, the progress windows and the HTML viewer.

#include "support/PlatewellTest.h"

#include "common/Answer.h"
#include "common/Ask.h"
#include "common/GeneralUtils.h"
#include "common/HTMLBodyViewer.h"
#include "common/Progress.h"
#include "common/Windows.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

class DialogsTest : public PlatewellTest {
protected:
    // The next question gets this done to its window.
    void answerWith(std::function<void(Answer*)> act)
    {
        // Must be set up before the question is asked, because the asking call returns only once
        // the window is answered. act is copied into the handler, but what it captured by
        // reference has to live until then.
        prompts->onModal([act](QDialog* dialog) {
            auto* window = qobject_cast<Answer*>(dialog);
            ASSERT_NE(window, nullptr);
            act(window);
        });
    }
};

TEST_F(DialogsTest, AnswerReportsThePressedCaption)
{
    struct Case {
        const char* third;
        const char* cancel;
        const char* def;
        int press; // 1, 2, 3, or 0 for the window closed without a button
        const char* result;
    };
    // Button 1 carries the default caption, 2 the cancel and 3 the third. An empty default becomes
    // "OK", and closing the window gives an empty text, not the cancel caption: the "Discard" case
    // with press 0 returns "".
    const Case cases[] = {
        {"", "Cancel", "Move Money", 1, "Move Money"},
        {"", "Cancel", "RE-INDEX", 2, "Cancel"},
        {"", "No", "Delete Now...", 2, "No"},
        {"", "Discard", "Save", 0, ""},
        {"", "", "", 1, "OK"},
        {"Maybe", "No", "Yes", 3, "Maybe"},
    };
    for (const Case& c : cases) {
        app().WhichWindow = 8;
        // Values left over from before: the closed window must clear the old answer, and
        // WhichWindow must go from 8 to 0 whichever way the window ends.
        GeneralUtils::AnswerResult = QStringLiteral("stale");
        bool btn2Shown = false;
        bool btn3Shown = false;
        answerWith([&](Answer* window) {
            // The message is passed with a carriage return, which the field has to show as a line
            // break.
            EXPECT_EQ(window->EditField1->toPlainText(), QStringLiteral("Are you sure?\nReally?"));
            // isHidden tells whether the button itself was hidden, even when its window is not on
            // the screen; isVisible would then be false for each button. The flags are taken here
            // because the window may be gone after the call.
            btn2Shown = !window->Btn2->isHidden();
            btn3Shown = !window->Btn3->isHidden();
            EXPECT_EQ(window->Btn2->geometry(), QRect(142, 189, 138, 20));
            // The empty first place lets press count from 1 as the buttons do.
            QPushButton* buttons[] = {nullptr, window->Btn1, window->Btn2, window->Btn3};
            if (c.press == 0)
                window->close();
            else
                buttons[c.press]->click();
        });
        const QString result = GeneralUtils::AnswerDlg(
            QStringLiteral("Are you sure?\rReally?"), QString::fromUtf8(c.third),
            QString::fromUtf8(c.cancel), QString::fromUtf8(c.def));
        EXPECT_EQ(result.toStdString(), c.result) << c.def;
        // An empty caption has the terminating zero as its first character, so a button must be
        // shown exactly when its caption has text.
        EXPECT_EQ(btn2Shown, *c.cancel != 0) << c.def;
        EXPECT_EQ(btn3Shown, *c.third != 0) << c.def;
        EXPECT_EQ(app().WhichWindow, 0) << c.def;
    }
}

TEST_F(DialogsTest, EscapePressesCancelAndReturnTheDefault)
{
    answerWith([](Answer* window) { QTest::keyClick(window, Qt::Key_Escape); });
    EXPECT_EQ(GeneralUtils::AnswerDlg(QStringLiteral("Save?"), {}, QStringLiteral("Discard"),
                                      QStringLiteral("Save")),
              QStringLiteral("Discard"));
    // Without a cancel button Escape does nothing.
    answerWith([](Answer* window) {
        QTest::keyClick(window, Qt::Key_Escape);
        // Escape has left no answer and the window still takes a click, which then gives "OK".
        EXPECT_EQ(GeneralUtils::AnswerResult, QString());
        window->Btn1->click();
    });
    EXPECT_EQ(GeneralUtils::AnswerDlg(QStringLiteral("Done."), {}, {}, {}), QStringLiteral("OK"));
}

TEST_F(DialogsTest, RealAnswerWindowTakesReturnAsTheDefault)
{
    // The program's own dialog responder: the window really runs modally.
    Prompt::Responder* scripted = Prompt::install(nullptr);
    // Queued before the call because AnswerDlg blocks: the timer fires inside the dialog's own
    // event loop, when the window is already the active modal one.
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<Answer*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QTest::keyClick(window, Qt::Key_Return);
    });
    const QString result = GeneralUtils::AnswerDlg(
        QStringLiteral("Move?"), {}, QStringLiteral("Cancel"), QStringLiteral("Move Money"));
    // Puts back the responder that install handed over, so that later prompts are scripted again.
    Prompt::install(scripted);
    EXPECT_EQ(result, QStringLiteral("Move Money"));
}

TEST_F(DialogsTest, AskLeavesTypedTextOrNothing)
{
    app().WhichWindow = 2;
    Ask* ask = Ask::instance();
    EXPECT_EQ(Ask::instance(), ask);
    // The blanks around the text are typed on purpose: they must come back untrimmed.
    QTest::keyClicks(ask->EditField1, QStringLiteral("  Room 12 "));
    ask->Btn2->click();
    EXPECT_EQ(GeneralUtils::AskReturnValue, QStringLiteral("  Room 12 "));
    EXPECT_EQ(app().WhichWindow, 0);

    // The closed window is deleted by a posted event, and no event loop runs here to deliver it.
    // Without this call the next instance could not be relied on to be a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Ask* again = Ask::instance();
    again->EditField1->setText(QStringLiteral("x"));
    // Button 1 gives up the input: "x" is dropped, and the text kept from the first window is
    // replaced by nothing.
    again->Btn1->click();
    EXPECT_EQ(GeneralUtils::AskReturnValue, QString());
}

TEST_F(DialogsTest, ProgressStartsFreshAfterClosing)
{
    Progress* first = Progress::instance();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Progress::instance(), first);
    first->setWindowTitle(QStringLiteral("Updating Accounts..."));
    first->NameT->setText(QStringLiteral("step"));
    first->ProgressBar1->setMaximum(0); // no count: a moving bar
    // Qt shows a bar whose minimum and maximum are both 0 as busy, without a percentage.
    EXPECT_EQ(first->ProgressBar1->minimum(), first->ProgressBar1->maximum());
    first->resize(600, 300);
    EXPECT_EQ(first->ProgressBar1->geometry(), QRect(13, 32, 266, 18));
    Progress::closeIfOpen();
    // The window must be out of reach at once, with no posted events delivered in between, since
    // the next instance call follows directly.
    EXPECT_EQ(Windows::find<Progress>(), nullptr);

    Progress* second = Progress::instance();
    // Title, text and maximum were all changed on the first window, so any of them carried over
    // would show here.
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(second->NameT->text(), QString());
    EXPECT_EQ(second->ProgressBar1->maximum(), 100);
    Progress::closeIfOpen();
}

TEST_F(DialogsTest, HtmlViewerShowsOnlyTheLastPageAndFetchesNothing)
{
    HTMLBodyViewer* viewer = HTMLBodyViewer::instance();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Letter as HTML"));
    EXPECT_EQ(viewer->size(), QSize(870, 592));
    viewer->HTMLViewer1->LoadPage(QStringLiteral("<p>first</p>"));
    HTMLBodyViewer::instance()->HTMLViewer1->LoadPage(
        QStringLiteral("<body><p>second</p><img src=\"http://example.com/x.png\"></body>"));
    EXPECT_EQ(HTMLBodyViewer::instance(), viewer);
    // Only the six letters of "second" are compared, as the image after them may add a character
    // of its own. Had the pages been joined, the text would begin with "first".
    EXPECT_EQ(viewer->HTMLViewer1->toPlainText().trimmed().left(6), QStringLiteral("second"));
    // Asks for the image directly, as the document would when laying out the page; an invalid
    // value means that no data was supplied.
    EXPECT_FALSE(viewer->HTMLViewer1
                     ->loadResource(QTextDocument::ImageResource,
                                    QUrl(QStringLiteral("http://example.com/x.png")))
                     .isValid());
    viewer->resize(400, 300);
    EXPECT_EQ(viewer->HTMLViewer1->size(), QSize(400, 300));

    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HTMLBodyViewer* fresh = HTMLBodyViewer::instance();
    // The viewer closed at 400 by 300, so the full size shows that a new window does not inherit
    // it.
    EXPECT_EQ(fresh->size(), QSize(870, 592));
}

// A student may be named "<b>Bold</b>": labels and message boxes show such text as it is
// typed, never as markup.
TEST_F(DialogsTest, LabelsAndMessagesShowTheirTextAsTyped)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("<b>Bold</b>"), &window);
    Windows::add(&window);
    window.show();
    // A QLabel starts out as AutoText, which would take these tags for markup. It was made before
    // its window was added and shown, and must be plain by then.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    QList<Qt::TextFormat> formats;
    QStringList texts;
    QTimer answer;
    // Both prompts below block until their box is closed, so a repeating timer running in their
    // event loops notes the labels and closes whichever box is up.
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QLabel* shown : box->findChildren<QLabel*>()) {
                // A message box may also hold labels without text, such as the one for its icon;
                // they are left out of the count.
                if (!shown->text().isEmpty()) {
                    formats << shown->textFormat();
                    texts << shown->text();
                }
            }
            box->close();
        }
    });
    answer.start(0);
    Prompt::Question q;
    q.message = QStringLiteral("Record ID: <i>1</i>");
    q.explanation = QStringLiteral("Lee, <b>Bold</b>");
    q.defaultCaption = QStringLiteral("OK");
    Prompt::DialogResponder().question(q);
    Prompt::DialogResponder().message(QStringLiteral("<b>Bold</b> was not saved."),
                                      Prompt::Icon::Caution);
    EXPECT_EQ(texts, QStringList({"Record ID: <i>1</i>", "Lee, <b>Bold</b>",
                                  "<b>Bold</b> was not saved."}));
    // Two labels come from the question, its message and explanation, and one from the message
    // box, which makes three.
    EXPECT_EQ(formats, QList<Qt::TextFormat>(3, Qt::PlainText));
}

} // namespace
