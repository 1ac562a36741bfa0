/*
 * Turns the YAML source of the game file into a GameSource and checks it in separate passes.
 * ReadGameSource loads the document and takes it section by section through one SourceFields,
 * passing machines, path machines and rules to the Read helpers. Problems go to the shared
 * Diagnostics, and reading mostly carries on after one, so a single run can report several.
 * Reading judges the shape and range of single values; ValidateGameFile and ValidateGameRules then
 * check what depends on other records, such as indices into the tables, so they need fully read
 * records.
 */
#include "tools/kelc/GameSource.h"

#include <set>

#include "tools/kelc/SourceFields.h"

namespace kelc {
namespace {

// Held in 64 bits so that the whole unsigned 32-bit range and the signed minimum, -kI32Max - 1 =
// -2147483648, can both serve as bounds without overflow. Values are checked at this width and
// then narrowed by a cast.
constexpr std::int64_t kI32Max = 0x7FFFFFFF;
constexpr std::int64_t kU32Max = 0xFFFFFFFF;

// Stores the run of functions the source claims for a machine, which ValidateGameFile compares
// with the run it counts out itself. "12-15" gives 12 and 15, and "7" gives 7 for both ends. Text
// that does not parse leaves m as it was, while a backward run such as "9-4" is reported but still
// stored.
void ReadRun(SourceFields& f, const YAML::Node& node, StateMachineRecord& m) {
    // "first-last", or a single index.
    if (!node.IsScalar()) {
        f.Error(node, "run must be written first-last");
        return;
    }
    const std::string& text = node.Scalar();
    const std::size_t dash = text.find('-');
    std::int64_t first = 0, last = 0;
    // Without a dash, the comma expression copies first into last and yields true, so a lone index
    // goes through the same range test as a run of length one.
    bool ok = dash == std::string::npos
                  ? ParseWholeNumber(text, &first) && (last = first, true)
                  : ParseWholeNumber(text.substr(0, dash), &first) && ParseWholeNumber(text.substr(dash + 1), &last);
    if (!ok || first < 0 || last > kI32Max) {
        f.Error(node, "run must be written first-last, not \"" + text + "\"");
        return;
    }
    m.runFirst = static_cast<std::int32_t>(first);
    m.runLast = static_cast<std::int32_t>(last);
    if (m.runLast < m.runFirst) f.Error(node, "the run \"" + text + "\" ends before it starts");
}

// Splits the text into words and adds one transition to s. "3 if 12" gives target 3, condition 12
// and always 0; "3 always" gives target 3, condition -1 and always 1. Text in neither form is
// reported and adds nothing, so s then holds fewer transitions than the source lists.
void ReadTransition(SourceFields& f, const YAML::Node& node, StateRecord& s) {
    // "T if C" or "T always".
    TransitionRecord t;
    t.at = f.Place(node);
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    const std::vector<std::string> words = Words(text);
    std::int64_t target = 0, condition = 0;
    const bool withCondition = words.size() == 3 && words[1] == "if" && ParseWholeNumber(words[2], &condition);
    const bool always = words.size() == 2 && words[1] == "always";
    // In the always form condition still has its starting value 0, so the range test on it passes
    // and the two forms can share this one check.
    if (words.empty() || !ParseWholeNumber(words[0], &target) || target < 0 || target > kI32Max ||
        (!withCondition && !always) || condition < 0 || condition > kI32Max) {
        f.Error(node, "a transition is written \"T if C\" or \"T always\", not \"" + text + "\"");
        return;
    }
    t.target = static_cast<std::uint32_t>(target);
    if (withCondition) {
        t.condition = static_cast<std::int32_t>(condition);
        t.always = 0;
    } else {
        // -1 means that there is no condition. ValidateGameFile insists on the pairing made here:
        // -1 goes with always 1, and a real condition with always 0.
        t.condition = -1;
        t.always = 1;
    }
    s.transitions.push_back(t);
}

// Fills one machine, holding the numbers written in the source to the actual list positions,
// because nested machines and target states are looked up by position. An early return leaves m
// partly filled; ReadGameSource adds it even so, which keeps the machines after it at their own
// indices.
void ReadStateMachine(SourceFields& f, const YAML::Node& node, std::size_t index, StateMachineRecord& m) {
    m.at = f.Place(node);
    if (!f.ExpectMap(node, "a state machine")) return;
    f.CheckKeys(node, {"machine", "name", "run", "initial", "states"});
    std::int64_t number = f.RequiredInt(node, "machine", 0, kI32Max);
    if (number != static_cast<std::int64_t>(index))
        f.Error(node, "machine " + std::to_string(number) + " stands at position " + std::to_string(index) +
                          " of the list; machines are numbered by their place");
    m.name = f.Text(node, "name", "");
    if (f.Has(node, "run")) ReadRun(f, node["run"], m);
    // Any unsigned value is accepted here, since the states have not been read yet;
    // ValidateGameFile compares it with their number.
    m.initial = static_cast<std::uint32_t>(f.RequiredInt(node, "initial", 0, kU32Max));
    const YAML::Node states = node["states"];
    if (!states || !f.ExpectList(states, "states")) return;
    for (const YAML::Node& sn : states) {
        StateRecord s;
        s.at = f.Place(sn);
        // A state that is not a map is dropped, so the ones after it move down a place. If state 1
        // is dropped, state 2 finds a size of 1 and is reported too.
        if (!f.ExpectMap(sn, "a state")) continue;
        f.CheckKeys(sn, {"state", "name", "fn", "nested", "to"});
        std::int64_t n = f.RequiredInt(sn, "state", 0, kI32Max);
        // The size before the push is this state's own index: the third state must say 2.
        if (n != static_cast<std::int64_t>(m.states.size()))
            f.Error(sn, "state " + std::to_string(n) + " stands at position " + std::to_string(m.states.size()) +
                            "; states are listed in order from 0");
        s.name = f.Text(sn, "name", "");
        s.function = static_cast<std::int32_t>(f.RequiredInt(sn, "fn", -1, kI32Max, true));
        s.nested = static_cast<std::int32_t>(f.Int(sn, "nested", -1, -1, kI32Max, true));
        if (f.Has(sn, "to")) {
            const YAML::Node to = sn["to"];
            if (f.ExpectList(to, "to"))
                for (const YAML::Node& tn : to) ReadTransition(f, tn, s);
        }
        m.states.push_back(std::move(s));
    }
}

// Gives 0 for frames, which is also the default, and 1 for milliseconds. Other content is read as
// a number over the full unsigned range; a result above 1 gets through here and is reported by
// ValidateGameFile.
std::uint32_t ReadUnit(SourceFields& f, const YAML::Node& map) {
    if (!f.Has(map, "unit")) return 0;
    const YAML::Node n = map["unit"];
    if (n.IsScalar() && n.Scalar() == "frames") return 0;
    if (n.IsScalar() && n.Scalar() == "milliseconds") return 1;
    return static_cast<std::uint32_t>(f.IntValue(n, 0, kU32Max));
}

// Fills one path machine from its optional lists. Targets, functions and conditions are checked
// only for range here; whether they exist is left to ValidateGameFile. Malformed entries in a list
// are reported and skipped, and the rest is still read.
void ReadPathStateMachine(SourceFields& f, const YAML::Node& node, PathStateMachineRecord& m) {
    m.at = f.Place(node);
    if (!f.ExpectMap(node, "a path state machine")) return;
    f.CheckKeys(node, {"initial", "states", "points", "edges", "segments"});
    m.initial = static_cast<std::uint32_t>(f.RequiredInt(node, "initial", 0, kU32Max));
    if (f.Has(node, "states") && f.ExpectList(node["states"], "states")) {
        for (const YAML::Node& sn : node["states"]) {
            PathStateRecord s;
            if (!f.ExpectMap(sn, "a path state")) continue;
            f.CheckKeys(sn, {"fn", "smooth", "key", "target_point", "flag", "action", "to"});
            s.function = static_cast<std::int32_t>(f.Int(sn, "fn", -1, -1, kI32Max, true));
            s.smoothFactor = static_cast<std::uint32_t>(f.Int(sn, "smooth", 0, 0, kU32Max));
            // A state without a key gets 255, whereas a transition without one gets 0 below.
            s.key = static_cast<std::uint8_t>(f.Int(sn, "key", 255, 0, 255));
            s.targetPoint = static_cast<std::uint32_t>(f.Int(sn, "target_point", 0, 0, kU32Max));
            s.flag = f.Flag(sn, "flag", 0);
            s.action = static_cast<std::int32_t>(f.Int(sn, "action", 0, -kI32Max - 1, kI32Max));
            if (f.Has(sn, "to") && f.ExpectList(sn["to"], "to")) {
                for (const YAML::Node& tn : sn["to"]) {
                    if (!f.ExpectMap(tn, "a path transition")) continue;
                    f.CheckKeys(tn,
                                {"target", "if", "always", "reenter", "key", "parameter", "path_parameter", "kind"});
                    PathTransitionRecord t;
                    t.target = static_cast<std::uint32_t>(f.RequiredInt(tn, "target", 0, kU32Max));
                    t.condition = static_cast<std::int32_t>(f.Int(tn, "if", -1, -1, kI32Max, true));
                    // The default follows from the condition, so it must be read after "if": a
                    // transition without "if" has condition -1 and becomes always 1, and one with
                    // "if: 5" gets 0. An explicit "always" overrides this.
                    t.always = f.Flag(tn, "always", t.condition < 0 ? 1 : 0);
                    t.reenter = f.Flag(tn, "reenter", 0);
                    t.key = static_cast<std::uint8_t>(f.Int(tn, "key", 0, 0, 255));
                    t.parameter = static_cast<std::uint32_t>(f.Int(tn, "parameter", 0, 0, kU32Max));
                    t.pathParameter = static_cast<std::uint32_t>(f.Int(tn, "path_parameter", 0, 0, kU32Max));
                    t.kind = static_cast<std::int32_t>(f.Int(tn, "kind", 0, -kI32Max - 1, kI32Max));
                    s.transitions.push_back(t);
                }
            }
            m.states.push_back(std::move(s));
        }
    }
    // Points have to be read before edges, because the number of points kept here sets the upper
    // bound for the edge ends.
    if (f.Has(node, "points") && f.ExpectList(node["points"], "points")) {
        for (const YAML::Node& p : node["points"]) {
            if (!p.IsSequence() || p.size() != 2) {
                f.Error(p, "a point is written [x, y]");
                continue;
            }
            m.points.push_back({static_cast<float>(f.FloatValue(p[0])), static_cast<float>(f.FloatValue(p[1]))});
        }
    }
    if (f.Has(node, "edges") && f.ExpectList(node["edges"], "edges")) {
        for (const YAML::Node& e : node["edges"]) {
            if (!e.IsSequence() || e.size() != 2) {
                f.Error(e, "an edge is written [from, to]");
                continue;
            }
            // With four points the ends may be 0 to 3. The test for an empty list keeps the bound
            // from becoming -1.
            std::int64_t last = m.points.empty() ? 0 : static_cast<std::int64_t>(m.points.size()) - 1;
            m.edges.push_back({static_cast<std::uint32_t>(f.IntValue(e[0], 0, last)),
                               static_cast<std::uint32_t>(f.IntValue(e[1], 0, last))});
        }
    }
    if (f.Has(node, "segments")) {
        m.hasSegments = 1;
        f.Error(node["segments"], "segment pairs of path state machines are not written by the sources yet");
    }
}

// The function or machine a rule is about: "function: N" or "machine: N".
void ReadUser(SourceFields& f, const YAML::Node& n, BehaviorEntry* e) {
    e->at = f.Place(n);
    const bool function = f.Has(n, "function"), machine = f.Has(n, "machine");
    // The two are equal when neither key is given or when both are. After the error only the place
    // of e has been set, and its kind and number stay as the caller passed them.
    if (function == machine) {
        f.Error(n, "a rule names either a function or a machine");
        return;
    }
    e->kind = function ? kBehaviorFunction : kBehaviorStateMachine;
    e->number = static_cast<std::uint32_t>(f.IntValue(n[function ? "function" : "machine"], 0, kI32Max));
}

// Reads the rules that tie levels to the game's functions: local variables, towers and sprite
// positions. The records are walked with an empty set of templates. The key "for" is accepted in
// each kind of rule but not stored. Whether the named functions, machines and levels exist is
// checked later by ValidateGameRules.
void ReadRules(SourceFields& f, const YAML::Node& root, GameRules& rules) {
    const Templates none;
    ForEachRecord(f, none, root["local_variables"], "a local-variable rule", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"function", "machine", "sprite", "variables", "for"});
        LocalVariableUse u;
        ReadUser(f, n, &u.user);
        u.sprite = f.Text(n, "sprite", "");
        u.count = static_cast<std::uint32_t>(f.RequiredInt(n, "variables", 1, kI32Max));
        u.at = f.Place(n);
        rules.localVariables.push_back(std::move(u));
    });
    if (const YAML::Node t = root["towers"]; t && f.ExpectMap(t, "towers")) {
        f.CheckKeys(t, {"built_on", "reach"});
        rules.buildsTowers = f.Behavior(t["built_on"]);
        ForEachRecord(f, none, t["reach"], "a tower reach", [&](const YAML::Node& n) {
            f.CheckKeys(n, {"function", "machine", "reach", "for"});
            TowerReach r;
            ReadUser(f, n, &r.carried);
            r.reach = f.Float(n, "reach", 0);
            // Written as a negated comparison so that a NaN is rejected along with zero and
            // negative distances. The record is kept after the error.
            if (!(r.reach > 0)) f.Error(n, "a tower's reach is a distance above 0");
            r.at = f.Place(n);
            rules.towerReaches.push_back(r);
        });
    }
    ForEachRecord(f, none, root["sprite_positions"], "a sprite position", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"levels", "sprite", "at", "walks", "for"});
        SpritePosition p;
        p.at = f.Place(n);
        // Without a "levels" key the list stays empty and the position is still added;
        // ValidateGameRules reports the empty list.
        if (f.Has(n, "levels") && f.ExpectList(n["levels"], "levels"))
            for (const YAML::Node& l : n["levels"]) p.levels.push_back(f.TextValue(l));
        p.sprite = f.Text(n, "sprite", "");
        const YAML::Node at = n["at"];
        // A malformed position is reported without leaving the lambda, so the record is still
        // added and its sprite and levels can be checked as well.
        if (!at || !at.IsSequence() || at.size() != 2) {
            f.Error(n, "a position is written at: [x, y]");
        } else {
            p.x = static_cast<float>(f.FloatValue(at[0]));
            p.y = static_cast<float>(f.FloatValue(at[1]));
        }
        p.walks = f.Flag(n, "walks", 0) != 0;
        rules.positions.push_back(std::move(p));
    });
}

}  // namespace

// Reads the whole source into a GameSource. If the file does not load or its root is not a map,
// the result is returned with nothing filled in; otherwise each section is read even when an
// earlier one had errors. A returned object is therefore no sign of success, and callers have to
// look at the diagnostics.
GameSource ReadGameSource(const std::string& path, Diagnostics& diag) {
    GameSource out;
    SourceFields f(path, diag);
    YAML::Node root = f.Load();
    if (!root) return out;
    if (!f.ExpectMap(root, "the game file source")) return out;
    f.CheckKeys(root, {"function_tables", "display", "timers", "state_machines", "path_state_machines",
                       "movement_patterns", "game_behaviour", "levels", "title", "user_data_class",
                       "local_variables", "towers", "sprite_positions"});
    GameFile& g = out.game;
    // Problems that belong to no single record, such as a bad user_data_class or display flag, are
    // reported at this place.
    g.at = SourcePlace{path, 0};

    // These sizes are the limits that both validators measure function, callback and class indices
    // against. If the section is present but not a map, the else branch runs too and reports it as
    // missing.
    if (const YAML::Node t = root["function_tables"]; t && f.ExpectMap(t, "function_tables")) {
        f.CheckKeys(t, {"state_functions", "behaviour_functions", "level_callbacks", "user_data_classes"});
        out.tables.stateFunctions = static_cast<std::uint32_t>(f.RequiredInt(t, "state_functions", 0, kI32Max));
        out.tables.behaviorFunctions = static_cast<std::uint32_t>(f.RequiredInt(t, "behaviour_functions", 0, kI32Max));
        out.tables.levelCallbacks = static_cast<std::uint32_t>(f.RequiredInt(t, "level_callbacks", 0, kI32Max));
        out.tables.userDataClasses = static_cast<std::uint32_t>(f.RequiredInt(t, "user_data_classes", 0, kI32Max));
    } else {
        f.Error(root, "function_tables (the sizes of the game's tables) is missing");
    }

    if (const YAML::Node d = root["display"]; d && f.ExpectMap(d, "display")) {
        f.CheckKeys(d, {"width", "height", "bits_per_pixel", "windowed", "screen_saver"});
        g.displayWidth = static_cast<std::uint32_t>(f.RequiredInt(d, "width", 1, kU32Max));
        g.displayHeight = static_cast<std::uint32_t>(f.RequiredInt(d, "height", 1, kU32Max));
        g.bitsPerPixel = static_cast<std::uint32_t>(f.RequiredInt(d, "bits_per_pixel", 1, kU32Max));
        g.windowed = f.Flag(d, "windowed", 0);
        g.screenSaver = f.Flag(d, "screen_saver", 0);
    } else {
        f.Error(root, "display is missing");
    }

    if (const YAML::Node ts = root["timers"]; ts && f.ExpectList(ts, "timers")) {
        for (const YAML::Node& tn : ts) {
            if (!f.ExpectMap(tn, "a timer")) continue;
            f.CheckKeys(tn, {"timer", "function", "period", "unit", "enabled", "repeat"});
            TimerRecord t;
            t.at = f.Place(tn);
            std::int64_t n = f.RequiredInt(tn, "timer", 0, kI32Max);
            // Timers are referred to by index in game_behaviour, so the written number must equal
            // the position. The first timer must say 0, and a mismatch is reported but the timer
            // is kept.
            if (n != static_cast<std::int64_t>(g.timers.size()))
                f.Error(tn, "timer " + std::to_string(n) + " stands at position " + std::to_string(g.timers.size()));
            t.function = static_cast<std::int32_t>(f.RequiredInt(tn, "function", -1, kI32Max, true));
            t.period = static_cast<std::uint32_t>(f.RequiredInt(tn, "period", 0, kU32Max));
            t.unit = ReadUnit(f, tn);
            t.enabled = f.Flag(tn, "enabled", 1);
            t.repeat = static_cast<std::uint32_t>(f.Int(tn, "repeat", 1, 0, kU32Max));
            g.timers.push_back(t);
        }
    }

    if (const YAML::Node ms = root["state_machines"]; ms && f.ExpectList(ms, "state_machines")) {
        for (const YAML::Node& mn : ms) {
            StateMachineRecord m;
            // The size before the push is the index this machine will have, which ReadStateMachine
            // compares with the number written in the source.
            ReadStateMachine(f, mn, g.stateMachines.size(), m);
            g.stateMachines.push_back(std::move(m));
        }
    }

    // A key with nothing after it is a null node in yaml-cpp. Here and for movement_patterns that
    // counts as an empty list and never reaches ExpectList, so an unused section may keep its bare
    // key.
    if (const YAML::Node ps = root["path_state_machines"];
        ps && !ps.IsNull() && f.ExpectList(ps, "path_state_machines")) {
        for (const YAML::Node& pn : ps) {
            PathStateMachineRecord m;
            ReadPathStateMachine(f, pn, m);
            g.pathStateMachines.push_back(std::move(m));
        }
    }

    if (const YAML::Node mp = root["movement_patterns"]; mp && !mp.IsNull() && f.ExpectList(mp, "movement_patterns")) {
        for (const YAML::Node& pn : mp) {
            if (!f.ExpectMap(pn, "a movement pattern")) continue;
            f.CheckKeys(pn, {"name", "vectors"});
            MovementPatternRecord p;
            p.at = f.Place(pn);
            p.name = f.Text(pn, "name", "");
            if (f.Has(pn, "vectors") && f.ExpectList(pn["vectors"], "vectors")) {
                for (const YAML::Node& v : pn["vectors"]) {
                    if (!v.IsSequence() || v.size() != 2) {
                        f.Error(v, "a pattern vector is written [dx, dy]");
                        continue;
                    }
                    p.vectors.push_back({static_cast<std::int32_t>(f.IntValue(v[0], -kI32Max - 1, kI32Max)),
                                         static_cast<std::int32_t>(f.IntValue(v[1], -kI32Max - 1, kI32Max))});
                }
            }
            g.movementPatterns.push_back(std::move(p));
        }
    }

    g.gameBehavior = f.Behavior(root["game_behaviour"]);

    if (const YAML::Node ls = root["levels"]; ls && f.ExpectList(ls, "levels")) {
        for (const YAML::Node& ln : ls) {
            if (!f.ExpectMap(ln, "a level")) continue;
            f.CheckKeys(ln, {"number", "name", "callbacks", "scene"});
            LevelRecord l;
            l.at = f.Place(ln);
            l.number = static_cast<std::uint32_t>(f.RequiredInt(ln, "number", 1, kU32Max));
            l.name = f.Text(ln, "name", "");
            if (l.name.empty()) f.Error(ln, "a level needs a name");
            // Level n uses the callbacks 4(n - 1) to 4(n - 1) + 3 unless told otherwise.
            std::int32_t base = static_cast<std::int32_t>(4 * (static_cast<std::int64_t>(l.number) - 1));
            // Level 1 gets callbacks 0 to 3 and level 3 gets 8 to 11. The subtraction and product
            // are done in 64 bits before narrowing.
            l.callbacks = {base, base + 1, base + 2, base + 3};
            if (f.Has(ln, "callbacks")) {
                const YAML::Node cb = ln["callbacks"];
                if (!cb.IsSequence() || cb.size() != 4) {
                    f.Error(cb, "callbacks are written [OnLoad, OnStart, OnExit, OnUnload]");
                } else {
                    // A written list replaces all four defaults, in the order named in the message
                    // above. An entry of -1 names no callback, and ValidateGameFile leaves it out
                    // of its table check.
                    for (std::size_t i = 0; i < 4; ++i)
                        l.callbacks[i] = static_cast<std::int32_t>(f.IntValue(cb[i], -1, kI32Max, true));
                }
            }
            // The scene defaults to the level's name, so the name must be read first.
            // ValidateGameFile finds an empty scene when both are empty or the scene is written as
            // an empty text.
            l.scene = f.Text(ln, "scene", l.name);
            g.levels.push_back(std::move(l));
        }
    }

    g.title = f.Text(root, "title", "");
    g.userDataClass = static_cast<std::int32_t>(f.Int(root, "user_data_class", -1, -1, kI32Max, true));
    ReadRules(f, root, out.rules);
    return out;
}

// Checks indices, flags and uniqueness across the records without changing them. Its strictest
// rule is on state functions: taken in order, the machines must use up the state-function table
// exactly, each entry once and with no gaps. Errors do not stop the pass, so later messages can
// follow from an earlier mistake.
void ValidateGameFile(const GameFile& g, const FunctionTables& tables, Diagnostics& diag) {
    // The comparison is made in 64 bits so that a signed index such as -1 fails instead of turning
    // into a huge unsigned number.
    auto inTable = [](std::int64_t index, std::uint32_t size) {
        return index >= 0 && index < static_cast<std::int64_t>(size);
    };
    auto flag = [&](std::uint64_t v, const SourcePlace& at, const char* what) {
        if (v > 1) diag.Error(at, std::string(what) + " must be 0 or 1, not " + std::to_string(v));
    };

    for (std::size_t i = 0; i < g.timers.size(); ++i) {
        const TimerRecord& t = g.timers[i];
        if (t.function != -1 && !inTable(t.function, tables.behaviorFunctions))
            diag.Error(t.at, "timer " + std::to_string(i) + ": behaviour function " + std::to_string(t.function) +
                                 " is outside the table (0 to " + std::to_string(tables.behaviorFunctions - 1) + ")");
        flag(t.unit, t.at, "the timer unit (0 frames, 1 milliseconds)");
        flag(t.enabled, t.at, "the timer's enabled flag");
        flag(t.repeat, t.at, "the timer's repeat value");
    }

    // Which machine and place uses each state-function index.
    std::vector<std::string> usedBy(tables.stateFunctions);
    // The first table entry not yet taken by a machine. If machine 0 has two state functions and
    // one condition, it takes 0 to 2 and machine 1 must start at 3.
    std::int64_t nextRun = 0;
    for (std::size_t mi = 0; mi < g.stateMachines.size(); ++mi) {
        const StateMachineRecord& m = g.stateMachines[mi];
        const std::string label = "machine " + std::to_string(mi);
        if (m.states.empty()) diag.Error(m.at, label + " has no states");
        if (m.initial >= m.states.size())
            diag.Error(m.at, label + ": initial state " + std::to_string(m.initial) + " does not exist");

        // Gathered in state order, with -1 left out, so a state without a function takes no place
        // in the run. conditionPlaces runs parallel to conditions, so an error can point at the
        // transition itself.
        std::vector<std::int32_t> stateFns, conditions;
        std::vector<SourcePlace> conditionPlaces;
        for (std::size_t si = 0; si < m.states.size(); ++si) {
            const StateRecord& s = m.states[si];
            const std::string slabel = label + " state " + std::to_string(si);
            if (s.function != -1) stateFns.push_back(s.function);
            if (s.nested != -1 && !inTable(s.nested, static_cast<std::uint32_t>(g.stateMachines.size())))
                diag.Error(s.at, slabel + ": nested machine " + std::to_string(s.nested) + " does not exist");
            // Claims a table entry for one state or condition. The range test must come before
            // usedBy is indexed. If the entry is already taken, the first user stays recorded and
            // the error is placed at the second.
            auto use = [&](std::int32_t index, const SourcePlace& at, const std::string& who) {
                if (!inTable(index, tables.stateFunctions)) {
                    diag.Error(at, who + ": function " + std::to_string(index) + " is outside the table (0 to " +
                                       std::to_string(tables.stateFunctions - 1) + ")");
                    return;
                }
                if (!usedBy[index].empty())
                    diag.Error(at,
                               who + ": function " + std::to_string(index) + " is already used by " + usedBy[index]);
                else
                    usedBy[index] = who;
            };
            if (s.function != -1) use(s.function, s.at, slabel);
            for (const TransitionRecord& t : s.transitions) {
                // Targets are positions within the same machine, so they are measured against its
                // own states and not against a table.
                if (t.target >= m.states.size())
                    diag.Error(t.at, slabel + ": target state " + std::to_string(t.target) + " does not exist");
                flag(t.always, t.at, "the always flag");
                if (t.condition == -1 && t.always != 1)
                    diag.Error(t.at,
                               slabel + ": a transition with neither a condition nor the always flag never holds");
                if (t.condition != -1 && t.always != 0)
                    diag.Error(t.at, slabel + ": a transition has both a condition and the always flag");
                if (t.condition != -1) {
                    use(t.condition, t.at, slabel + " (condition)");
                    conditions.push_back(t.condition);
                    conditionPlaces.push_back(t.at);
                }
            }
        }
        // The machine's run: state functions ascending in state order, then the
        // conditions, in any order, filling the rest of the run.
        std::int64_t first = nextRun;
        // The length of the run follows from the number of functions and conditions used, not from
        // their values, so a wrong index does not shift what is expected of the later machines.
        std::int64_t count = static_cast<std::int64_t>(stateFns.size() + conditions.size());
        for (std::size_t k = 0; k < stateFns.size(); ++k) {
            if (stateFns[k] != first + static_cast<std::int64_t>(k)) {
                diag.Error(m.at, label + ": state functions must run " + std::to_string(first) + ", " +
                                     std::to_string(first + 1) + ", ... in state order; function " +
                                     std::to_string(stateFns[k]) + " stands where " +
                                     std::to_string(first + static_cast<std::int64_t>(k)) + " belongs");
                // One missing or extra function shifts all those after it, so only the first
                // mismatch is reported for each machine.
                break;
            }
        }
        std::set<std::int32_t> condSet(conditions.begin(), conditions.end());
        std::int64_t condFirst = first + static_cast<std::int64_t>(stateFns.size());
        // With a run starting at 10, two state functions and three conditions, the conditions must
        // lie in 12 to 14. Repeats have already been reported through usedBy, so when neither
        // check complains, the conditions fill that range completely, whatever their order.
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            if (conditions[k] < condFirst || conditions[k] >= first + count) {
                diag.Error(conditionPlaces[k], label + ": condition " + std::to_string(conditions[k]) +
                                                   " lies outside the machine's conditions " +
                                                   std::to_string(condFirst) + " to " +
                                                   std::to_string(first + count - 1));
            }
        }
        // The claimed run is compared only if runFirst is not negative. In the example of a start
        // at 10 with five entries, the source must say 10-14.
        if (m.runFirst >= 0 && (m.runFirst != first || m.runLast != first + count - 1))
            diag.Error(m.at, label + ": the source gives the run " + std::to_string(m.runFirst) + "-" +
                                 std::to_string(m.runLast) + " but the machine takes " + std::to_string(first) + "-" +
                                 std::to_string(first + count - 1));
        nextRun = first + count;
    }
    // Compares the total taken by the machines with the table size, so a table that is too large
    // or too small is noticed even when each run is consistent. A game without machines skips this
    // and the next check.
    if (!g.stateMachines.empty() && nextRun != static_cast<std::int64_t>(tables.stateFunctions))
        diag.Error(g.stateMachines.back().at, "the machines use functions 0 to " + std::to_string(nextRun - 1) +
                                                  " but the table holds " + std::to_string(tables.stateFunctions));
    for (std::uint32_t i = 0; i < tables.stateFunctions && !g.stateMachines.empty(); ++i)
        if (usedBy[i].empty()) {
            // Stops at the first unused entry, because one wrong index or a table that is too
            // large can leave many others unused.
            diag.Error(g.stateMachines.back().at,
                       "state-function table entry " + std::to_string(i) + " is used by no machine");
            break;
        }

    // Path machines get only existence checks. Their functions and conditions index the same table
    // but are not entered in usedBy, so they may repeat an entry that a state machine already
    // uses, and they do not count as a use in the check above.
    for (const PathStateMachineRecord& m : g.pathStateMachines) {
        if (m.states.empty() || m.initial >= m.states.size())
            diag.Error(m.at, "a path state machine's initial state does not exist");
        for (const PathStateRecord& s : m.states) {
            if (s.function != -1 && !inTable(s.function, tables.stateFunctions))
                diag.Error(m.at, "a path state's function " + std::to_string(s.function) + " is outside the table");
            for (const PathTransitionRecord& t : s.transitions) {
                if (t.target >= m.states.size()) diag.Error(m.at, "a path transition's target does not exist");
                if (t.condition != -1 && !inTable(t.condition, tables.stateFunctions))
                    diag.Error(m.at, "a path condition " + std::to_string(t.condition) + " is outside the table");
            }
        }
    }

    // The kind decides which list the number is measured against: the behaviour-function table,
    // the state machines or the timers.
    for (const BehaviorEntry& e : g.gameBehavior) {
        if (e.kind > kBehaviorTimer) diag.Error(e.at, "behaviour kind " + std::to_string(e.kind) + " adds nothing");
        if (e.kind == kBehaviorFunction && !inTable(e.number, tables.behaviorFunctions))
            diag.Error(e.at, "behaviour function " + std::to_string(e.number) + " is outside the table");
        if (e.kind == kBehaviorStateMachine && !inTable(e.number, static_cast<std::uint32_t>(g.stateMachines.size())))
            diag.Error(e.at, "state machine " + std::to_string(e.number) + " does not exist");
        if (e.kind == kBehaviorTimer && !inTable(e.number, static_cast<std::uint32_t>(g.timers.size())))
            diag.Error(e.at, "timer " + std::to_string(e.number) + " does not exist");
        flag(e.enabled, e.at, "the enabled flag");
    }

    std::set<std::uint32_t> numbers;
    std::set<std::string> names;
    for (const LevelRecord& l : g.levels) {
        // insert gives false in second if the value is already in the set, so the error falls on
        // the later level and the first one passes.
        if (!numbers.insert(l.number).second)
            diag.Error(l.at, "level number " + std::to_string(l.number) + " is used twice (the second is never added)");
        if (!names.insert(l.name).second) diag.Error(l.at, "level name \"" + l.name + "\" is used twice");
        for (std::int32_t c : l.callbacks)
            if (c != -1 && !inTable(c, tables.levelCallbacks))
                diag.Error(l.at, "level \"" + l.name + "\": callback " + std::to_string(c) +
                                     " is outside the table (0 to " + std::to_string(tables.levelCallbacks - 1) + ")");
        if (l.scene.empty()) diag.Error(l.at, "level \"" + l.name + "\" names no scene file");
    }
    if (g.userDataClass != -1 && !inTable(g.userDataClass, tables.userDataClasses))
        diag.Error(g.at, "user-data class " + std::to_string(g.userDataClass) + " is outside the table");
    flag(g.windowed, g.at, "the windowed flag");
    flag(g.screenSaver, g.at, "the screen-saver flag");
}

// Checks the rules against the rest of the source, which is why it takes the whole GameSource: the
// function limit comes from the tables, the machine limit from the machine list and the level
// names from the levels. Whether a named sprite exists is not checked here, only that a name is
// given.
void ValidateGameRules(const GameSource& game, Diagnostics& diag) {
    const std::size_t machines = game.game.stateMachines.size();
    auto user = [&](const BehaviorEntry& e) {
        if (e.kind == kBehaviorFunction && e.number >= game.tables.behaviorFunctions)
            diag.Error(e.at, "behaviour function " + std::to_string(e.number) + " is outside the table (0 to " +
                                 std::to_string(game.tables.behaviorFunctions - 1) + ")");
        if (e.kind == kBehaviorStateMachine && e.number >= machines)
            diag.Error(e.at, "state machine " + std::to_string(e.number) + " is not in the game file");
        // ReadUser only produces functions and machines, but buildsTowers comes from the general
        // Behavior reader, so an entry of a higher kind, such as a timer, is turned away here.
        if (e.kind > kBehaviorStateMachine) diag.Error(e.at, "a rule names a function or a machine");
    };
    const GameRules& r = game.rules;
    for (const LocalVariableUse& u : r.localVariables) user(u.user);
    for (const BehaviorEntry& e : r.buildsTowers) user(e);
    for (const TowerReach& t : r.towerReaches) user(t.carried);
    // Collected once up front, since each position may list several levels and each name is looked
    // up in the set.
    std::set<std::string> levels;
    for (const LevelRecord& l : game.game.levels) levels.insert(l.name);
    for (const SpritePosition& p : r.positions) {
        if (p.sprite.empty()) diag.Error(p.at, "a sprite position names its sprite");
        if (p.levels.empty()) diag.Error(p.at, "a sprite position names the levels it holds in");
        // The name must match a level's name exactly, including case. Each unknown name gets its
        // own error, placed at the position that lists it.
        for (const std::string& l : p.levels)
            if (!levels.count(l)) diag.Error(p.at, "no level is named \"" + l + "\"");
    }
}

}  // namespace kelc
