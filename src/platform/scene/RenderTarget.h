#pragma once
// Something a camera can render into instead of the screen; the renderer implements it.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};
