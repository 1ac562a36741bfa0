// Feeds arbitrary bytes to the stream readers: counted strings, typed items,
// counts, object references and lists of objects of the registered classes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/platform/FatalSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    // Objects only borrowed go with the stream; what the lists and this
    // reader own goes with them.
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    std::vector<std::unique_ptr<NodeList>> lists;
    std::vector<std::unique_ptr<node>> objects;
    String text("seed");
    for (int steps = 0; steps < 4096 && !stream->Failed() && !stream->AtEnd(); ++steps) {
        std::uint8_t op = 0;
        stream->ReadU8(&op);
        switch (op % 8) {
            case 0: text.Load(*stream); break;
            case 1: {
                std::uint32_t v;
                stream->ReadU32(&v);
                break;
            }
            case 2: {
                double d;
                stream->ReadDouble(&d);
                break;
            }
            case 3: {
                Rect r;
                stream->ReadRect(&r);
                break;
            }
            case 4: stream->ReadCount(op >> 3); break;
            case 5: {
                node* n = nullptr;
                const bool owned = (op & 8) != 0;
                if (stream->ReadObject(&n, owned ? Stream::kOwned : Stream::kBorrowed) && n && owned)
                    objects.emplace_back(n);
                break;
            }
            case 6: {
                lists.push_back(std::make_unique<NodeList>());
                lists.back()->Load(*stream);
                break;
            }
            case 7: stream->Seek(op); break;
        }
    }
    stream->EveryObjectOwned();
    return 0;
}
