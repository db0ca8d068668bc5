#pragma once

// A tab-separated export file of the List Wizard: UTF-8 without a byte-order mark, every line
// ended by CR LF. A tab, CR or LF inside a value is written as a blank, so no value splits its
// account across lines or shifts the columns after it. Files that carry PINs are readable by
// their owner only.

#include "common/SavedText.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class ListFile {
public:
    enum class Mode { Replace, Append };
    // How the cells of a line are separated: tabs between them, or a tab after each one.
    enum class Tabs { Between, AfterEach };
    // Cells written as they are, or for a file a user opens in a spreadsheet (formula-like
    // text kept as text, SpreadsheetText).
    enum class Cells { Exact, ForSpreadsheet };

    // The save dialog of the exports: the text file type only, the suggested name in the
    // Documents folder. Empty when the user cancels.
    static QString ask(const QString& suggestedName);

    // Opens the file: created anew (or emptied), or kept and written at its end. The file,
    // new or chosen, is made readable and writable by its owner alone before anything is
    // written: every list the program writes names students.
    bool open(const QString& path, Mode mode);
    // Why open() failed, naming the file; empty when it did not.
    const QString& refusal() const { return m_refusal; }
    bool writeLine(const QStringList& cells, Tabs tabs, Cells kind = Cells::Exact);
    // The file's lines, to be written a field at a time (cells as the store hands them, in
    // their form for a spreadsheet or as they are) with this separation, each ended by
    // endLine(); nullptr when the file is not open.
    SavedText::TabLines* lines(Tabs tabs);
    // Writes what is buffered and closes; false when any line could not be written.
    bool close();

    // The value as the file holds it.
    static QString clean(const QString& value);

private:
    QFile m_file;
    QString m_refusal;
    // Lines gather here and go to the file in large writes.
    std::unique_ptr<SavedText::TabLines> m_lines;
};
