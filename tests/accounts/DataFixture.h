#pragma once

// The Account Manager open on a fresh data file, with short ways to put students in, open one
// from the list as a user does, and read the stored row back.

#include "AccountWindowTest.h"

#include "accounts/AccountWindows.h"
#include "accounts/Data.h"
#include "common/Windows.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

class DataFixture : public AccountWindowTest {
protected:
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        AccountWindows::provide();
    }

    void student(qint64 id, const QString& last, const QString& first,
                 const QString& status = QStringLiteral("P1"),
                 const QString& teacher = QStringLiteral("Room 4"))
    {
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Teacher, Balance, "
                            "Block_Activity) VALUES (?, ?, ?, ?, ?, '0', '')"),
             {id, last, first, status, teacher});
    }

    Data* open()
    {
        Data* w = Data::shared();
        EXPECT_NE(w, nullptr);
        return shown<Data>(w);
    }

    // Double-clicks the student's row of the list; false when the student is not listed.
    bool openAccount(Data* w, const QString& id)
    {
        for (int row = 0; row < w->ListAccounts->ListCount(); ++row) {
            if (w->ListAccounts->Cell(row, 0) == id) {
                w->ListAccounts->setListIndex(row);
                doubleClick(w->ListAccounts, row);
                return w->OpenRecord == id;
            }
        }
        return false;
    }

    QString studentColumn(const char* name, qint64 id)
    {
        return value(
            QStringLiteral("SELECT %1 FROM Students WHERE ID = ?").arg(QLatin1String(name)), {id});
    }

    QByteArray photoOf(qint64 id)
    {
        const auto rows =
            db().select(QStringLiteral("SELECT Image FROM Pictures WHERE PictureID = ?"), {id});
        return rows && rows->rowCount() > 0 ? rows->field(0).toByteArray() : QByteArray();
    }

    QStringList listed(Data* w, int col = 0) { return column(w->ListAccounts, col); }

    // A file of these bytes in the test's folder.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        const QString path = programFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray jpegBytes(int width = 20, int height = 10)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }
};
