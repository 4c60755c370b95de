#pragma once
// Lays the active children of its object out in a centred grid of fixed-size cells, row by
// row from the top left (a shop page's cells). It lays out again whenever the number of
// active children changes; Apply does it at once.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class ShopCellGrid : public Component {
public:
    int columns = 3;
    Vector2 cellSize{170, 170};
    Vector2 spacing{16, 16};
    int minRows = 0;  // the grid is at least this many rows high (cells fill it from the top)

    void Start() override { Apply(); }
    void LateUpdate() override;
    void Apply();

private:
    int laidOut_ = -1;
};
