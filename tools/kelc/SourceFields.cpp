/*
 * Reads typed values out of YAML nodes and unrolls lists of records for the source readers. A
 * reader loads the root, takes the templates from it and hands each list to ForEachRecord, which
 * merges templates, sets the loop variables in vars and calls back; the field methods then
 * evaluate formulas and texts with those variables. A fault is reported and a stand-by value
 * returned, so reading goes on and later faults are found too. vars and recordPlace are shared
 * state that ForEachRecord sets around each record and puts back, which lets its calls nest.
 */
#include "tools/kelc/SourceFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

namespace kelc {

YAML::Node SourceFields::Load() {
    try {
        return YAML::LoadFile(file_);
    } catch (const YAML::BadFile&) {
        diag_.Error(SourcePlace{file_, 0}, "cannot read the file");
    } catch (const YAML::Exception& e) {
        // The parser counts lines from 0 and marks an unknown one as negative; places count from
        // 1.
        diag_.Error(SourcePlace{file_, e.mark.line >= 0 ? e.mark.line + 1 : 0}, e.msg);
    }
    // An undefined node tests as false, which is how callers notice the failure. An empty file
    // differs: it loads as a null node, which tests as true and fails at ExpectMap instead.
    return YAML::Node(YAML::NodeType::Undefined);
}

SourcePlace SourceFields::Place(const YAML::Node& node) const {
    SourcePlace p{file_, 0};
    if (node.IsDefined()) {
        YAML::Mark m = node.Mark();
        // A map merged in memory by Resolve has no position of its own and may report none or the
        // very start of the file. Both cases fall back to the place of the record being read, when
        // one is set.
        if (m.line >= 0 && !(m.line == 0 && m.column == 0 && m.pos == 0 && !recordPlace.file.empty()))
            p.line = m.line + 1;
        else if (!recordPlace.file.empty())
            p = recordPlace;
    }
    return p;
}

void SourceFields::CheckKeys(const YAML::Node& map, std::initializer_list<const char*> allowed) {
    // Anything but a map passes silently here; ExpectMap is what reports it.
    if (!map.IsMap()) return;
    for (auto it = map.begin(); it != map.end(); ++it) {
        std::string key = it->first.Scalar();
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
        // Placed at the key itself, so the message points at the misspelt line and not at the
        // start of the record.
        if (!ok) Error(it->first, "unknown field \"" + key + "\"");
    }
}

bool SourceFields::ExpectMap(const YAML::Node& node, const char* what) {
    if (node.IsMap()) return true;
    Error(node, std::string(what) + " must be a map of fields");
    return false;
}

bool SourceFields::ExpectList(const YAML::Node& node, const char* what) {
    if (node.IsSequence()) return true;
    Error(node, std::string(what) + " must be a list");
    return false;
}

// Returns a usable number even after an error, mostly min, so a caller that must tell a fault from
// a value has to look at the diagnostics.
std::int64_t SourceFields::IntValue(const YAML::Node& node, std::int64_t min, std::int64_t max, bool allowNone) {
    if (!node.IsScalar()) {
        Error(node, "a whole number is wanted here");
        return min;
    }
    const std::string& text = node.Scalar();
    // Tested before evaluation, so "none" is not taken for a formula, and before the range check,
    // since -1 may lie below min.
    if (allowNone && text == "none") return -1;
    Value v;
    std::string error;
    if (!Evaluate(text, vars, &v, &error)) {
        Error(node, error);
        // After a failed formula this gives -1 where none is allowed and the range reaches that
        // low, otherwise min: with none allowed, a min of 0 gives 0 and a min of -5 gives -1.
        return std::max<std::int64_t>(min, allowNone ? -1 : min);
    }
    if (v.isFloat) {
        // A formula may come out as a float as long as its value is whole: 6.0 reads as 6, while
        // 6.5 is refused.
        if (v.f != std::floor(v.f)) {
            Error(node, "\"" + text + "\" is not a whole number");
            return min;
        }
        v.i = static_cast<std::int64_t>(v.f);
    }
    if (v.i < min || v.i > max) {
        Error(node, "\"" + text + "\" (" + std::to_string(v.i) + ") is outside " + std::to_string(min) + " to " +
                        std::to_string(max) + (allowNone ? " (or none)" : ""));
        return min;
    }
    return v.i;
}

double SourceFields::FloatValue(const YAML::Node& node) {
    if (!node.IsScalar()) {
        Error(node, "a number is wanted here");
        return 0;
    }
    Value v;
    std::string error;
    if (!Evaluate(node.Scalar(), vars, &v, &error)) {
        Error(node, error);
        return 0;
    }
    return v.AsDouble();
}

std::string SourceFields::TextValue(const YAML::Node& node) {
    if (!node.IsScalar()) {
        Error(node, "a text is wanted here");
        return std::string();
    }
    std::string out, error;
    if (!Interpolate(node.Scalar(), vars, &out, &error)) {
        Error(node, error);
        // The raw text stands in, so names built from it still show what was written.
        return node.Scalar();
    }
    return out;
}

// Accepts the four words first; anything else goes through IntValue, so a formula that yields 0 or
// 1 works as well.
std::uint8_t SourceFields::FlagValue(const YAML::Node& node) {
    if (node.IsScalar()) {
        const std::string& t = node.Scalar();
        if (t == "true" || t == "yes") return 1;
        if (t == "false" || t == "no") return 0;
    }
    return static_cast<std::uint8_t>(IntValue(node, 0, 1));
}

// The default is returned as it is, without a range check, so it may lie outside min to max. A key
// written without a value counts as present and is reported, not defaulted.
std::int64_t SourceFields::Int(const YAML::Node& map, const char* key, std::int64_t def, std::int64_t min,
                               std::int64_t max, bool allowNone) {
    if (!Has(map, key)) return def;
    return IntValue(map[key], min, max, allowNone);
}

std::int64_t SourceFields::RequiredInt(const YAML::Node& map, const char* key, std::int64_t min, std::int64_t max,
                                       bool allowNone) {
    if (!Has(map, key)) {
        // There is no node for an absent key, so the error is placed at the map that should hold
        // it.
        Error(map, std::string("the field \"") + key + "\" is missing");
        return min;
    }
    return IntValue(map[key], min, max, allowNone);
}

float SourceFields::Float(const YAML::Node& map, const char* key, float def) {
    if (!Has(map, key)) return def;
    return static_cast<float>(FloatValue(map[key]));
}

std::string SourceFields::Text(const YAML::Node& map, const char* key, const std::string& def) {
    if (!Has(map, key)) return def;
    return TextValue(map[key]);
}

std::uint8_t SourceFields::Flag(const YAML::Node& map, const char* key, std::uint8_t def) {
    if (!Has(map, key)) return def;
    return FlagValue(map[key]);
}

// An absent or empty list gives no entries. An entry that is not a map is dropped, but one with
// the wrong number of kinds is reported and still added, which keeps the entries after it at their
// positions.
BehaviorList SourceFields::Behavior(const YAML::Node& list) {
    BehaviorList out;
    if (!list.IsDefined() || list.IsNull()) return out;
    if (!ExpectList(list, "a behaviour")) return out;
    for (const YAML::Node& item : list) {
        if (!ExpectMap(item, "a behaviour entry")) continue;
        CheckKeys(item, {"function", "machine", "timer", "kind", "number", "enabled"});
        BehaviorEntry e;
        e.at = Place(item);
        // Counts the kinds named instead of stopping at the first, so that both none and several
        // are caught below. With several, the last one tested sets the entry.
        int kinds = 0;
        if (Has(item, "function")) {
            e.kind = kBehaviorFunction;
            e.number = static_cast<std::uint32_t>(IntValue(item["function"], 0, 0x7FFFFFFF));
            ++kinds;
        }
        if (Has(item, "machine")) {
            e.kind = kBehaviorStateMachine;
            e.number = static_cast<std::uint32_t>(IntValue(item["machine"], 0, 0x7FFFFFFF));
            ++kinds;
        }
        if (Has(item, "timer")) {
            e.kind = kBehaviorTimer;
            e.number = static_cast<std::uint32_t>(IntValue(item["timer"], 0, 0x7FFFFFFF));
            ++kinds;
        }
        if (Has(item, "kind")) {
            // A raw kind, for entries of the other kinds, which are their kind alone.
            e.kind = static_cast<std::uint32_t>(IntValue(item["kind"], 0, 0xFFFFFFFF));
            e.number = static_cast<std::uint32_t>(Int(item, "number", 0, 0, 0xFFFFFFFF));
            ++kinds;
        }
        if (kinds != 1) Error(item, "a behaviour entry names exactly one of function, machine, timer or kind");
        e.enabled = Flag(item, "enabled", 1);
        out.push_back(e);
    }
    return out;
}

namespace {
constexpr std::int64_t kI32Min = -0x80000000LL;
constexpr std::int64_t kI32Max = 0x7FFFFFFF;
// Bounds the recursion in Resolve; a template that uses itself, directly or through others, would
// otherwise never end.
constexpr int kMaxTemplateDepth = 8;
}  // namespace

// The record with its template's fields under its own.
bool ParseWholeNumber(const std::string& text, std::int64_t* out) {
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    bool negative = false;
    // Takes at most one sign and steps past it; a second one fails the digit test below.
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Refuses blanks or a sign alone, and more than 12 digits, so the sum below cannot overflow 64
    // bits.
    if (i == n || n - i > 12) return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    *out = negative ? -v : v;
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Follows the chain of "use" to its end, then lays the fields down from the innermost template
// outwards, so the record's own fields win. A template {wave: sine, volume: 0.5} used with volume:
// 0.2 gives sine at 0.2. A field is replaced whole: a list in the record does not extend the
// template's list. A record without "use" is returned unchanged.
YAML::Node Resolve(SourceFields& f, const Templates& templates, const YAML::Node& item, int depth) {
    if (!item.IsMap() || !item["use"]) return item;
    const std::string name = item["use"].as<std::string>("");
    auto it = templates.find(name);
    if (it == templates.end()) {
        f.Error(item["use"], "no template named \"" + name + "\"");
        // The record keeps its "use" key after this error, so callers that check keys must allow
        // it.
        return item;
    }
    if (depth >= kMaxTemplateDepth) {
        f.Error(item["use"], "templates use one another too deeply");
        return item;
    }
    // A new map sharing the fields' nodes, so each field keeps its place.
    const YAML::Node base = Resolve(f, templates, it->second, depth + 1);
    YAML::Node merged(YAML::NodeType::Map);
    for (auto kv = base.begin(); kv != base.end(); ++kv) merged[kv->first.Scalar()] = kv->second;
    for (auto kv = item.begin(); kv != item.end(); ++kv) {
        const std::string key = kv->first.Scalar();
        // "use" has done its work and is left out. A "for" from the template is carried over like
        // any other field, so a template can bring its own loops.
        if (key != "use") merged[key] = kv->second;
    }
    return merged;
}

// Handles each record in turn: merge its template, note its place, build the ranges of all its
// loops, then run them nested. A record that fails one of these checks is skipped and the next one
// still read. The callback may call this again for an inner list, as voices inside sounds do.
void ForEachRecord(SourceFields& f, const Templates& templates, const YAML::Node& list, const char* what,
                   const std::function<void(const YAML::Node&)>& each) {
    if (!list.IsDefined() || list.IsNull()) return;
    if (!f.ExpectList(list, what)) return;
    for (const YAML::Node& raw : list) {
        YAML::Node item = Resolve(f, templates, raw);
        // A record made from a template is placed where it is written.
        SourcePlace savedPlace = f.recordPlace;
        // Taken from the record as written, since the merged map has no position in the file.
        f.recordPlace = f.Place(raw);
        // A destructor puts the outer place back, so every "continue" below is covered and an
        // outer record regains its own place after an inner list.
        struct Restore {
            SourceFields& f;
            SourcePlace place;
            ~Restore() { f.recordPlace = place; }
        } restore{f, savedPlace};
        if (!f.ExpectMap(item, what)) continue;
        const YAML::Node loops = item["for"];
        // Only an absent "for" means a single pass; one written without a value is not a map and
        // is reported.
        if (!loops) {
            each(item);
            continue;
        }
        if (!f.ExpectMap(loops, "for")) continue;
        // A vector keeps the loops in the order written, where a map would sort them by name. All
        // ranges are built before any of their variables is set, so one range cannot depend on
        // another of the same "for".
        std::vector<std::pair<std::string, std::vector<std::int64_t>>> ranges;
        bool ok = true;
        for (auto kv = loops.begin(); kv != loops.end(); ++kv) {
            std::vector<std::int64_t> values;
            const std::string text = kv->second.IsScalar() ? kv->second.Scalar() : std::string();
            const std::size_t dots = text.find("..");
            std::int64_t a = 0, b = 0;
            if (kv->second.IsSequence()) {
                // A copy: the iterator's pair is gone before a loop over its member ends.
                const YAML::Node list = kv->second;
                // List elements may be formulas over the variables of enclosing records, while the
                // ends of a "first..last" range must be plain numbers.
                for (const YAML::Node& v : list) values.push_back(f.IntValue(v, kI32Min, kI32Max));
            } else if (dots != std::string::npos && ParseWholeNumber(text.substr(0, dots), &a) &&
                       ParseWholeNumber(text.substr(dots + 2), &b)) {
                // Both ends are included, so 3..3 is one pass and the limit allows 100001 values.
                // It keeps a mistyped end from filling memory.
                if (b < a || b - a > 100000) {
                    f.Error(kv->second, "the range \"" + text + "\" is empty or too long");
                    ok = false;
                }
                for (std::int64_t v = a; ok && v <= b; ++v) values.push_back(v);
            } else {
                f.Error(kv->second, "a loop runs over \"first..last\" or a list of numbers");
                ok = false;
            }
            ranges.emplace_back(kv->first.Scalar(), values);
        }
        if (!ok) continue;
        // A copy of all the variables, so that a loop reusing an outer variable's name gives the
        // outer value back afterwards.
        Variables saved = f.vars;
        // Each level sets its variable and calls the next; past the last level the record is
        // handed out. {R: 1..2, C: 1..3} makes six calls with C changing fastest. An empty "for"
        // map makes one call, an empty list of values none.
        std::function<void(std::size_t)> run = [&](std::size_t level) {
            if (level == ranges.size()) {
                each(item);
                return;
            }
            for (std::int64_t v : ranges[level].second) {
                f.vars[ranges[level].first] = v;
                run(level + 1);
            }
        };
        run(0);
        f.vars = saved;
    }
}

// Stores the templates unmerged; Resolve combines them on use, so a template may refer to one
// written further down, and an unknown name goes unreported until a record needs it.
Templates ReadTemplates(SourceFields& f, const YAML::Node& root) {
    Templates templates;
    if (const YAML::Node t = root["templates"]; t && f.ExpectMap(t, "templates"))
        for (auto kv = t.begin(); kv != t.end(); ++kv) templates[kv->first.Scalar()] = kv->second;
    return templates;
}

}  // namespace kelc
