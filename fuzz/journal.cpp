// The readers of a rollback journal and a write-ahead log beside the data file: the first byte
// chooses the reader, the rest is the file.

#include "FuzzProgram.h"

#include "store/JournalFiles.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    if (data[0] % 2 == 0)
        JournalFiles::readJournal(file);
    else
        JournalFiles::readLog(file);
    return 0;
}
