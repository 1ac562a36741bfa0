/*
 * Gathers messages in the order they are reported and hands them back one per line; a single
 * message is enough to make HasErrors true, so there is no milder kind.
 */
#pragma once
// Collected compiler messages, each "file:line: text".
#include <string>
#include <vector>

#include "tools/formats/SourcePlace.h"

namespace kelc {

class Diagnostics {
public:
    void Error(const SourcePlace& at, const std::string& text) { messages_.push_back(at.Text() + ": " + text); }
    bool HasErrors() const { return !messages_.empty(); }
    const std::vector<std::string>& Messages() const { return messages_; }
    std::string Text() const {
        std::string all;
        for (const std::string& m : messages_) all += m + "\n";
        return all;
    }

private:
    std::vector<std::string> messages_;
};

}  // namespace kelc
