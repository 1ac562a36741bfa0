#pragma once
// Typed fields out of a YAML source, with the place of every fault. Numeric
// fields may be formulas over the loop variables in force (see Expression.h);
// text fields are interpolated with them. Unknown keys are reported, so a
// misspelt field is never silently left at its default.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "tools/formats/BehaviorRecord.h"
#include "tools/formats/SourcePlace.h"
#include "tools/kelc/Diagnostics.h"
#include "tools/kelc/Expression.h"

namespace kelc {

class SourceFields {
public:
    SourceFields(std::string file, Diagnostics& diagnostics) : file_(std::move(file)), diag_(diagnostics) {}

    // Parses a whole file; a null node (with the error reported) when it cannot.
    YAML::Node Load();

    const std::string& File() const { return file_; }
    Diagnostics& Diag() { return diag_; }
    SourcePlace Place(const YAML::Node& node) const;
    void Error(const YAML::Node& node, const std::string& text) { diag_.Error(Place(node), text); }

    // The loop variables in force.
    Variables vars;
    // The place of the record being read, for nodes made in memory.
    SourcePlace recordPlace;

    bool Has(const YAML::Node& map, const char* key) const { return map.IsMap() && map[key]; }
    // Reports every key of the map that is not allowed.
    void CheckKeys(const YAML::Node& map, std::initializer_list<const char*> allowed);
    bool ExpectMap(const YAML::Node& node, const char* what);
    bool ExpectList(const YAML::Node& node, const char* what);

    // A whole number within [min, max]; "none" reads as -1 when allowNone.
    std::int64_t IntValue(const YAML::Node& node, std::int64_t min, std::int64_t max, bool allowNone = false);
    double FloatValue(const YAML::Node& node);
    std::string TextValue(const YAML::Node& node);
    std::uint8_t FlagValue(const YAML::Node& node);

    // The same, from a key of a map, with a default when the key is absent.
    std::int64_t Int(const YAML::Node& map, const char* key, std::int64_t def, std::int64_t min, std::int64_t max,
                     bool allowNone = false);
    std::int64_t RequiredInt(const YAML::Node& map, const char* key, std::int64_t min, std::int64_t max,
                             bool allowNone = false);
    float Float(const YAML::Node& map, const char* key, float def);
    std::string Text(const YAML::Node& map, const char* key, const std::string& def);
    std::uint8_t Flag(const YAML::Node& map, const char* key, std::uint8_t def);

    // A behaviour list: entries {function: N}, {machine: N} or {timer: N},
    // each with an optional enabled: 0 or 1.
    BehaviorList Behavior(const YAML::Node& list);

private:
    std::string file_;
    Diagnostics& diag_;
};

// A whole number written in decimal, with an optional sign, nothing else
// around it but blanks; false when the text is not one (or too long).
bool ParseWholeNumber(const std::string& text, std::int64_t* out);
// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text);

// Named records that others "use": their fields under the user's own.
using Templates = std::map<std::string, YAML::Node>;

YAML::Node Resolve(SourceFields& f, const Templates& templates, const YAML::Node& item, int depth = 0);

// The "templates:" map of a source's root (none when it has no such key).
Templates ReadTemplates(SourceFields& f, const YAML::Node& root);

// Calls each(record) for every record of a list, templates applied and
// "for: {VAR: first..last, ...}" loops unrolled (nested in the order written)
// with their variables in force.
void ForEachRecord(SourceFields& f, const Templates& templates, const YAML::Node& list, const char* what,
                   const std::function<void(const YAML::Node&)>& each);

}  // namespace kelc
