// Fuzzes the scene stream reader, the limit check and every mesh record
// (generators, transforms, deformers, copies) without GL: whatever the bytes,
// nothing reads out of bounds and every accepted mesh indexes its own vertices.
#include "content/content.h"
#include "scene/scene_local.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SceneRecord> records;
    if (!readSceneRecords(data, uint32_t(size), &records)) return 0;
    if (!sceneRecordsWithinLimits(records, textureDirectory)) return 0;
    static Scene scene;
    clearScene(scene);
    for (const SceneRecord& r : records) applyMeshRecord(scene, r, textureDirectory);
    for (const SceneObject& object : scene.objects) {
        if (object.vertexCount > ObjectMaxVertices || object.indexCount > ObjectMaxIndices) std::abort();
        if (object.indexCount % 3 != 0 || object.indices.size() < object.indexCount) std::abort();
        if (object.positions.size() < size_t(object.vertexCount) * 3) std::abort();
        for (uint32_t i = 0; i < object.indexCount; ++i)
            if (object.indices[i] >= object.vertexCount) std::abort();
    }
    return 0;
}
