// The four shipped scene streams: directory order, stored form, the facts the
// show's content is known for, and that the loader accepts each one whole.
#include "content/content.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// One row of the expected content. A name's position in the table below is also its expected row
// in the scene directory, so the order of the entries counts.
struct Shipped {
    const char* name;
    int records;
};
// The count is compared with the stream's second byte as well as with the number of parsed
// records, so it has to fit in 8 bits.
const Shipped shipped[] = {{"bido3.scn", 39}, {"rokavel2.scn", 36}, {"maquinas2.scn", 42}, {"parking4.scn", 62}};

// Failures here are non-fatal: a missing entry returns an empty vector, and a stream that does not
// parse returns whatever was read. A caller that indexes the result has to assert its size first.
std::vector<SceneRecord> recordsOf(const char* name)
{
    const AssetEntry* entry = findAsset(sceneDirectory, name);
    std::vector<SceneRecord> records;
    if (!entry) {
        ADD_FAILURE() << name << " is not in the scene directory";
        return records;
    }
    EXPECT_TRUE(readSceneRecords(entry->blob, entry->size, &records)) << name;
    return records;
}

// Each comparison adds 0 or 1, so an empty list gives 0.
int count(const std::vector<SceneRecord>& records, uint8_t type)
{
    int n = 0;
    for (const SceneRecord& r : records) n += r.type == type;
    return n;
}
}

TEST(ShippedScenes, DirectoryRowsStoredFormAndRoundTrip)
{
    // Walks every directory row, not just the filled ones, so an unexpected fifth scene fails too.
    for (int row = 0; row < AssetDirectoryRows; ++row) {
        const AssetEntry& entry = sceneDirectory.rows[row];
        if (row >= 4) {
            EXPECT_EQ(entry.blob, nullptr) << "row " << row;
            continue;
        }
        EXPECT_STREQ(entry.name, shipped[row].name);
        // Fatal, because the lines below read through the pointer.
        ASSERT_NE(entry.blob, nullptr);
        EXPECT_EQ(entry.size % 8, 0u) << entry.name;
        EXPECT_EQ(entry.blob[0], 0x80) << entry.name;
        EXPECT_EQ(entry.blob[1], shipped[row].records) << entry.name;
        std::string text, error;
        // Round trip: the stored bytes become text, and the text compiled again must give the same
        // bytes, including whatever fills the stream to a multiple of 8.
        ASSERT_TRUE(decompileSceneStream(entry.blob, entry.size, &text, &error)) << entry.name << ": " << error;
        std::vector<std::string> textures;
        // The compiler gets the names of the filled rows only.
        for (const AssetEntry& t : textureDirectory.rows)
            if (t.blob) textures.push_back(t.name);
        Diagnostics diag;
        std::vector<uint8_t> again;
        ASSERT_TRUE(compileSceneSource(entry.name, text, textures, &again, diag)) << entry.name;
        EXPECT_EQ(again, std::vector<uint8_t>(entry.blob, entry.blob + entry.size)) << entry.name;
    }
}

TEST(ShippedScenes, EachLoadsWithinTheLimitsAndAtMostThreeLights)
{
    for (const Shipped& s : shipped) {
        const std::vector<SceneRecord> records = recordsOf(s.name);
        EXPECT_EQ(int(records.size()), s.records) << s.name;
        EXPECT_TRUE(sceneRecordsWithinLimits(records, textureDirectory)) << s.name;
        EXPECT_LE(count(records, RecordLight), 3) << s.name;
    }
    // The cache mirrors a lettering texture each time unit 0 uploads it, so a
    // second use anywhere in the show would come out the wrong way round.
    std::vector<std::string> mirrored;
    for (const Shipped& s : shipped)
        for (const SceneRecord& r : recordsOf(s.name))
            if (r.type == RecordMaterial && r.material.baseMapping != MappingNone && isMirroredTextureName(r.material.baseTexture)) {
                // Names are compared across all four scenes, since the list outlives each one. Six
                // entries without a repeat therefore mean six different textures.
                for (const std::string& seen : mirrored) EXPECT_NE(seen, r.material.baseTexture) << "used twice";
                mirrored.push_back(r.material.baseTexture);
            }
    EXPECT_EQ(mirrored.size(), 6u) << "every lettering texture is shown";
    // Together with the upper limit of three checked above, this pins the scene to exactly three
    // lights.
    EXPECT_GE(count(recordsOf("bido3.scn"), RecordLight), 3);
}

TEST(ShippedScenes, CarParkStartsWithItsColumnLightAndRoom)
{
    // As stored: the head, column 0, the first light, the first copy and its move...
    const AssetEntry* entry = findAsset(sceneDirectory, "parking4.scn");
    ASSERT_NE(entry, nullptr);
    const std::vector<uint8_t> blob(entry->blob, entry->blob + entry->size);
    // The head's second byte, 3e, is 62 in decimal, the record count listed for this scene.
    const std::vector<uint8_t> head = fromHex("80 3e" + carParkOpening);
    // Has to come before std::equal, which reads as many bytes from the blob as the head holds.
    ASSERT_GE(blob.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), blob.begin()));
    // ...and, further on, the two materials and the room's flip, back to back.
    const std::vector<uint8_t> room = fromHex(carParkRoom);
    EXPECT_NE(std::search(blob.begin(), blob.end(), room.begin(), room.end()), blob.end());

    const std::vector<SceneRecord> r = recordsOf("parking4.scn");
    // The highest index used below is 5 + 16 = 21, so 22 records are the least that can be read.
    ASSERT_GE(r.size(), 22u);
    expectCarParkColumnAndLight(r);
    // Eight copies of column 0, each moved by multiples of 40.
    for (int i = 0; i < 8; ++i) {
        // Records 0 and 1 are the column and the light, so pair i sits at 2 + 2i and 3 + 2i: the
        // first at 2 and 3, the last at 16 and 17.
        const SceneRecord& copy = r[size_t(2 + 2 * i)];
        const SceneRecord& move = r[size_t(3 + 2 * i)];
        EXPECT_EQ(copy.type, RecordCopyObject);
        EXPECT_EQ(copy.objectIndex, 1 + i);
        EXPECT_EQ(copy.copy.source, 0u);
        EXPECT_EQ(move.type, RecordTransform);
        EXPECT_EQ(move.objectIndex, 1 + i);
        EXPECT_EQ(move.transform.mode, 0u);
        // A remainder of zero accepts any multiple, negative ones and zero included: -80 passes,
        // 60 leaves 20 and fails.
        EXPECT_EQ(std::fmod(move.transform.x, 40.0f), 0.0f);
        EXPECT_EQ(std::fmod(move.transform.z, 40.0f), 0.0f);
    }
    EXPECT_EQ(r[1 + 2 + 16].type, RecordMaterial);
    EXPECT_EQ(r[3 + 16].objectIndex, 0);
    EXPECT_STREQ(r[3 + 16].material.baseTexture, "column.ptx");
    EXPECT_EQ(r[3 + 16].material.repeatT, 6);
    EXPECT_EQ(r[4 + 16].objectIndex, 9);
    EXPECT_STREQ(r[4 + 16].material.baseTexture, "pared.ptx");
    EXPECT_EQ(r[4 + 16].material.repeatS, 10);
    EXPECT_EQ(r[4 + 16].material.repeatT, 2);
    EXPECT_EQ(r[4 + 16].material.repeatR, 4);
    EXPECT_EQ(r[5 + 16].type, RecordFlipFaces);
    EXPECT_EQ(r[5 + 16].objectIndex, 9);
}

TEST(ShippedScenes, MachineHallAndLandscapeFacts)
{
    const AssetDirectory& textures = textureDirectory;
    Scene scene{};
    const std::vector<SceneRecord> machines = recordsOf("maquinas2.scn");
    clearScene(scene);
    for (const SceneRecord& r : machines) applyMeshRecord(scene, r, textures);
    // Counts creations rather than distinct slots. Slot 27 is created twice and no record goes
    // past slot 28, so 30 creations leave slot 29 unused.
    EXPECT_EQ(scene.objectCount, 30u);
    int creationsOf27 = 0, flatRepeats = 0;
    for (const SceneRecord& r : machines) {
        // Relies on the shape-creating types being numbered up to RecordCylinder; a copy also
        // creates an object but lies outside that range, so it is tested separately.
        const bool creates = r.type <= RecordCylinder || r.type == RecordCopyObject;
        creationsOf27 += creates && r.objectIndex == 27;
        EXPECT_LE(r.objectIndex, 28) << "slots 0 to 28";
        flatRepeats += r.type == RecordMaterial && r.material.repeatS == 1 && r.material.repeatT == 0 && r.material.repeatR == 0;
    }
    EXPECT_EQ(creationsOf27, 2);
    EXPECT_EQ(flatRepeats, 2);
    EXPECT_EQ(scene.objects[29].indexCount, 0u);   // the surplus slot is empty

    const std::vector<SceneRecord> land = recordsOf("rokavel2.scn");
    EXPECT_EQ(count(land, RecordLight), 1);
    // The same Scene is used again, so the machine hall's objects must go before the landscape is
    // applied.
    clearScene(scene);
    bool terrain = false;
    for (const SceneRecord& r : land) {
        applyMeshRecord(scene, r, textures);
        // Checked while the records are applied, so the mesh is seen as it stands right after its
        // deform, before a later record can change it.
        if (r.type == RecordDeform && std::strcmp(r.deform.texture, "terreno.ptx") == 0) {
            const SceneObject& o = scene.objects[r.objectIndex];
            // 60 x 60 cells on 6 faces, with two triangles of 3 indices per cell: 3600 x 6 x 6 =
            // 129600.
            terrain = terrain || o.indexCount == 129600;
        }
    }
    EXPECT_TRUE(terrain) << "a 60 x 60 box deformed by terreno.ptx";
    bool sky = false;
    // Runs once the whole stream is applied, so the flipped slot is judged by its final mesh; a
    // flip of an empty slot does not count.
    for (const SceneRecord& r : land) sky = sky || (r.type == RecordFlipFaces && scene.objects[r.objectIndex].vertexCount > 0);
    EXPECT_TRUE(sky) << "a flipped sky";
}
