#pragma once

// The fixture every test starts from: a fresh program folder and Documents folder, a fresh
// application object, and a scripted responder that every prompt must go through.

#include "app/App.h"
#include "store/KVB.h"
#include "store/SqliteConnection.h"
#include "support/QtPrinters.h"
#include "support/ScriptedResponder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QWidget;

class PlatewellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a file in the test's program folder.
    QString programFile(const QString& name) const;
    // Writes the installation settings file from "Group/Key=value" lines.
    void writeSettings(const QStringList& lines);
    // Makes a current data file with the full schema in the program folder.
    void createDataFile(const QString& name = QStringLiteral("QZD2011.kvb"));
    // Opens the store on the program folder's data file, as start-up would.
    void openStore(const QString& name = QStringLiteral("QZD2011.kvb"));
    // A direct connection of its own on a file of the program folder.
    std::unique_ptr<SqliteConnection> connectTo(const QString& name) const;

    // Whether only the file's owner may read or write it (a file that names students).
    static bool ownerOnly(const QString& path);

    // A printed PDF as text, laid out as on the paper (pdftotext -layout); pages end in "\f".
    static QString pdfText(const QString& path);

    // Typed as a user types: the event loop runs after the keys, so the searches they start
    // have refilled their lists.
    static void typeKeys(QWidget* field, const QString& text);
    static void pressKey(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Returns once what is typed or clicked is taken again, as a user acts once the notice of a
    // wait for the server (or the data file) has gone: during the wait and a moment after it,
    // until the event loop has run, the windows throw input away by design. A slow machine
    // makes such waits in any test, so the fixtures' typing and clicking wait here first.
    static void untilInputIsTaken();

    class App& app() { return App(); }
    KVB& store() { return *App().RDB; }

    QTemporaryDir programDir;
    QTemporaryDir documentsDir;
    std::unique_ptr<ScriptedResponder> prompts;
};
