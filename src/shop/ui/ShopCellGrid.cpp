/*
 * Places the active children of the object in a grid centred on it. LateUpdate compares their
 * number with laidOut_, which Apply stores, so swapping or reordering children without changing
 * the number needs a direct call to Apply. Counting and placing skip the same children: the
 * inactive ones and those being destroyed.
 */
#include "shop/ui/ShopCellGrid.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {
int ActiveChildren(Transform* t) {
    int n = 0;
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* go = t->GetChild(i)->GetGameObject();
        n += go->ActiveSelf() && !go->IsDestroying() ? 1 : 0;
    }
    return n;
}
}  // namespace

void ShopCellGrid::LateUpdate() {
    if (ActiveChildren(GetTransform()) != laidOut_) Apply();
}

void ShopCellGrid::Apply() {
    Transform* t = GetTransform();
    int count = ActiveChildren(t);
    laidOut_ = count;
    int cols = std::max(1, columns);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = std::max(minRows, (count + cols - 1) / cols);
    // The grid is centred on the object; every cell is anchored at its centre.
    float width = cols * cellSize.x + (cols - 1) * spacing.x;
    float height = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    int index = 0;
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* go = t->GetChild(i)->GetGameObject();
        if (!go->ActiveSelf() || go->IsDestroying()) continue;
        RectTransform* rt = go->GetComponent<RectTransform>();
        int col = index % cols, row = index / cols;
        // Counted before the check below, so a child without a RectTransform leaves its cell
        // empty.
        ++index;
        if (!rt) continue;
        // With the default sizes and 3 columns the width is 542, so the columns are centred at x =
        // -186, 0 and 186.
        Vector2 pos(-width * 0.5f + cellSize.x * 0.5f + col * (cellSize.x + spacing.x),
                    height * 0.5f - cellSize.y * 0.5f - row * (cellSize.y + spacing.y));
        rt->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, cellSize);
    }
}
