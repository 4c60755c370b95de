#pragma once
// Hosts one level at a time the way the level sequence does: creates it from its template under
// its own object, initialises it, drives its physics-step, frame and late-frame calls, stops and
// destroys it before the next one, and remembers the result. The command line (--level) and
// the tests play levels through it; it also keeps the block spawner the levels need.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

class Level;

class LevelPlayer : public Component {
public:
    // Destroys the current level (if any) and creates the new one; null when the template
    // makes no Level (the reason is logged).
    Level* CreateLevel(const TemplateRef& levelTemplate);
    void DestroyLevel();
    Level* CurrentLevel() const;

    bool HasResult() const { return hasResult_; }
    bool Won() const { return won_; }
    double ResultTime() const { return resultTime_; }
    // Ask the engine to stop once the current level reports its result (--until-result).
    bool quitOnResult = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Level_OnLevelResult(bool win);

    Ref<Level> level_;
    TemplateRef levelTemplate_;
    bool hasResult_ = false;
    bool won_ = false;
    double resultTime_ = 0;
};
