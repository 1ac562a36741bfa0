// Feeds arbitrary bytes to the stream readers: counted strings, typed items,
// counts, object references and lists of objects of the registered classes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/platform/FatalSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    // Objects a record only refers to have no owner outside a real level load
    // (which stages and frees them); here they would read as leaks.
    __lsan::ScopedDisabler unowned;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    std::vector<std::unique_ptr<NodeList>> lists;
    std::set<node*> objects;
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
            case 5:
                if (node* n = stream->ReadObject()) objects.insert(n);
                break;
            case 6: {
                lists.push_back(std::make_unique<NodeList>());
                lists.back()->Load(*stream);
                break;
            }
            case 7: stream->Seek(op); break;
        }
    }
    // An object a list holds is the list's; the rest are ours.
    for (node* n : objects) {
        bool owned = false;
        for (auto& l : lists) owned = owned || l->Contains(n);
        if (!owned) delete n;
    }
    return 0;
}
