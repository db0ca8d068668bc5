#pragma once

// The file types that the open and save dialogs offer, grouped as the program uses them.

#include <QString>
#include <QStringList>
#include <vector>

struct FileType {
    QString name;
    QStringList extensions; // as the set lists them (".jpg" or "txt"); empty: any file
};

namespace FileTypes {

// Built once at start, before any dialog is shown.
void init();

const std::vector<FileType>& ImageTypes();
const std::vector<FileType>& myFiles();
const std::vector<FileType>& FileTypes();
const std::vector<FileType>& UIFileTypes();

// The names of the set's types, each followed by ";" ("image/jpeg;text/plain;...;").
QString All(const std::vector<FileType>& types);
// The text file type of the List Wizard exports.
const FileType& txt();

// A Qt dialog filter for a set ("JPEG (*.jpg *.jpeg);;...").
QString filter(const std::vector<FileType>& types);

} // namespace FileTypes
