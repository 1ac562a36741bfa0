#pragma once
// What a started level's maps must hold after its switch: each map exactly
// the level's texts that name it, in the level's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"

inline std::vector<Variable*> LevelTexts(GameNode& level) {
    std::vector<Variable*> texts;
    for (node* n = level.variables.First(); n != level.variables.End(); n = n->next)
        if (auto* v = dynamic_cast<Variable*>(n)) texts.push_back(v);
    return texts;
}

inline void ExpectMapsHoldTheirTexts(GameNode& level) {
    const std::vector<Variable*> texts = LevelTexts(level);
    for (node* n = level.maps.First(); n != level.maps.End(); n = n->next) {
        auto* map = dynamic_cast<Map*>(n);
        if (!map) continue;
        std::vector<std::string> registered, expected;
        for (const Variable* v : map->GetTexts()) registered.push_back(v ? v->GetName() : "(null)");
        for (const Variable* v : texts)
            if (v->map == map) expected.push_back(v->GetName());
        EXPECT_EQ(registered, expected) << "the texts of map " << map->GetName();
    }
}
