#pragma once
// Templates: named builders that create an object tree. Authored data names templates by
// their name; an instance takes exactly the template's name.
#include <functional>
#include <string>

#include "platform/math/Math.h"

class GameObject;
class Transform;

// A named reference to a template; empty when no name is set.
struct TemplateRef {
    std::string name;
    TemplateRef() = default;
    TemplateRef(std::string n) : name(std::move(n)) {}
    TemplateRef(const char* n) : name(n ? n : "") {}
    bool IsEmpty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// Fills the root object (already named and placed) with components and children. Awake and
// OnEnable of everything it adds run after it returns.
using TemplateBuilder = std::function<void(GameObject& root)>;
// Runs after a template's builder, inside the same build (looks, effects layered over what the
// builder made). Gets the template's name.
using TemplateDecorator = std::function<void(GameObject& root, const std::string& templateName)>;

class Templates {
public:
    static void Register(const std::string& name, TemplateBuilder builder);
    static bool Exists(const std::string& name);
    static void Clear();
    static int Count();
    // Sets (or replaces) the decorator stored under `key`; an empty function removes it.
    // Decorators run in key order after every builder.
    static void SetDecorator(const std::string& key, TemplateDecorator decorator);
};

// Creates an instance of the template under `parent` (or at the root). An empty reference
// creates nothing and logs one warning; an unknown name logs an error. Returns null then.
GameObject* Instantiate(const TemplateRef& ref, Transform* parent = nullptr);
// Places the instance at a world position and rotation.
GameObject* Instantiate(const TemplateRef& ref, Transform* parent, const Vector3& position, const Quaternion& rotation);
