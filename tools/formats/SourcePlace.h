#pragma once
// Where a record came from in the readable sources, for messages of the form
// "content/game.yaml:12: ...". Records made in code have no place.
#include <string>

namespace kelc {

struct SourcePlace {
    std::string file;
    int line = 0;  // 1-based; 0 when unknown

    std::string Text() const {
        if (file.empty()) return "<no source>";
        return line > 0 ? file + ":" + std::to_string(line) : file;
    }
};

}  // namespace kelc
