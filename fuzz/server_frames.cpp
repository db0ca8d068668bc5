// The server's reading of what a station sends: frames split off the stream, then each body
// decoded by its type, as a session decodes them before and after its login.

#include "store/NetProtocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace NetProtocol;
    QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
    bool tooLarge = false;
    // The first frame is a hello, judged by the hello's bound; the rest by the full one.
    quint32 bound = kMaxHelloFrame;
    while (const std::optional<QByteArray> body = takeFrame(stream, bound, tooLarge)) {
        bound = kDefaultMaxFrame;
        bool tooMany = false;
        switch (typeOf(*body).value_or(Type::Bye)) {
        case Type::Hello:
            readHello(*body);
            break;
        case Type::Execute:
            readRequest(*body, 999, tooMany);
            break;
        case Type::Welcome:
        case Type::Refused:
            readGreeting(*body);
            break;
        case Type::Result:
        case Type::SqlError:
            readReply(*body);
            break;
        default:
            break;
        }
    }
    return 0;
}
