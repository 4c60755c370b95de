#pragma once
// A reference to a loadable asset of the packaged content, by key. The loadable assets are the
// registered templates: the key is a template's name.
#include <string>
#include <utility>

struct AssetReference {
    std::string key;

    AssetReference() = default;
    explicit AssetReference(std::string k) : key(std::move(k)) {}
    explicit AssetReference(const char* k) : key(k ? k : "") {}

    // A key the loader accepts: not empty, relative, never leaving the content root and never
    // naming a remote catalogue. Says nothing about whether the asset exists.
    bool RuntimeKeyIsValid() const;
    bool IsEmpty() const { return key.empty(); }

    bool operator==(const AssetReference& other) const { return key == other.key; }
    bool operator!=(const AssetReference& other) const { return key != other.key; }
    bool operator<(const AssetReference& other) const { return key < other.key; }
};
