#include "destruction/SkinMeshDestroy.h"

MeshPtr SkinMeshDestroy::GetMesh() {
    return originalMesh;
}
