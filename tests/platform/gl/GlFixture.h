#pragma once
// An offscreen GL ES 3.0 context (SDL_VIDEODRIVER=offscreen) with the GL backend and an engine
// whose render module draws through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"

class GlFixture : public ::testing::Test {
protected:
    // The render module loads content/settings/Render.json; fixed scenes start from the
    // code defaults unless `contentSettings`.
    // `presentToWindow`: the backend also copies each picture to the (hidden) window;
    // `windowDepth`: the window's framebuffer has a depth buffer.
    void Open(int width, int height, bool contentSettings = false, bool presentToWindow = false,
              bool windowDepth = false) {
        Screen::SetSize(width, height);
        GlWindowConfig config;
        config.width = width;
        config.height = height;
        config.visible = false;
        config.resizable = false;
        config.depth = windowDepth;
        std::string error;
        if (!window.Create(config, error)) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
        backend = std::make_unique<GlRenderBackend>(width, height, presentToWindow);
        ASSERT_TRUE(backend->Valid());
        render = std::make_unique<RenderModule>(engine, *backend);
        if (!contentSettings) RenderSettings::Current() = RenderSettings();
    }
    void TearDown() override {
        render.reset();
        backend.reset();
    }

    Camera* AddCamera(const Vector3& position, const Vector3& euler, float fov = 60) {
        GameObject* go = GameObject::Create("Camera");
        go->GetTransform()->SetPositionAndRotation(position, Quat::Euler(euler));
        Camera* cam = go->AddComponent<Camera>();
        cam->isMain = true;
        cam->fieldOfView = fov;
        return cam;
    }

    GameObject* AddMesh(const char* name, MeshPtr mesh, const Color& color, const Vector3& position,
                        const Vector3& scale = Vector3(1)) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>();
        m->SetColor(color);
        r->SetSharedMaterial(m);
        return go;
    }

    Engine engine;
    GlWindow window;
    std::unique_ptr<GlRenderBackend> backend;
    std::unique_ptr<RenderModule> render;
};

// A unit cube centred on the origin, faces wound clockwise seen from outside.
MeshPtr TestCube();
